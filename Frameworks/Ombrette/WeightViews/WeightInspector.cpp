/*
 * Shows a weight's settings and statistics in Qt controls and carries edits back to it. The layout
 * loader makes the widgets, hands them over through setControls and then wakes the inspector. A
 * finished edit runs setValueFromControl, which writes the matching setting to the weight and
 * passes the control on to the base class. displayPatient goes the other way and fills the
 * controls from the weight. The deformation field stands apart: it is not written to the weight,
 * only read back for the plot.
 */
#include "Frameworks/Ombrette/WeightViews/WeightInspector.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include "Frameworks/Ombrette/WeightViews/WeightViewControls.h"
#include "Platform/AppKit/ActionFunnel.h"
#include "Platform/AppKit/NibRegistry.h"
#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/String.h"

NS_REGISTER_CLASS(WeightInspector, NamedObjectInspector, 0)

namespace {

// A missing field reads as 0, so displayPatient can pass the deformation on without a check of its
// own.
double valueOf(const QLineEdit* field) {
  return field ? ns::strtodC(field->text().toUtf8().constData(), nullptr) : 0;
}

// One page: the fields and the frame matrix in a form on the left, the plot
// with its graphic controls on the right, the parameter text below both.
bool loadWeightInspector(ns::NibLoading& nib) {
  auto inspector = ns::make<WeightInspector>();
  auto* container = new QWidget;
  container->setLayout(new QVBoxLayout);
  auto* page = new QGroupBox("Weight", container);
  auto* content = new QWidget(page);
  page->setLayout(new QVBoxLayout);
  page->layout()->addWidget(content);
  container->layout()->addWidget(page);
  auto* grid = new QGridLayout(content);
  auto* form = new QFormLayout;
  grid->addLayout(form, 0, 0);
  auto* name = new QLineEdit;
  // Adds its row to the form at the moment of the call, so the order of the calls below is the
  // order of the rows.
  auto field = [&](const char* label) {
    auto* f = new QLineEdit;
    form->addRow(label, f);
    return f;
  };
  form->addRow("Name", name);
  // The braces null every pointer, so a control left unset is skipped by the null checks in
  // setControls and displayPatient.
  WeightInspector::Controls c{};
  c.tolerance = field("Tolerance");
  c.lowNorm = field("Low Norm");
  c.highNorm = field("High Norm");
  c.invert = new QCheckBox("Invert");
  form->addRow(c.invert);
  // What the weight's values come to: shown, not edited.
  auto shownOnly = [&](const char* label) {
    QLineEdit* f = field(label);
    f->setReadOnly(true);
    return f;
  };
  c.min = shownOnly("Min");
  c.max = shownOnly("Max");
  c.mean = shownOnly("Mean");
  c.normMean = shownOnly("Norm Mean");
  c.deformation = field("Deformation");
  // Origin and end of the frame in each of the six dimensions.
  auto matrix = ns::make<ns::Matrix>(6, 2, ns::Matrix::CellKind::TextField);
  matrix->setCellSize({72, 24});
  matrix->setEditable(false);
  c.frame = matrix.get();
  form->addRow("Frame", matrix->widget());
  auto view = ns::make<WeightView>();
  view->widget()->setMinimumSize(320, 160);
  c.view = view.get();
  auto* plot = new QVBoxLayout;
  plot->addWidget(view->widget(), 1);
  plot->addWidget(new WeightViewControls(*view));
  grid->addLayout(plot, 0, 1);
  c.parameters = new QPlainTextEdit;
  c.parameters->setMinimumHeight(100);
  grid->addWidget(c.parameters, 1, 0, 1, 2);
  inspector->setNameField(name);
  // The matrix and the view are held here by local references and stand in the controls as bare
  // pointers. setControls takes its own references to both, so it has to run before this function
  // returns.
  inspector->setControls(c);
  inspector->setSubviewContainer(container);
  inspector->awakeFromNib();
  return nib.connect(nib.owner(), "objectInspector", inspector.get());
}

}  // namespace

NS_REGISTER_NIB("Ombrette", ns::NibRegistry::BundleKind::Framework, "WeightInspector",
                [](ns::NibLoading& nib) { return loadWeightInspector(nib); })

