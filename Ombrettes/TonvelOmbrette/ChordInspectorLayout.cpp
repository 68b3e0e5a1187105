// The layout "ChordInspector": one page with the onset, pitch and locus
// fields, the pitch-class buttons, the titled level matrix and the third
// stream shown with its number, the stream count and a next button. Chords
// name it and live in the analysis library, so it is registered under that
// library's bundle: the inspector driver looks there first.
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Frameworks/OmbrinoAnalysis/HarmonicPrimitives.h"
#include "Frameworks/TQAppKit/TQTitledScrollView.h"
#include "Ombrettes/TonvelOmbrette/ChordInspector.h"
#include "Ombrettes/TonvelOmbrette/SpaceTitles.h"
#include "Platform/AppKit/ActionFunnel.h"
#include "Platform/AppKit/NibRegistry.h"
#include "Platform/Foundation/String.h"

namespace {

using ns::Ref;

// The box whose content view holds a check box per pitch class, tagged by it.
QGroupBox* pitchClassBox() {
  auto* box = new QGroupBox("Pitch Classes");
  auto* buttons = new QWidget(box);
  box->setLayout(new QVBoxLayout);
  box->layout()->addWidget(buttons);
  auto* row = new QHBoxLayout(buttons);
  for (int p = 0; p < 12; ++p) {
    auto* b = new QCheckBox(pitchClassName(p), buttons);
    b->setProperty(ChordInspector::tagProperty, p);
    // The inspector shows the chord and changes nothing in it.
    b->setAttribute(Qt::WA_TransparentForMouseEvents);
    b->setFocusPolicy(Qt::NoFocus);
    row->addWidget(b);
  }
  return box;
}

QWidget* levelArea(ChordInspector::Outlets& o, ns::NibLoading& nib) {
  auto* area = new QWidget;
  o.myRiemannMatrix = addTitledMatrix(*area, nib, 6, 12);
  o.myRiemannMatrix->setEditable(false);
  TQTitledScrollView* view = tqTitledScrollView(*o.myRiemannMatrix);
  view->setHorizontalTitlesVerticalTitles(titlesNamed(12, pitchClassName).get(),
                                          titlesNamed(6, riemannFunctionName).get());
  return area;
}

bool loadChordInspector(ns::NibLoading& nib) {
  auto inspector = ns::make<ChordInspector>();
  auto* container = new QWidget;
  container->setLayout(new QVBoxLayout);
  auto* page = new QGroupBox("Chord", container);
  auto* content = new QWidget(page);
  page->setLayout(new QVBoxLayout);
  page->layout()->addWidget(content);
  container->layout()->addWidget(page);
  auto* form = new QFormLayout(content);

  ChordInspector::Outlets o;
  auto field = [&](const char* label) {
    auto* edit = new QLineEdit;
    edit->setReadOnly(true);
    form->addRow(label, edit);
    return ns::make<ns::Cell>(edit);
  };
  o.myOnsetField = field("Onset:");
  o.myPitchCountField = field("Pitches:");
  o.myBestPathLocusField = field("Best locus:");
  o.myPitchClassView = pitchClassBox();
  form->addRow(o.myPitchClassView);
  form->addRow("Levels:", levelArea(o, nib));

  o.myThirdStreamNamesMatrix =
      ns::make<ns::Matrix>(1, ChordInspector::nameCells, ns::Matrix::CellKind::TextField);
  o.myThirdStreamMatrix =
      ns::make<ns::Matrix>(1, ChordInspector::thirdCells, ns::Matrix::CellKind::TextField);
  for (ns::Matrix* m : {o.myThirdStreamNamesMatrix.get(), o.myThirdStreamMatrix.get()}) {
    m->setCellSize({44, 24});
    m->setEditable(false);
  }
  form->addRow("Third stream:", o.myThirdStreamNamesMatrix->widget());
  form->addRow("Thirds:", o.myThirdStreamMatrix->widget());
  auto* numbers = new QHBoxLayout;
  auto* number = new QLineEdit;
  auto* count = new QLineEdit;
  auto* next = new QPushButton("Next");
  for (QLineEdit* f : {number, count}) f->setReadOnly(true);
  numbers->addWidget(number);
  numbers->addWidget(new QLabel("of"));
  numbers->addWidget(count);
  numbers->addWidget(next);
  form->addRow("Stream:", numbers);
  o.myThirdStreamNumField = ns::make<ns::Cell>(number);
  o.myThirdStreamCountField = ns::make<ns::Cell>(count);
  ns::Weak<ChordInspector> owner(inspector.get());
  QObject::connect(next, &QPushButton::clicked, next,
                   [owner, action = ns::checkedAction(inspector.get(), "displayNextThirdStream:")] {
                     if (Ref<ChordInspector> i = owner.get())
                       ns::runAction([&] { i->perform(action, {Ref<ns::Object>()}); });
                   });

  inspector->setOutlets(std::move(o));
  inspector->setSubviewContainer(container);
  inspector->awakeFromNib();
  return nib.connect(nib.owner(), "objectInspector", inspector.get());
}

}  // namespace

NS_REGISTER_NIB("OmbrinoAnalysis", ns::NibRegistry::BundleKind::Framework, "ChordInspector",
                loadChordInspector)
