/*
 * Changes a view's width and height through one chain: updateValues turns the text fields into a
 * next size and a factor, displayValues writes the result back to fields and sliders, and
 * updateSize gives it to the view. A slider's value must be copied into the fields first, since
 * updateValues reads nothing else. Frame and bounds each have their own current size, next size
 * and factor; three pointers choose the set in use and must be set again after the Bounds switch
 * changes.
 */
#include "Frameworks/TQAppKit/TQViewSizeController.h"

#include <QFormLayout>
#include <cmath>

#include "Frameworks/TQAppKit/TabContents.h"
#include "Platform/AppKit/ActionFunnel.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/CLocale.h"

NS_REGISTER_CLASS_WITH(TQViewSizeController, ns::Object, 0, [](ns::Class& c) {
  using S = TQViewSizeController;
  NS_OPERATION(c, "awakeFromNib", &S::awakeFromNib);
  NS_OPERATION(c, "setEnclosingView:", &S::setEnclosingView);
  NS_OPERATION(c, "setTargetView:", &S::setTargetView);
  NS_OPERATION(c, "resetView", &S::resetView);
  NS_OPERATION(c, "resetValues", &S::resetValues);
  NS_OPERATION(c, "updateValues", &S::updateValues);
  NS_OPERATION(c, "displayValues", &S::displayValues);
  NS_OPERATION(c, "updateSize", &S::updateSize);
  NS_OPERATION(c, "currentNextSwitchAction:", &S::currentNextSwitchAction);
  NS_OPERATION(c, "sliderAction:", &S::sliderAction);
  NS_OPERATION(c, "changeValueAction:", &S::changeValueAction);
  NS_OPERATION(c, "resetAction:", &S::resetAction);
  NS_OPERATION(c, "displayValuesAction:", &S::displayValuesAction);
  NS_OPERATION(c, "instanceVariables", &S::instanceVariables);
})

NS_REGISTER_NIB("Ombrino", ns::NibRegistry::BundleKind::Framework, "TQViewSizeController",
                &loadOwnInterface<TQViewSizeController>)

namespace {

// Slider values reach updateValues through this text, so they are rounded to six decimals:
// exp(-10), the lowest factor by default, becomes 0.000045.
QString printed(double v) { return QString::fromStdString(ns::format("%f", v)); }

// A side of 0 takes factors against 1.
double against(double side) { return side > 0 ? side : 1; }

// Zero, negative values and NaN all fail the test and become 1, which keeps the logarithm below
// defined.
double positive(double v) { return v > 0 ? v : 1; }

}  // namespace

TQViewSizeController::TQViewSizeController() = default;

TQViewSizeController::~TQViewSizeController() {
  // Deleted here only while no parent widget owns the panel; if a parent has already destroyed it,
  // the QPointer is null.
  if (controllerView_ && !controllerView_->parent()) delete controllerView_.data();
}

void TQViewSizeController::makeInterface() {
  controllerView_ = new QWidget;
  auto* form = new QFormLayout(controllerView_);
  auto check = [form](const char* label) {
    auto* b = new QCheckBox(label);
    form->addRow(b);
    return b;
  };
  xTextField = new QLineEdit;
  yTextField = new QLineEdit;
  form->addRow("Width", xTextField);
  form->addRow("Height", yTextField);
  auto slider = [form](const char* label) {
    auto* s = new QSlider(Qt::Horizontal);
    s->setRange(-sliderSteps, sliderSteps);
    form->addRow(label, s);
    return s;
  };
  xSlider = slider("Width");
  ySlider = slider("Height");
  absRelSwitch = check("Absolute");
  boundsFrameSwitch = check("Bounds");
  orgCurrentSwitch = check("Show Current");
  syncFrameBoundsSwitch = check("Bounds Follow Frame");
  okSwitch = check("Apply at Once");
  okButton = new QPushButton("OK");
  auto* reset = new QPushButton("Reset");
  form->addRow(okButton);
  form->addRow(reset);
  // The handlers hold the controller weakly, since a panel that has a parent can outlive it.
  ns::Weak<TQViewSizeController> self(this);
  auto act = [self](auto member, QObject* sender) {
    return [self, member, sender] {
      if (self) ns::runAction([&] { (self.get()->*member)(sender); });
    };
  };
  using S = TQViewSizeController;
  QObject::connect(okButton, &QPushButton::clicked, okButton,
                   act(&S::changeValueFromControl, okButton));
  for (QLineEdit* f : {xTextField.data(), yTextField.data()})
    QObject::connect(f, &QLineEdit::editingFinished, f, act(&S::changeValueFromControl, f));
  // Every step of a slider, by keyboard or while dragged, is a change; the
  // panel's own placing of the sliders sends nothing.
  for (QSlider* s : {xSlider.data(), ySlider.data()})
    QObject::connect(s, &QSlider::valueChanged, s, [self, s] {
      if (!self) return;
      ns::runAction([&] {
        self->setTextFieldsFromSlider();
        self->changeValueFromControl(s);
      });
    });
  QObject::connect(orgCurrentSwitch, &QCheckBox::clicked, orgCurrentSwitch, [self] {
    if (self) ns::runAction([&] { self->currentNextSwitchAction(nullptr); });
  });
  for (QCheckBox* b : {absRelSwitch.data(), boundsFrameSwitch.data()})
    QObject::connect(b, &QCheckBox::clicked, b, [self] {
      if (self) ns::runAction([&] { self->displayValuesAction(nullptr); });
    });
  QObject::connect(reset, &QPushButton::clicked, reset, [self] {
    if (self) ns::runAction([&] { self->resetAction(nullptr); });
  });
}

