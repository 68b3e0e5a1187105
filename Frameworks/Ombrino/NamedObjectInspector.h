#pragma once
// An inspector with a name field: it shows the patient's "nameString" and
// gives an edited name back with "setNameString:".

#include <QLineEdit>

#include "Frameworks/Ombrino/GenericObjectInspector.h"

class NamedObjectInspector : public GenericObjectInspector {
  NS_CLASS(NamedObjectInspector)
 public:
  ~NamedObjectInspector() override;
  // Finishing an edit of the field is the inspector's setValue action.
  void setNameField(QLineEdit* field);
  QLineEdit* nameField() const { return nameField_; }

  void setValueFromControl(QObject* control) override;
  void displayPatient(ns::Object* sender) override;

 private:
  QPointer<QLineEdit> nameField_;
  QMetaObject::Connection edited_;
};
