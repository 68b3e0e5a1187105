#pragma once
// GenericForm: the type of a predicate, itself a predicate. It carries a type
// name (initially "STRING"), the permissions of its predicates to change
// their name, type and value, a unique-name flag and a lock, and makes new
// predicates of its kind (the base makes none). A form is its own form, so
// its permissions govern the form too; a new form is named "NIL".
//
// The lock is irreversible in practice (the system only ever sets it): it
// fixes the form's name, type, permissions and unique-name flag, but not a
// simple form's value nor a compound form's child list.

#include <cstdint>

#include "Frameworks/Predicates/GenericPredicate.h"
#include "Frameworks/Predicates/TypeChangeTable.h"

class GenericForm : public GenericPredicate {
  NS_CLASS(GenericForm)
 public:
  GenericForm();

  // The permissions record, one byte each, in archive order.
  struct Permissions {
    std::int8_t changeName = 1;
    std::int8_t changeType = 1;
    std::int8_t setValue = 1;
  };

  // Permissions and unique-name flag: only while the form is unlocked.
  GenericForm* setAllowsToChangeNameTypeValue(bool name, bool type, bool value);
  GenericForm* setAllowsToChangeName(bool allowed);
  GenericForm* setAllowsToChangeType(bool allowed);
  GenericForm* setAllowsToChangeValue(bool allowed);
  GenericForm* setNeedsUniqueName(bool needed);
  // Unconditional.
  GenericForm* setLocked(bool locked);

  bool allowsToChangeName() const { return allowsTo_.changeName != 0; }
  bool allowsToChangeType() const { return allowsTo_.changeType != 0; }
  bool allowsToChangeValue() const { return allowsTo_.setValue != 0; }
  bool needsUniqueName() const { return needsUniqueName_; }
  bool isLocked() const { return isLocked_; }
  // The changeType permission for "changeType:", true for any other name.
  bool allowsTo(std::string_view operation) const;

  // Replaces the type name without any check.
  void setType0(const ns::String* type);

  // A new predicate of this form that the caller owns; the base makes none.
  virtual ns::Ref<GenericPredicate> makePredicate();
  // The same; memory zones are gone.
  ns::Ref<GenericPredicate> makePredicateFromZone(ns::Object* zone) { return makePredicate(); }

  const char* fileTypeString() const override;
  GenericPredicate* setName(const ns::Object* name) override;
  GenericPredicate* setNameString(const char* name) override;
  GenericPredicate* setForm(ns::Object* form) override;
  ns::String* type() const override { return myType_.get(); }
  ns::String* typeName() const override { return myType_.get(); }
  void setType(const ns::Object* type) override;
  GenericPredicate* setTypeString(const char* type) override;
  bool canChangeTypeString(const char* type) const override;
  GenericPredicate* changeTypeString(const char* type) override;

  void encodeWithCoder(ns::Coder& coder) const override;
  ns::Ref<ns::Object> initWithCoder(ns::Coder& coder) override;

 protected:
  void copyInto(GenericPredicate& copy) const override;
  // The type-change answers of a form class by its table; a locked form
  // accepts nothing and changes nothing (answering nothing).
  bool canChangeTypeStringBy(const TypeChangeTable& table, const char* type) const;
  GenericPredicate* changeTypeStringBy(const TypeChangeTable& table, const char* type);

 private:
  ns::Ref<ns::String> myType_;
  bool needsUniqueName_ = false;
  bool isLocked_ = false;
  Permissions allowsTo_;
};
