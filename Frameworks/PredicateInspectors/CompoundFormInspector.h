#pragma once
// The inspector of compound forms: the name, the type, the list of the
// form's children and the form's permission, unique-name and lock checks.

#include "Frameworks/PredicateInspectors/ChildListInspector.h"
#include "Frameworks/PredicateInspectors/FormChecks.h"

class CompoundFormInspector : public ChildListInspector {
  NS_CLASS(CompoundFormInspector)
 public:
  FormChecks& checks() { return checks_; }

  void displayPatient(ns::Object* sender) override;
  void setValueFromControl(QObject* control) override;

 private:
  FormChecks checks_;
};
