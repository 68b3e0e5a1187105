#include "Frameworks/PredicateInspectors/ValueInspector.h"

#include "Frameworks/Predicates/GenericPredicate.h"
#include "Platform/AppKit/ActionFunnel.h"

NS_REGISTER_CLASS(ValueInspector, PredicateInspector, 0)

void ValueInspector::setChildTagGroup(QButtonGroup* group) {
  if (!group) return;
  QObject::connect(group, &QButtonGroup::idClicked, group,
                   [this](int id) { ns::runAction([&] { setChildTag(id); }); });
}

void ValueInspector::setChildTag(std::int32_t tag) {
  childTag_ = tag;
  displayPatient(this);
}

std::string ValueInspector::childNameText() const {
  return childName_ ? childName_->text().toStdString() : std::string();
}

void ValueInspector::displayPatient(ns::Object* sender) {
  GenericPredicate* p = predicate();
  std::optional<ValueReading> value;
  if (p)
    value =
        childTag_ == 0 ? ValueReading::of(*p) : ValueReading::ofChild(*p, childNameText().c_str());
  fields_.show(value);
  PredicateInspector::displayPatient(sender);
}

void ValueInspector::setValueFromControl(QObject* control) {
  if (control != nameField()) {
    valueTag_ = fields_.tagOf(control);
    std::string child = childNameText();
    if (GenericPredicate* p = predicate())
      fields_.write(valueTag_, *p, childTag_ == 0 ? nullptr : child.c_str());
  }
  PredicateInspector::setValueFromControl(control);
}
