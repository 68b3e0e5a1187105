#pragma once
// The base of the predicate and form inspectors: the name field of its base
// and the patient's type, shown in a pop-up of the type names (tagged as in
// typeNameOfTag) whose items are enabled when the patient can take that
// type; choosing one converts the patient.

#include <QLabel>
#include <QPointer>
#include <cstdint>
#include <string>

#include "Frameworks/Ombrino/NamedObjectInspector.h"
#include "Platform/AppKit/PopUpButton.h"

class GenericPredicate;

class PredicateInspector : public NamedObjectInspector {
  NS_CLASS(PredicateInspector)
 public:
  // The type name of a menu tag, or null for a tag outside the table.
  static const char* typeNameOfTag(std::int64_t tag);
  // The tag of a type name, -1 for a name outside the table ("FRACTION").
  static std::int64_t tagOfTypeName(const std::string& name);

  // Fills the menu with the type names; choosing one sends doChangeType:.
  void setTypeMenu(ns::PopUpButton* menu);
  ns::PopUpButton* typeMenu() const { return typeMenu_.get(); }
  void setTypeField(QLabel* field) { typeField_ = field; }
  std::int32_t typeTag() const { return typeTag_; }

  GenericPredicate* predicate() const;

  void displayPatient(ns::Object* sender) override;
  void showType();
  void doCanChangeType(ns::PopUpButton* menu);
  void doChangeType(ns::Object* sender);
  // False when there is no patient or its conversion answered nothing.
  bool changeIt();
  void revert(ns::Object* sender) override;

 protected:
  // Finishes an edit that the patient refused: nothing is marked edited and
  // the controls show again what the patient holds.
  void refuseEdit();

 private:
  ns::Ref<ns::PopUpButton> typeMenu_;
  std::int32_t typeTag_ = -1;
  QPointer<QLabel> typeField_;
};