void TQViewSizeController::setTargetView(ns::View* v) {
  targetView_ = v;
  // Reset returns to these rects. They are taken only here, so sizes applied later do not alter
  // them, and a null target leaves them as they were.
  if (v) {
    originalFrame = v->frame();
    originalBounds = v->bounds();
  }
  resetValues();
  displayValues();
}

void TQViewSizeController::setOriginalSizes() {
  if (ns::View* v = targetView_.get()) {
    currentFrameSize = v->frame().size();
    currentBoundsSize = v->bounds().size();
  }
}

void TQViewSizeController::setSizePointers(bool frame) {
  currentSize = frame ? &currentFrameSize : &currentBoundsSize;
  nextSize = frame ? &nextFrameSize : &nextBoundsSize;
  factor = frame ? &nextFrameFactor : &nextBoundsFactor;
}

void TQViewSizeController::redraw() {
  for (ns::View* v : {targetView_.get(), enclosingView_.get()})
    if (v) v->setNeedsDisplay();
}

void TQViewSizeController::resetView() {
  if (ns::View* v = targetView_.get()) {
    // The bounds come second, because setting the frame can change them too.
    v->setFrame(originalFrame);
    v->setBounds(originalBounds);
  }
  redraw();
}

void TQViewSizeController::resetValues() {
  setOriginalSizes();
  for (const bool frame : {true, false}) {
    setSizePointers(frame);
    *nextSize = *currentSize;
    *factor = {1, 1};
  }
}

void TQViewSizeController::updateValues() {
  setOriginalSizes();
  setSizePointers(destinationIsFrame());
  auto read = [](const QLineEdit* f) {
    // Text without a number reads as 0, so "abc", "-5" and "inf" all end as 1.
    const float v =
        f ? static_cast<float>(ns::strtodC(f->text().toUtf8().constData(), nullptr)) : 0;
    return positive(std::isfinite(v) ? v : 0);
  };
  const double x = read(xTextField), y = read(yTextField);
  // For a current size of 200 x 100, absolute 300 x 50 gives factors 1.5 and 0.5, and those
  // factors give 300 x 50 back. A current side of 0 counts as 1, so 40 entered against it gives
  // factor 40.
  if (updateAbsolute()) {
    *nextSize = {x, y};
    *factor = {x / against(currentSize->width), y / against(currentSize->height)};
  } else {
    *factor = {x, y};
    *nextSize = {x * against(currentSize->width), y * against(currentSize->height)};
  }
}

void TQViewSizeController::displayValues() {
  ns::Size shown;
  if (updateAbsolute()) {
    // displayCurrentSize() is true while Show Current is off, so the next size is shown then, and
    // the view's own size while it is on.
    shown = displayCurrentSize() ? *nextSize : *currentSize;
    setSliderWithAbsoluteSize(shown);
  } else {
    shown = *factor;
    setSliderWithFactorSize(shown);
  }
  if (xTextField) xTextField->setText(printed(shown.width));
  if (yTextField) yTextField->setText(printed(shown.height));
  if (controllerView_) controllerView_->update();
}

