#include "Frameworks/PredicateInspectors/SimpleFormInspector.h"

#include "Frameworks/Ombrino/ObjectInspectorDriver.h"
#include "Frameworks/Predicates/GenericForm.h"

NS_REGISTER_CLASS(SimpleFormInspector, PredicateInspector, 0)

void SimpleFormInspector::displayPatient(ns::Object* sender) {
  GenericPredicate* p = predicate();
  fields_.show(p ? std::optional(ValueReading::of(*p)) : std::nullopt);
  PredicateInspector::displayPatient(sender);
  checks_.show(ns::as<GenericForm>(patient()), nameField());
}

void SimpleFormInspector::setValueFromControl(QObject* control) {
  auto* form = ns::as<GenericForm>(patient());
  ns::Object* manager = owner() ? owner()->manager() : nullptr;
  FormChecks::Edit edit =
      form ? checks_.edit(control, *form, nameField(), manager) : FormChecks::Edit::NotMine;
  if (edit == FormChecks::Edit::Refused) return refuseEdit();
  if (edit == FormChecks::Edit::NotMine && control != nameField()) {
    valueTag_ = fields_.tagOf(control);
    if (form) fields_.write(valueTag_, *form);
  }
  PredicateInspector::setValueFromControl(control);
}
