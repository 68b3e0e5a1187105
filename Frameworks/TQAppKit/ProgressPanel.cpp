#include "Frameworks/TQAppKit/ProgressPanel.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

#include "Platform/AppKit/ActionFunnel.h"
#include "Platform/AppKit/NibRegistry.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Number.h"

NS_REGISTER_CLASS_WITH(ProgressPanel, ns::Window, 0, [](ns::Class& c) {
  NS_OPERATION(c, "increment:", &ProgressPanel::increment);
  NS_OPERATION(c, "setString:", &ProgressPanel::setString);
  NS_OPERATION(c, "setIncrement:", &ProgressPanel::setIncrement);
  NS_OPERATION(c, "performKeyEquivalent:", &ProgressPanel::performKeyEquivalent);
})

NS_REGISTER_NIB("Ombrino", ns::NibRegistry::BundleKind::Framework, "Progress",
                [](ns::NibLoading& nib) {
                  auto panel = ns::make<ProgressPanel>();
                  nib.addTopLevelObject(panel.get());
                  return nib.connect(nib.owner(), "property", panel.get());
                })

namespace {

// Key equivalents of the panel while events run normally.
class KeyEquivalents : public QObject {
 public:
  KeyEquivalents(ProgressPanel& panel, QObject* parent) : QObject(parent), panel_(panel) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    auto event = ns::Event::fromQt(*static_cast<QKeyEvent*>(e));
    bool taken = true;  // a key whose handling failed is not offered again
    ns::runAction([&] { taken = panel_.performKeyEquivalent(event.get()); });
    return taken;
  }

 private:
  ProgressPanel& panel_;
};

}  // namespace

ProgressPanel::ProgressPanel()
    : ns::Window(true),
      myProgressView(ns::make<ns::ProgressIndicator>()),
      myText(new QLabel),
      cancel_(new QPushButton("Cancel")) {
  QWidget* w = widget();
  w->setWindowFlag(Qt::WindowStaysOnTopHint);
  setBecomesKeyOnlyIfNeeded(true);
  w->layout()->addWidget(myProgressView->widget());
  w->layout()->addWidget(myText);
  w->layout()->addWidget(cancel_);
  myProgressView->setDoubleValue(0);
  w->installEventFilter(new KeyEquivalents(*this, w));
  QObject::connect(cancel_, &QPushButton::clicked, w,
                   [this] { ns::runAction([this] { cancel(); }); });
  pollInput_ = std::make_unique<ns::PollInputScope>(w);
}

ProgressPanel::~ProgressPanel() = default;

bool ProgressPanel::performKeyEquivalent(ns::Event* event) {
  ns::Object* d = delegate();
  if (!d) return false;
  if (event && event->isStopKey()) {
    if (!d->respondsTo("abort")) return false;
    const ns::Ref<ns::Object> answer = d->perform("abort");
    auto* yes = ns::as<ns::Number>(answer.get());
    return yes && yes->boolValue();
  }
  if (!d->respondsTo("performKeyEquivalent:")) return false;
  const ns::Ref<ns::Object> answer =
      d->perform("performKeyEquivalent:", {ns::Ref<ns::Object>(event)});
  auto* yes = ns::as<ns::Number>(answer.get());
  return yes && yes->boolValue();
}

void ProgressPanel::cancel() {
  if (ns::isPolling()) return ns::requestCalculationStop();
  performKeyEquivalent(ns::Event::keyDown("\x1b", 0).get());
}

void ProgressPanel::increment(ns::Object*) {
  myProgressView->incrementBy(incr);
  myProgressView->display();
  widget()->update();
}

void ProgressPanel::setString(const std::string& text) {
  myText->setText(QString::fromStdString(text));
  myText->repaint();
}

std::string ProgressPanel::string() const { return myText->text().toStdString(); }
