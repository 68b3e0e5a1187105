#pragma once
// The size tab of the scroll-view panel: sets a view's frame or bounds size
// as absolute sizes or as factors of the current ones, from two fields or
// two logarithmic sliders, and puts the view back as it was when it became
// the target. Values that are not positive act as 1; what the view takes is
// clamped (ns::View) and shown as used. The Absolute and Bounds switches
// make the fields show what they name; with "Apply at Once" every step of a
// slider applies as it moves. The target and the redrawn enclosing view are
// held weakly.

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>

#include "Platform/AppKit/View.h"
#include "Platform/Foundation/Dictionary.h"

class TQViewSizeController : public ns::Object {
  NS_CLASS(TQViewSizeController)
 public:
  // Slider positions are kept as integers of this many steps per unit.
  static constexpr int sliderSteps = 1000;

  TQViewSizeController();
  ~TQViewSizeController() override;

  // Builds the tab's contents; the layout "TQViewSizeController" does it.
  void makeInterface();
  void awakeFromNib() { displayValues(); }
  QWidget* controllerView() const { return controllerView_; }
  ns::View* targetView() const { return targetView_.get(); }
  void setEnclosingView(ns::View* v) { enclosingView_ = v; }
  void setTargetView(ns::View* v);

  bool updateSizeNow() const { return okSwitch && okSwitch->isChecked(); }
  bool updateAbsolute() const { return absRelSwitch && absRelSwitch->isChecked(); }
  bool displayCurrentSize() const { return !(orgCurrentSwitch && orgCurrentSwitch->isChecked()); }
  bool destinationIsFrame() const { return !(boundsFrameSwitch && boundsFrameSwitch->isChecked()); }
  void setOriginalSizes();
  void setSizePointers(bool frame);
  void resetView();
  void resetValues();
  void updateValues();
  void displayValues();
  void setSliderWithAbsoluteSize(ns::Size s);
  void setSliderWithFactorSize(ns::Size f);
  ns::Size sliderFactor() const;
  ns::Size sliderValue() const;
  void setTextFieldsFromSlider();
  void updateSize();
  void currentNextSwitchAction(ns::Object* sender);
  void sliderAction(ns::Object* sender);
  // Applies when the sender is the OK button or the switch applies every change.
  void changeValueAction(ns::Object* sender);
  void changeValueFromControl(QObject* sender);
  void resetAction(ns::Object* sender);
  // The Absolute and Bounds switches' action: the fields show the
  // destination and kind of number the switches now name.
  void displayValuesAction(ns::Object* sender);
  ns::Ref<ns::Dictionary> instanceVariables() const;

  QPointer<QLineEdit> xTextField, yTextField;
  QPointer<QCheckBox> absRelSwitch, boundsFrameSwitch, orgCurrentSwitch, syncFrameBoundsSwitch,
      okSwitch;
  QPointer<QPushButton> okButton;
  QPointer<QSlider> xSlider, ySlider;

  ns::Size compareSize{300, 300}, linearSliderFactor{10, 10};
  ns::Rect originalFrame, originalBounds;
  ns::Size currentFrameSize, currentBoundsSize, nextFrameSize, nextBoundsSize, nextFrameFactor,
      nextBoundsFactor;

 private:
  void redraw();
  ns::Weak<ns::View> targetView_, enclosingView_;
  QPointer<QWidget> controllerView_;
  ns::Size *currentSize = &currentBoundsSize, *nextSize = &nextBoundsSize,
           *factor = &nextBoundsFactor;
};
