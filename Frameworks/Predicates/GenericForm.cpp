/*
 * Keeps the type name, permissions and lock that predicates consult through their form. The
 * ordinary setters test the lock first and return the receiver even when they change nothing, so a
 * chained call cannot tell that it was refused. The constructor makes a form its own form, so
 * GenericPredicate's permission checks read the form's own record when it is renamed. Copying and
 * decoding write the fields directly or through setName0, because a locked form must still be
 * reproduced exactly.
 */
#include "Frameworks/Predicates/GenericForm.h"

#include "Frameworks/Predicates/TypeNames.h"
#include "Frameworks/TQFoundation/StringConverter.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Coder.h"

NS_REGISTER_CLASS_WITH(GenericForm, GenericPredicate, 2, [](ns::Class& c) {
  using F = GenericForm;
  NS_OPERATION(c, "setAllowsToChangeName:Type:Value:", &F::setAllowsToChangeNameTypeValue);
  NS_OPERATION(c, "setAllowsToChangeName:", &F::setAllowsToChangeName);
  NS_OPERATION(c, "setAllowsToChangeType:", &F::setAllowsToChangeType);
  NS_OPERATION(c, "setAllowsToChangeValue:", &F::setAllowsToChangeValue);
  NS_OPERATION(c, "setNeedsUniqueName:", &F::setNeedsUniqueName);
  NS_OPERATION(c, "setLocked:", &F::setLocked);
  NS_OPERATION(c, "allowsToChangeName", &F::allowsToChangeName);
  NS_OPERATION(c, "allowsToChangeType", &F::allowsToChangeType);
  NS_OPERATION(c, "allowsToChangeValue", &F::allowsToChangeValue);
  NS_OPERATION(c, "needsUniqueName", &F::needsUniqueName);
  NS_OPERATION(c, "isLocked", &F::isLocked);
  NS_OPERATION(c, "allowsTo:", &F::allowsTo);
  NS_OPERATION(c, "setType0:", &F::setType0);
  NS_OPERATION(c, "makePredicate", &F::makePredicate);
  NS_OPERATION(c, "makePredicateFromZone:", &F::makePredicateFromZone);
})

namespace {

ns::Ref<ns::String> copiedText(const ns::String& text) { return ns::as<ns::String>(text.copy()); }

}  // namespace

// setName0 is used because it asks no permission; it also gives the form a heading of its own in
// place of the shared default. tqSetForm then only raises the self flag, since the heading's form
// is already null.
GenericForm::GenericForm() : myType_(ns::String::with(TypeNames::String)) {
  setName0(ns::String::with("NIL").get());
  tqSetForm(this);
}

// Permissions and lock.

GenericForm* GenericForm::setAllowsToChangeNameTypeValue(bool name, bool type, bool value) {
  if (!isLocked_)
    allowsTo_ = {static_cast<std::int8_t>(name), static_cast<std::int8_t>(type),
                 static_cast<std::int8_t>(value)};
  return this;
}

GenericForm* GenericForm::setAllowsToChangeName(bool allowed) {
  if (!isLocked_) allowsTo_.changeName = allowed;
  return this;
}

GenericForm* GenericForm::setAllowsToChangeType(bool allowed) {
  if (!isLocked_) allowsTo_.changeType = allowed;
  return this;
}

GenericForm* GenericForm::setAllowsToChangeValue(bool allowed) {
  if (!isLocked_) allowsTo_.setValue = allowed;
  return this;
}

GenericForm* GenericForm::setNeedsUniqueName(bool needed) {
  if (!isLocked_) needsUniqueName_ = needed;
  return this;
}

GenericForm* GenericForm::setLocked(bool locked) {
  isLocked_ = locked;
  return this;
}

bool GenericForm::allowsTo(std::string_view operation) const {
  return operation == "changeType:" ? allowsToChangeType() : true;
}

// Naming: the form's own permission, and never while locked.

GenericPredicate* GenericForm::setName(const ns::Object* name) {
  // Two gates apply: the lock here, then the changeName permission in the base method, found
  // through form(). setName0 passes both.
  return isLocked_ ? this : GenericPredicate::setName(name);
}

