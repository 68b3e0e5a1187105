// The property-list layouts of the predicate and form classes.

#include "Frameworks/Predicates/PredicatePropertyList.h"

#include "Frameworks/Predicates/GenericForm.h"
#include "Frameworks/Predicates/ListValues.h"
#include "Frameworks/Predicates/SingleValue.h"
#include "Frameworks/Predicates/ValueExtensions.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Number.h"
#include "Platform/Foundation/ScopeExit.h"

namespace key = PredicatePropertyList;
using ns::Dictionary;
using ns::Object;
using ns::Ref;
using ns::String;

namespace {

// The form of that name in the current form manager's formList (all levels).
GenericForm* currentFormNamed(const String* name) {
  Object* manager = GenericPredicate::formManager();
  if (!name || !manager || !manager->respondsTo("formList")) return nullptr;
  const Ref<Object> held = manager->perform("formList");
  auto* forms = ns::as<GenericPredicate>(held.get());
  // Only the first predicate of that name counts: when it is no form, the answer is null even if a
  // form of that name follows.
  return forms ? ns::as<GenericForm>(forms->getFirstPredicateOfNameString(name->UTF8String()))
               : nullptr;
}

// A value read back: texts and numbers only, the kinds a simple predicate holds.
Ref<Object> valueRead(const Object* val) {
  if (ns::as<String>(val) || ns::as<ns::Number>(val)) return val->copy();
  return nullptr;
}

// The text is preferred and the object itself is the fallback, so a number that stringValue turns
// into text is read back as a text. A null value leaves the key out.
void putValue(Dictionary& entry, const Object* value) {
  if (!value) return;
  Ref<String> text = ValueExtensions::stringValue(value);
  entry.setObjectForKey(text ? static_cast<Object*>(text.get()) : const_cast<Object*>(value),
                        key::Val);
}

}  // namespace

// The value-holding classes start from this entry and add their own key to it.
Ref<Dictionary> GenericPredicate::tqToPropertyList() const {
  auto entry = Dictionary::mutableDictionary();
  entry->setObjectForKey(name(), key::Att);
  entry->setObjectForKey(String::with(formNameText()).get(), key::Form);
  return entry;
}

// The first meeting in a run writes the predicate in full with its reference name, a later one the
// reference name alone. The whole recursion must therefore share the same dicts.
Ref<Dictionary> GenericPredicate::tqToPropertyListWithDicts(const _dictstruct& dicts) const {
  auto entry = Dictionary::mutableDictionary();
  if (!dicts.addresses->containsAddress(this)) {
    ns::log::debug(name()->str());
    entry->setObjectForKey(name(), key::Att);
    const Ref<String> formName = String::with(formNameText());
    entry->setObjectForKey(formName.get(), key::Form);
    // Registered before the form and the values are written, so that a way back to this predicate
    // ends in a bare reference instead of recursing forever.
    dicts.addresses->insertAddressWithName(this, name());
    const GenericForm* f = form();
    // The check goes by name: once a form name has an entry, another form of that name adds none.
    // The entry is set after the form's own contents are written, so a bare reference put there by
    // a predicate of the same form inside it is replaced by the full entry.
    if (f && !ns::as<GenericForm>(const_cast<GenericPredicate*>(this)) &&
        !dicts.forms->objectForKey(formName->str()))
      dicts.forms->setObjectForKey(f->tqToPropertyListWithDicts(dicts).get(), formName.get());
    tqInfoToPropertyListWithDicts(entry, dicts);
  }
  if (String* ref = dicts.addresses->getNameForAddress(this)) entry->setObjectForKey(ref, key::Ref);
  return entry;
}

void GenericPredicate::tqInfoToPropertyListWithDicts(Dictionary*, const _dictstruct&) const {}

// The form is not read here, since tqNewFromPropertyList has already used it to make the object. A
// name that is no text becomes the empty name.
void GenericPredicate::tqInitFromPropertyList(const Dictionary* entry) {
  auto* att = ns::as<String>(entry->objectForKey(key::Att));
  setName0(att ? att : String::empty());
}

