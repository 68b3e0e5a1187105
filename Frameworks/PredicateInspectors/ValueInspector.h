#pragma once
// The inspector of simple and generic predicates and generic forms: the
// name, the type and the value in each of its kinds, of the patient itself
// (child tag 0) or of its child named in the child-name field.

#include <QButtonGroup>

#include "Frameworks/PredicateInspectors/PredicateInspector.h"
#include "Frameworks/PredicateInspectors/ValueFields.h"

class ValueInspector : public PredicateInspector {
  NS_CLASS(ValueInspector)
 public:
  ValueFields& fields() { return fields_; }
  void setChildName(QLineEdit* field) { childName_ = field; }
  QLineEdit* childName() const { return childName_; }
  // The buttons choosing what is edited, by their ids: 0 the patient itself.
  void setChildTagGroup(QButtonGroup* group);
  std::int32_t childTag() const { return childTag_; }
  std::int32_t valueTag() const { return valueTag_; }

  void setChildTag(std::int32_t tag);
  void displayPatient(ns::Object* sender) override;
  void setValueFromControl(QObject* control) override;

 private:
  std::string childNameText() const;

  ValueFields fields_;
  QPointer<QLineEdit> childName_;
  std::int32_t valueTag_ = -1;
  std::int32_t childTag_ = 0;
};