GenericPredicate* GenericForm::setNameString(const char* name) {
  return isLocked_ ? this : GenericPredicate::setNameString(name);
}

GenericPredicate* GenericForm::setForm(ns::Object*) { return this; }

const char* GenericForm::fileTypeString() const { return "form"; }

// Typing.

void GenericForm::setType0(const ns::String* type) { myType_ = type ? copiedText(*type) : nullptr; }

void GenericForm::setType(const ns::Object* type) {
  if (!type || !allowsToChangeType() || isLocked_) return;
  // Another predicate or form answers with its type name, and other objects with their text value.
  // If no text comes back, the current type stays.
  if (ns::Ref<ns::String> name = textAnsweredBy(type, "typeName")) myType_ = copiedText(*name);
}

GenericPredicate* GenericForm::setTypeString(const char* type) {
  if (canChangeTypeString(type)) changeTypeString(type);
  return this;
}

bool GenericForm::canChangeTypeString(const char*) const { return false; }

GenericPredicate* GenericForm::changeTypeString(const char*) { return this; }

bool GenericForm::canChangeTypeStringBy(const TypeChangeTable& table, const char* type) const {
  // The type may be null after setType0(nullptr), so the table is given empty text instead of a
  // null current type.
  return !isLocked_ && table.canChange(myType_ ? myType_->str() : "", type);
}

GenericPredicate* GenericForm::changeTypeStringBy(const TypeChangeTable& table, const char* type) {
  // Null means refused, by the lock or by the table; the receiver means accepted, even when the
  // table keeps the type as it is.
  if (isLocked_) return nullptr;
  switch (table.change(myType_ ? myType_->str() : "", type)) {
    case TypeChange::Become:
      myType_ = ns::String::with(type);
      return this;
    case TypeChange::Keep:
      return this;
    case TypeChange::Refuse:
      break;
  }
  return nullptr;
}

ns::Ref<GenericPredicate> GenericForm::makePredicate() { return nullptr; }

// Copy and archive.

void GenericForm::copyInto(GenericPredicate& copy) const {
  GenericPredicate::copyInto(copy);
  // The cast relies on copy() having instantiated the receiver's own class.
  auto& form = static_cast<GenericForm&>(copy);
  form.myType_ = myType_ ? copiedText(*myType_) : nullptr;
  form.needsUniqueName_ = needsUniqueName_;
  form.isLocked_ = isLocked_;
  form.allowsTo_ = allowsTo_;
  // A form named "Tempo" gives a copy named "Tempo copy". The lock has already been copied, so
  // setName would refuse here; setName0 does not ask.
  if (needsUniqueName_) form.setName0(ns::String::with(name()->str() + " copy").get());
}

void GenericForm::encodeWithCoder(ns::Coder& coder) const {
  GenericPredicate::encodeWithCoder(coder);
  coder.encodeObject(myType_.get());
  // The three letters match the three one-byte fields of Permissions. initWithCoder must read
  // type, record, unique flag and lock in this same order.
  coder.encodeValue("{ccc}", allowsTo_);
  const auto unique = static_cast<std::int8_t>(needsUniqueName_);
  const auto locked = static_cast<std::int8_t>(isLocked_);
  coder.encodeValue("c", unique);
  coder.encodeValue("c", locked);
}

ns::Ref<ns::Object> GenericForm::initWithCoder(ns::Coder& coder) {
  GenericPredicate::initWithCoder(coder);
  ns::Ref<ns::Object> type = coder.versionForClassName("GenericForm") >= 2
                                 ? coder.decodeObject()
                                 : StringConverter::readNSStringWithCoder(coder);
  auto text = ns::as<ns::String>(type);
  // A null type is accepted and leaves the form without one; only an object of another class
  // raises.
  if (type && !text)
    ns::Exception::raise(ns::ArchiverArchiveInconsistency, "a form's type is not a text");
  myType_ = text;
  allowsTo_ = coder.decodeValue<Permissions>("{ccc}");
  needsUniqueName_ = coder.decodeValue<std::int8_t>("c") != 0;
  isLocked_ = coder.decodeValue<std::int8_t>("c") != 0;
  return ns::Ref<ns::Object>(this);
}
