#pragma once
// The inspector of simple forms: the name, the type, the value in each of
// its kinds and the form's permission, unique-name and lock checks.

#include "Frameworks/PredicateInspectors/FormChecks.h"
#include "Frameworks/PredicateInspectors/PredicateInspector.h"
#include "Frameworks/PredicateInspectors/ValueFields.h"

class SimpleFormInspector : public PredicateInspector {
  NS_CLASS(SimpleFormInspector)
 public:
  FormChecks& checks() { return checks_; }
  ValueFields& fields() { return fields_; }
  std::int32_t valueTag() const { return valueTag_; }

  void displayPatient(ns::Object* sender) override;
  void setValueFromControl(QObject* control) override;

 private:
  FormChecks checks_;
  ValueFields fields_;
  std::int32_t valueTag_ = -1;
};