void TQViewSizeController::setSliderWithAbsoluteSize(ns::Size s) {
  setSliderWithFactorSize({s.width / compareSize.width, s.height / compareSize.height});
}

void TQViewSizeController::setSliderWithFactorSize(ns::Size f) {
  auto place = [](QSlider* s, double factor, double scale) {
    if (!s) return;
    // With the default scale of 10, factor 1 sits in the middle and factor 2 gives ln(2) / 10 =
    // 0.0693, step 69. Signals are blocked because valueChanged would copy the rounded position
    // over the typed number and start another change.
    const double at = std::log(positive(factor)) / scale;
    const QSignalBlocker quiet(s);
    s->setValue(static_cast<int>(std::lround(ns::clampFinite(at, -1, 1, 0) * sliderSteps)));
  };
  place(xSlider, f.width, linearSliderFactor.width);
  place(ySlider, f.height, linearSliderFactor.height);
}

ns::Size TQViewSizeController::sliderFactor() const {
  // Undoes setSliderWithFactorSize, but only to the nearest step: 69 gives exp(0.69) = 1.993716,
  // not 2. A missing slider counts as factor 1.
  auto at = [](const QSlider* s) { return s ? double(s->value()) / sliderSteps : 0.0; };
  return {std::exp(linearSliderFactor.width * at(xSlider)),
          std::exp(linearSliderFactor.height * at(ySlider))};
}

ns::Size TQViewSizeController::sliderValue() const {
  const ns::Size f = sliderFactor();
  return {f.width * compareSize.width, f.height * compareSize.height};
}

void TQViewSizeController::setTextFieldsFromSlider() {
  const ns::Size s = updateAbsolute() ? sliderValue() : sliderFactor();
  if (xTextField) xTextField->setText(printed(s.width));
  if (yTextField) yTextField->setText(printed(s.height));
}

void TQViewSizeController::updateSize() {
  ns::View* v = targetView_.get();
  if (v && destinationIsFrame()) {
    // The new frame may carry the bounds along; unless Bounds Follow Frame is on, they go back to
    // the size read before the change.
    v->setFrameSize(nextFrameSize);
    if (!(syncFrameBoundsSwitch && syncFrameBoundsSwitch->isChecked()))
      v->setBoundsSize(currentBoundsSize);
  } else if (v) {
    v->setBoundsSize(nextBoundsSize);
  }
  redraw();
  // What the view took, clamped, is what the panel shows next, for both
  // destinations: a frame that the bounds follow changes both.
  setOriginalSizes();
  // Factors stay as entered, so a factor of 2 applied twice takes a width of 100 to 200 and then
  // to 400.
  nextFrameSize = currentFrameSize;
  nextBoundsSize = currentBoundsSize;
  setSizePointers(destinationIsFrame());
}

void TQViewSizeController::currentNextSwitchAction(ns::Object*) {
  updateValues();
  const bool editable = displayCurrentSize();
  for (QWidget* w :
       std::initializer_list<QWidget*>{xTextField, yTextField, xSlider, ySlider, okButton})
    if (w) w->setEnabled(editable);
  displayValues();
}

void TQViewSizeController::sliderAction(ns::Object* sender) {
  setTextFieldsFromSlider();
  changeValueAction(sender);
}

// No control is passed on, so this action applies a size only while Apply at Once is on.
void TQViewSizeController::changeValueAction(ns::Object*) { changeValueFromControl(nullptr); }

void TQViewSizeController::changeValueFromControl(QObject* sender) {
  updateValues();
  displayValues();
  // The null test comes first, or a null sender would match a missing okButton. The second
  // displayValues shows what the view took.
  if ((sender && sender == okButton) || updateSizeNow()) {
    updateSize();
    displayValues();
  }
}

void TQViewSizeController::displayValuesAction(ns::Object*) {
  // The fields are not read here: their numbers still have the old meaning, and a width of 200
  // would be taken as factor 200.
  setOriginalSizes();
  setSizePointers(destinationIsFrame());
  displayValues();
}

void TQViewSizeController::resetAction(ns::Object*) {
  // The view goes back first, because resetValues takes its sizes from the view.
  resetView();
  resetValues();
  displayValues();
}

ns::Ref<ns::Dictionary> TQViewSizeController::instanceVariables() const {
  auto d = ns::Dictionary::mutableDictionary();
  if (ns::View* v = targetView_.get()) d->setObjectForKey(v, "targetView");
  return d;
}
