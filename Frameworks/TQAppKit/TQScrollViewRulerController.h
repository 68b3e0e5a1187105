#pragma once
// The ruler tab of the scroll-view panel: which rulers a scroll view has and
// shows, and for each direction a unit of this controller's own (points per
// unit, step-up and step-down cycles, origin offset). Applying rewrites the
// fields with the values used; with "Apply at Once" a switch or Return in
// any field applies.

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <string>
#include <vector>

#include "Platform/AppKit/ScrollView.h"
#include "Platform/Foundation/Dictionary.h"

class TQScrollViewRulerController : public ns::Object {
  NS_CLASS(TQScrollViewRulerController)
 public:
  TQScrollViewRulerController();
  ~TQScrollViewRulerController() override;

  // Builds the tab's contents; the layout "TQScrollViewRulerController" does
  // it for its owner.
  void makeInterface();
  void awakeFromNib() { updateButtons(); }
  QWidget* controllerView() const { return controllerView_; }
  ns::ScrollView* scrollView() const { return scrollView_.get(); }
  void setScrollView(ns::ScrollView* s);
  // Applies when the sender is the OK button or the switch applies every change.
  void changeDone(ns::Object* sender);
  void changeDoneFromControl(QObject* sender);
  void updateButtons();
  void updateScrollView();
  void setTemporaries(bool horizontal);
  static std::vector<double> numbersFromTextFieldIsStepUp(const QLineEdit* field, bool stepUp);
  std::string unitNameWithDirection(const std::string& direction) const;
  void registerUnitWithDirectionAbbreviationUnitToPointsConversionFactorStepUpCycleStepDownCycle(
      const std::string& direction, const std::string& abbreviation, float factor,
      const std::vector<double>& up, const std::vector<double>& down);
  ns::Ref<ns::Dictionary> instanceVariables() const;

  struct Fields {
    QPointer<QLineEdit> stepUp, stepDown, factor, offset;
  };
  QPointer<QCheckBox> hasHorizontalRulerSwitch, hasVerticalRulerSwitch, showRulersSwitch, okSwitch;
  QPointer<QPushButton> okButton;
  Fields horizontal, vertical;

 private:
  ns::Ref<ns::ScrollView> scrollView_;
  QPointer<QWidget> controllerView_;
  std::uint64_t number_;
  // The direction being applied.
  bool hasRuler = false;
  Fields current_;
  std::string unitName;
  ns::Weak<ns::RulerView> ruler;
};