// The form decides which class is made, so it is looked up before anything else is read. For att
// "a", form "F" and val "3", F makes the predicate, then its tqInitFromPropertyList sets the name
// and, in a simple predicate, the text "3".
Ref<GenericPredicate> GenericPredicate::tqNewFromPropertyList(const Object* entry) {
  if (!entry) return nullptr;
  auto* fields = ns::as<Dictionary>(const_cast<Object*>(entry));
  if (!fields) {
    ns::log::error("Make Predicate from PLIST: skipped an entry that is no dictionary");
    return nullptr;
  }
  auto* formName = ns::as<String>(fields->objectForKey(key::Form));
  GenericForm* form = currentFormNamed(formName);
  Ref<GenericPredicate> made = form ? form->makePredicate() : nullptr;
  if (!made) {
    ns::log::error("Make Predicate from PLIST: Cannont find Form " +
                   (formName ? formName->str() : std::string("(null)")));
    return nullptr;
  }
  made->tqInitFromPropertyList(fields);
  return made;
}

template <class Base>
Ref<Dictionary> SingleValue<Base>::tqToPropertyList() const {
  Ref<Dictionary> entry = Base::tqToPropertyList();
  putValue(*entry, value());
  return entry;
}

template <class Base>
void SingleValue<Base>::tqInfoToPropertyListWithDicts(Dictionary* entry, const _dictstruct&) const {
  putValue(*entry, value());
}

template <class Base>
void SingleValue<Base>::tqInitFromPropertyList(const Dictionary* entry) {
  Base::tqInitFromPropertyList(entry);
  // Assigned even when nothing readable was found, so such an entry clears an earlier value.
  myValue_ = valueRead(entry->objectForKey(key::Val));
}

template <class Base>
Ref<Dictionary> ListValues<Base>::tqToPropertyList() const {
  Ref<Dictionary> entry = Base::tqToPropertyList();
  // Marks this list only while its children are written, and the scope exit clears it on every way
  // out. A child held twice side by side is thus written twice, while a child that holds this list
  // leaves it out.
  this->myWriting_ = true;
  const auto written = ns::scopeExit([this] { this->myWriting_ = false; });
  auto vals = ns::Array::mutableArray(childCount());
  for (std::uint64_t i = 0; i < childCount(); ++i) {
    GenericPredicate* child = childAt(i);
    if (!child || child->myWriting_) continue;  // a list inside itself is written once
    vals->addObject(child->tqToPropertyList().get());
  }
  entry->setObjectForKey(vals.get(), key::Vals);
  return entry;
}

// Needs no writing mark: a child met before comes back as a bare reference and keeps its place
// among the values.
template <class Base>
void ListValues<Base>::tqInfoToPropertyListWithDicts(Dictionary* entry,
                                                     const _dictstruct& dicts) const {
  auto vals = ns::Array::mutableArray(childCount());
  for (std::uint64_t i = 0; i < childCount(); ++i)
    if (GenericPredicate* child = childAt(i))
      vals->addObject(child->tqToPropertyListWithDicts(dicts).get());
  entry->setObjectForKey(vals.get(), key::Vals);
}

template <class Base>
void ListValues<Base>::tqInitFromPropertyList(const Dictionary* entry) {
  Base::tqInitFromPropertyList(entry);
  auto* vals = ns::as<ns::Array>(entry->objectForKey(key::Vals));
  if (!vals) return;
  // Children are added to those already held, hence both counts. An entry that makes nothing is
  // left out: of three entries whose second names an unknown form, two children are added.
  reserveValues(childCount() + vals->count());
  for (const auto& element : *vals)
    if (Ref<GenericPredicate> child = GenericPredicate::tqNewFromPropertyList(element.get()))
      addValue(child.get());
}

// The template bodies stand in this source file, so a mixin and base used elsewhere need their
// instantiation here, or linking fails.
#define TQ_PROPERTY_LIST_LAYOUT(Mixin, Base)                                                       \
  template Ref<Dictionary> Mixin<Base>::tqToPropertyList() const;                                  \
  template void Mixin<Base>::tqInfoToPropertyListWithDicts(Dictionary*, const _dictstruct&) const; \
  template void Mixin<Base>::tqInitFromPropertyList(const Dictionary*);
TQ_PROPERTY_LIST_LAYOUT(SingleValue, GenericPredicate)
TQ_PROPERTY_LIST_LAYOUT(SingleValue, GenericForm)
TQ_PROPERTY_LIST_LAYOUT(ListValues, GenericPredicate)
TQ_PROPERTY_LIST_LAYOUT(ListValues, GenericForm)
#undef TQ_PROPERTY_LIST_LAYOUT
