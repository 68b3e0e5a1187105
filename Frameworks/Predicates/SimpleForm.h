#pragma once
// SimpleForm: the form of simple predicates, holding the default value the
// predicates it makes receive (as text). Its value access is that of a
// simple predicate under its own permission and type; a typed setter that
// changes the value retypes an unlocked form to the value's kind where the
// type table allows it.
//
// SimpleForm::valueForm() is the shared locked "ValueForm" (type "STRING",
// every permission on), made on first request and kept for the whole run.

#include "Frameworks/Predicates/GenericForm.h"
#include "Frameworks/Predicates/SingleValue.h"

extern template class SingleValue<GenericForm>;

class SimpleForm : public SingleValue<GenericForm> {
  NS_CLASS(SimpleForm)
 public:
  SimpleForm() = default;

  static SimpleForm* valueForm();

  // A new SimplePredicate bearing the form's name, with this form, holding
  // the text of the form's value ("NIL" for an "EMPTY" form; the empty text
  // when the form forbids value changes).
  ns::Ref<GenericPredicate> makePredicate() override;

  bool canChangeTypeString(const char* type) const override;
  GenericPredicate* changeTypeString(const char* type) override;

  const char* inspectorNibFile() const override;

  void encodeWithCoder(ns::Coder& coder) const override;
  ns::Ref<ns::Object> initWithCoder(ns::Coder& coder) override;

 protected:
  void valueSetAsKind(const char* kind) override { setTypeString(kind); }
};
