#pragma once
// CompoundForm: the form of compound predicates (type "LIST" initially),
// listing its child forms with a role name per child index. Making a
// predicate locks the form; a "LIST", "PRODUCT" or "SUBSET" form makes a
// compound predicate with one predicate per child form, a "PREDICATE" or
// "COPRODUCT" form one with the first child form's predicate only. Elements
// of the child list that are not forms, or forms already making a predicate
// further up (a list that holds itself), are skipped.
//
// CompoundForm::listForm() is the shared locked "ListForm" (type "LIST",
// type changes forbidden, no child forms), made on first request and kept
// for the whole run.

#include "Frameworks/Predicates/GenericForm.h"
#include "Frameworks/Predicates/ListValues.h"
#include "Platform/Foundation/Dictionary.h"

extern template class ListValues<GenericForm>;

class CompoundForm : public ListValues<GenericForm> {
  NS_CLASS(CompoundForm)
 public:
  CompoundForm();

  static CompoundForm* listForm();
  // The role shown for a predicate without a parent form: the empty text.
  static ns::String* roleWithoutFather();

  void setRoleOfIndexTo(std::int32_t index, ns::String* role);
  // The stored role, else the decimal text of index + 1.
  ns::Ref<ns::String> roleAtIndex(std::int32_t index) const;

  ns::Ref<GenericPredicate> makePredicate() override;

  bool canChangeTypeString(const char* type) const override;
  GenericPredicate* changeTypeString(const char* type) override;

  const char* inspectorNibFile() const override;

  void encodeWithCoder(ns::Coder& coder) const override;
  ns::Ref<ns::Object> initWithCoder(ns::Coder& coder) override;

 protected:
  void copyInto(GenericPredicate& copy) const override;

 private:
  ns::Ref<ns::Dictionary> roles_;  // none for forms read from older archives
  bool making_ = false;            // set while this form makes a predicate
};
