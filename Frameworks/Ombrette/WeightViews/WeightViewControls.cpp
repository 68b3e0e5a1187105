#include "Frameworks/Ombrette/WeightViews/WeightViewControls.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLineEdit>

#include "Frameworks/Ombrette/Weight/SpaceFunctions.h"
#include "Frameworks/Ombrette/Weight/SpaceProtocol.h"
#include "Platform/AppKit/ActionFunnel.h"
#include "Platform/AppKit/NibRegistry.h"

WeightViewControls::WeightViewControls(WeightyView& view, QWidget* parent)
    : QWidget(parent), boilDown_(ns::make<ns::PopUpButton>()) {
  auto* form = new QFormLayout(this);
  ns::Weak<WeightyView> target(&view);
  auto redraw = [target, action = ns::checkedAction(&view, "doRedraw:")] {
    ns::sendAction(target.get(), action, nullptr);
  };
  auto field = [&](const char* label, const char* text) {
    auto* f = new QLineEdit(text);
    form->addRow(label, f);
    QObject::connect(f, &QLineEdit::editingFinished, f, redraw);
    return f;
  };
  // The switches two by two, under the fields.
  auto* switches = new QGridLayout;
  auto toggle = [&](const char* title, bool on) {
    auto* b = new QCheckBox(title);
    b->setChecked(on);
    const int n = switches->count();
    switches->addWidget(b, n / 2, n % 2);
    QObject::connect(b, &QCheckBox::toggled, b, redraw);
    return b;
  };
  // A new plot shows a weight's events as circles on white: no field
  // behind them (line width 0; a curve wants a width).
  view.setLineWidthField(field("Line Width", "0"));
  view.setRadiusField(field("Circle Radius", "4"));
  view.setGridMeshField(field("Grid Mesh", "1"));
  view.setGridOriginField(field("Grid Origin", "0"));
  // Tag -1 plots the weight as it is, else its boil-down onto that dimension.
  boilDown_->addItem("None", "", -1);
  for (std::int64_t i = 0; i < SpaceProtocol::IndexCount; ++i)
    boilDown_->addItem(spaceDimensionLabels[i], "", i);
  boilDown_->selectItemAtIndex(0);
  ns::bindAction(*boilDown_, &view, "doRedraw:");
  form->addRow("Boil Down", boilDown_->widget());
  form->addRow(switches);
  view.setBoildDownPopUp(boilDown_.get());
  view.setDrawSplinesSwitch(toggle("Splines", true));
  view.setGridSwitch(toggle("Grid", false));
  view.setMeanLevelSwitch(toggle("Mean Level", false));
  view.setDrawLinesSwitch(toggle("Event Lines", false));
}