QString numberText(double v) { return QString::fromStdString(ns::format("%g", v)); }

// The connections have the controls as their context, not the inspector, so Qt would not drop them
// when the inspector goes. Their lambdas hold this, and a control that outlived the inspector
// would call into freed memory.
WeightInspector::~WeightInspector() {
  for (const auto& c : connections_) QObject::disconnect(c);
}

void WeightInspector::setControls(const Controls& controls) {
  // The old connections go first, so a second call with the same controls does not make one edit
  // act twice.
  for (const auto& c : connections_) QObject::disconnect(c);
  connections_.clear();
  c_ = controls;
  myFrameMatrix = controls.frame;
  myWeightView = controls.view;
  auto act = [this](QObject* control) {
    return [this, control] { ns::runAction([&] { setValueFromControl(control); }); };
  };
  for (QLineEdit* f : {c_.tolerance, c_.lowNorm, c_.highNorm})
    if (f) connections_.push_back(QObject::connect(f, &QLineEdit::editingFinished, f, act(f)));
  if (c_.invert)
    connections_.push_back(
        QObject::connect(c_.invert, &QCheckBox::clicked, c_.invert, act(c_.invert)));
  // Deformation belongs to the plot and has no setter on the weight here, so the end of an edit
  // only displays the patient again; that passes the new value to the view.
  if (c_.deformation)
    connections_.push_back(
        QObject::connect(c_.deformation, &QLineEdit::editingFinished, c_.deformation,
                         [this] { ns::runAction([&] { displayPatient(this); }); }));
}

// Finds the setting by comparing the control's identity with the stored ones. A control that
// matches none changes nothing in the weight, and the base class is called in either case, also
// without a weight.
void WeightInspector::setValueFromControl(QObject* control) {
  if (Weight* w = weight()) {
    // The test for null comes first because a missing check box is null too: a null control would
    // match it and isChecked would be called on nothing.
    if (control && control == c_.invert) w->setInversion(c_.invert->isChecked());
    auto* field = qobject_cast<QLineEdit*>(control);
    if (field && field == c_.tolerance) w->setTolerance(valueOf(field));
    if (field && field == c_.lowNorm) w->setLowNorm(valueOf(field));
    if (field && field == c_.highNorm) w->setHighNorm(valueOf(field));
  }
  NamedObjectInspector::setValueFromControl(control);
}

// Without a weight the controls keep what they last showed, and only the base class acts.
void WeightInspector::displayPatient(ns::Object* sender) {
  if (Weight* w = weight()) {
    auto show = [](QLineEdit* f, double v) {
      if (f) f->setText(numberText(v));
    };
    show(c_.tolerance, w->tolerance());
    show(c_.lowNorm, w->lowNorm());
    show(c_.highNorm, w->highNorm());
    if (c_.invert) c_.invert->setChecked(w->isInverted());
    show(c_.min, w->minWeight());
    show(c_.max, w->maxWeight());
    show(c_.mean, w->meanWeight());
    show(c_.normMean, w->meanNormalizedWeight());
    // The matrix has six rows whatever the weight's dimension, and originAt and endAt are asked
    // only below that dimension. A weight of dimension 2 fills rows 0 and 1, and rows 2 to 5 show
    // 0.
    for (std::int32_t i = 0; myFrameMatrix && i < 6; ++i) {
      const bool held = i < w->dimension();
      myFrameMatrix->cellAtRowColumn(i, 0)->setStringValue(
          numberText(held ? w->originAt(i) : 0).toStdString());
      myFrameMatrix->cellAtRowColumn(i, 1)->setStringValue(
          numberText(held ? w->endAt(i) : 0).toStdString());
    }
    if (c_.parameters) {
      auto text = ns::String::mutableWith("");
      w->writeParametersToString(text.get());
      c_.parameters->setPlainText(QString::fromStdString(text->str()));
    }
    if (myWeightView)
      myWeightView->displayWeightWithInversionAndDeformation(w, w->isInverted(),
                                                             valueOf(c_.deformation));
  }
  NamedObjectInspector::displayPatient(sender);
}
