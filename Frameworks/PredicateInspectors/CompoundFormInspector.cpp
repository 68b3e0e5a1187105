#include "Frameworks/PredicateInspectors/CompoundFormInspector.h"

#include "Frameworks/Ombrino/ObjectInspectorDriver.h"
#include "Frameworks/Predicates/GenericForm.h"

NS_REGISTER_CLASS(CompoundFormInspector, ChildListInspector, 0)

void CompoundFormInspector::displayPatient(ns::Object* sender) {
  ChildListInspector::displayPatient(sender);
  // After the name field, which the base fills and enables.
  checks_.show(ns::as<GenericForm>(patient()), nameField());
}

void CompoundFormInspector::setValueFromControl(QObject* control) {
  auto* form = ns::as<GenericForm>(patient());
  ns::Object* manager = owner() ? owner()->manager() : nullptr;
  if (form && checks_.edit(control, *form, nameField(), manager) == FormChecks::Edit::Refused)
    return refuseEdit();
  ChildListInspector::setValueFromControl(control);
}
