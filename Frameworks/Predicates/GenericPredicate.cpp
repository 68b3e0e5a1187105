/*
 * Gives predicates their name, form and tag, and the default answers for values that derived
 * classes replace. Name, form and tag sit in a heading that several predicates may share; every
 * write to one of them goes through ownHeading or installs a new heading, so a change never shows
 * in another predicate. Permission checks go to the form, and a predicate without a form refuses
 * them. Plain value calls forward to index 0, calls by name first find a predicate below, and
 * chain editing follows getValue from one element to the next.
 */
#include "Frameworks/Predicates/GenericPredicate.h"

#include <unordered_set>

#include "Frameworks/Predicates/GenericForm.h"
#include "Frameworks/Predicates/PredicateDelimiter.h"
#include "Frameworks/Predicates/TqFract.h"
#include "Frameworks/Predicates/ValueExtensions.h"
#include "Frameworks/TQFoundation/StringConverter.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Coder.h"

namespace {

// Declared early because the registration below calls it, while its long table stands at the end.
void bindInterface(ns::Class& c);

// Turns a C string into a text object and falls back to the empty text when the conversion yields
// none, so a name set from it is not null.
ns::Ref<ns::String> textOf(const char* text) {
  ns::Ref<ns::String> t = ns::String::tqStringWithCString(text);
  return t ? t : ns::Ref<ns::String>(ns::String::empty());
}

// An immutable text is its own copy; trees share their names that way.
ns::Ref<ns::String> copiedText(const ns::String& text) {
  // A mutable text is duplicated, since its owner could otherwise edit a predicate's name from
  // outside, past the permission check and in every predicate sharing the heading. An immutable
  // one just gains a reference.
  return text.isMutable() ? ns::String::with(text.str())
                          : ns::Ref<ns::String>(const_cast<ns::String*>(&text));
}

// The holder is allocated once and never destroyed, so it stays usable during program exit. Being
// weak, it does not keep the manager alive.
ns::Weak<ns::Object>& currentFormManager() {
  static auto* manager = new ns::Weak<ns::Object>();
  return *manager;
}

}  // namespace

NS_REGISTER_CLASS_WITH(GenericPredicate, ns::Object, 2, [](ns::Class& c) {
  c.addProtocol("PredicateProtocol");
  c.addProtocol("Inspectable");
  bindInterface(c);
})

GenericPredicate::GenericPredicate() : myHeading_(firstHeading(false)) {}

// Replaces the whole heading, so the previous form reference and tag go with the old name. The
// self flag is not touched.
void GenericPredicate::takeEmptyName() { myHeading_ = firstHeading(true); }

// The static references are never released, so a predicate using one of these headings always
// counts as sharing it. ownHeading therefore copies before the first write, and the defaults stay
// unchanged for everyone else.
const GenericPredicate::HeadingRef& GenericPredicate::firstHeading(bool isEmpty) {
  // The two first names, each one heading for the whole run.
  static const auto* const initial =
      new HeadingRef(new Heading{.name = ns::String::with("Predicate Name"), .form = nullptr});
  static const auto* const empty =
      new HeadingRef(new Heading{.name = ns::String::with("EMPTY"), .form = nullptr});
  return isEmpty ? *empty : *initial;
}

GenericPredicate::HeadingRef& GenericPredicate::HeadingRef::operator=(const HeadingRef& o) {
  // The new share is taken before the old one is let go, when the local goes out of scope.
  // Assigning a reference to itself thus takes a sole share from one to two and back to one, and
  // never frees the heading in between.
  HeadingRef taken(o);
  std::swap(h_, taken.h_);
  return *this;
}

// Deleting a heading releases its form, which needs the complete GenericForm. That class derives
// from this one, so its definition is available here but cannot be in this class's own header.
void GenericPredicate::HeadingRef::destroy(Heading* h) { delete h; }

// Installs name and form together without asking permission, as decoding needs. The tag is not
// carried over, because the heading is new.
void GenericPredicate::setNameAndForm0(const ns::String* name, GenericForm* form) {
  // A form that is its own form holds no share of itself.
  myFormIsSelf_ = form == this;
  myHeading_ = HeadingRef(
      new Heading{.name = name ? copiedText(*name) : ns::Ref<ns::String>(ns::String::empty()),
                  .form = myFormIsSelf_ ? nullptr : form});
}

// Must be called before any field of the heading is written. If two copies share a heading and one
// gets tag 5, that one moves to a new heading with the same name and form, and the other keeps its
// old tag. A heading that is not shared is written in place.
GenericPredicate::Heading& GenericPredicate::ownHeading() {
  if (myHeading_.isShared()) {
    auto* own = new Heading();
    own->name = myHeading_->name;
    own->form = myHeading_->form;
    own->tag = myHeading_->tag;
    myHeading_ = HeadingRef(own);
  }
  return *myHeading_;
}

void GenericPredicate::setTag(std::int64_t tag) {
  // An unchanged tag returns early, which keeps the heading shared.
  if (tag != myHeading_->tag) ownHeading().tag = tag;
}

// Naming.

GenericPredicate* GenericPredicate::setName(const ns::Object* name) {
  // A predicate that has no form yet cannot be renamed this way; setName0 is the route for that.
  if (!name || !mayChangeName()) return this;
  ns::Ref<ns::String> newName = textAnsweredBy(name, "name");
  // The comparison is by content, so setting an equal name does not split a shared heading.
  if (newName && !newName->isEqual(this->name())) ownHeading().name = copiedText(*newName);
  return this;
}

GenericPredicate* GenericPredicate::setNameString(const char* name) {
  // Unlike setName, this does not compare first: a permitted call gives the predicate its own
  // heading even if the name stays the same.
  if (mayChangeName()) ownHeading().name = textOf(name);
  return this;
}

// Sets the name with no permission check, for construction, copying and similar internal use. Null
// becomes the empty text.
void GenericPredicate::setName0(const ns::String* name) {
  ns::Ref<ns::String> text = name ? copiedText(*name) : ns::Ref<ns::String>(ns::String::empty());
  // This compares objects, not content. Passing the very text already in use keeps the heading
  // shared, while an equal text in another object still replaces the name.
  if (text.get() != this->name()) ownHeading().name = std::move(text);
}

// Typing.

ns::String* GenericPredicate::typeName() const {
  // An ordinary predicate stores no type of its own; it reports its form's, so changing a form's
  // type changes it for all predicates of that form at once.
  GenericForm* f = form();
  return f ? f->type() : nullptr;
}

// The qualified call skips virtual dispatch, so a class that overrides typeName alone does not
// alter type, and an override that calls type cannot recurse.
ns::String* GenericPredicate::type() const { return GenericPredicate::typeName(); }

// Null when there is no form or the form's type has been cleared. Otherwise the characters belong
// to the text object and should not be kept beyond it.
const char* GenericPredicate::typeString() const {
  ns::String* t = type();
  return t ? t->UTF8String() : nullptr;
}

// Ignored here because the type belongs to the form; GenericForm overrides this to change its own.
void GenericPredicate::setType(const ns::Object*) {}

GenericPredicate* GenericPredicate::setTypeString(const char*) { return this; }

bool GenericPredicate::canChangeTypeString(const char* type) const {
  // The form decides, and without one the answer is no.
  GenericForm* f = form();
  return f && f->canChangeTypeString(type);
}

GenericPredicate* GenericPredicate::changeTypeString(const char*) { return this; }

// Form and parent.

GenericPredicate* GenericPredicate::setForm(ns::Object* form) {
  auto* f = ns::as<GenericForm>(form);
  // The first form wins: once a form is set, later calls are ignored, as are objects that are not
  // forms. tqSetForm is the way to replace or clear one.
  if (f && !this->form()) tqSetForm(f);
  return this;
}

void GenericPredicate::tqSetForm(GenericForm* form) {
  // A form that is its own form holds no share of itself.
  myFormIsSelf_ = form == this;
  GenericForm* held = myFormIsSelf_ ? nullptr : form;
  // A strong reference to itself would keep a form alive forever, hence the null in that case. The
  // comparison avoids splitting the heading when the stored pointer would not change.
  if (held != myHeading_->form.get()) ownHeading().form = held;
}

GenericForm* GenericPredicate::form() const {
  // The downcast is valid because the flag is raised only after a GenericForm pointer compared
  // equal to this object. The flag must be tested first, since the heading then holds no form.
  return myFormIsSelf_ ? static_cast<GenericForm*>(const_cast<GenericPredicate*>(this))
                       : myHeading_->form.get();
}

// This class keeps no parent. The method exists so that removeValue can detach any predicate
// without knowing its class.
GenericPredicate* GenericPredicate::setParent(GenericPredicate*) { return this; }

GenericPredicate* GenericPredicate::parent() const { return nullptr; }

bool GenericPredicate::mayChangeName() const {
  // For a form that is its own form this reads its own record, which is how one permission covers
  // both the form and its predicates.
  GenericForm* f = form();
  return f && f->allowsToChangeName();
}

bool GenericPredicate::mayChangeValue() const {
  GenericForm* f = form();
  return f && f->allowsToChangeValue();
}

// Collection: the value chain runs through getValue, empty in this class.

std::uint64_t GenericPredicate::count() const { return 0; }

// Not found for every value, in keeping with the count of zero.
std::uint64_t GenericPredicate::indexOfValue(const ns::Object*) const { return ns::NotFound; }

void GenericPredicate::setValue(ns::Object*) {}

// Returns the element just before the value, the one whose setValue must change, not the value
// itself. In a chain first, second, third, asking for third gives second, and asking for first
// gives null, as nothing here holds it.
GenericPredicate* GenericPredicate::chainHolderOf(const ns::Object* value) const {
  std::unordered_set<const GenericPredicate*> seen;  // a chain that loops ends the walk
  for (auto* element = const_cast<GenericPredicate*>(this); element && seen.insert(element).second;
       element = ns::as<GenericPredicate>(element->getValue())) {
    // Compared by identity, and before the loop casts the value to a predicate, so a final value
    // of another class is found too.
    if (element->getValue() == value) return element;
  }
  return nullptr;
}

// Cuts the value out and hands it to the caller. What follows it is not relinked: removing second
// from first, second, third leaves first without a value, and third stays with second.
ns::Ref<ns::Object> GenericPredicate::removeValue(ns::Object* value) {
  GenericPredicate* holder = value ? chainHolderOf(value) : nullptr;
  if (!holder) return nullptr;
  // The holder may own the last reference, so one is taken before the link is cleared.
  ns::Ref<ns::Object> kept(value);
  holder->setValue(nullptr);
  if (auto* p = ns::as<GenericPredicate>(value)) p->setParent(nullptr);
  return kept;
}

GenericPredicate* GenericPredicate::deleteValue(ns::Object* value) {
  // The removed value is released here unless someone else holds it; the result only tells whether
  // it was found.
  return removeValue(value) ? this : nullptr;
}

// Swaps one element and keeps the rest of the chain: first, old, rest becomes first, new, rest.
// The old value is returned, detached from what followed it. Null means the old value was not in
// the chain, and then nothing has changed.
ns::Ref<ns::Object> GenericPredicate::replaceValueWith(ns::Object* oldValue, ns::Object* newValue) {
  GenericPredicate* holder = oldValue ? chainHolderOf(oldValue) : nullptr;
  if (!holder) return nullptr;
  ns::Ref<ns::Object> kept(oldValue);
  auto* oldPredicate = ns::as<GenericPredicate>(oldValue);
  // The new predicate takes over the rest before the old one lets go of it below; in the reverse
  // order the rest could be freed in between. Whatever value the new predicate held before is
  // overwritten.
  if (auto* newPredicate = ns::as<GenericPredicate>(newValue))
    newPredicate->setValue(oldPredicate ? oldPredicate->getValue() : nullptr);
  holder->setValue(newValue);
  if (oldPredicate) oldPredicate->setValue(nullptr);
  return kept;
}

// Own value: index 0.

void GenericPredicate::setStringValue(const ns::String* value) {
  // A null text is passed on as a null pointer, not as empty text.
  setStringValueAtTo(0, value ? value->UTF8String() : nullptr);
}
void GenericPredicate::setIntValue(std::int32_t value) { setIntValueAtTo(0, value); }
void GenericPredicate::setFloatValue(float value) { setFloatValueAtTo(0, value); }
void GenericPredicate::setDoubleValue(double value) { setDoubleValueAtTo(0, value); }
void GenericPredicate::setFractValue(_Fract value) { setFractValueAtTo(0, value); }
void GenericPredicate::setBoolValue(bool value) { setBoolValueAtTo(0, value); }

// Null ends the chain, so for a plain predicate chainHolderOf finds nothing and both removal and
// replacement return null.
ns::Object* GenericPredicate::getValue() const { return nullptr; }
ns::Object* GenericPredicate::getStringValue() const { return getStringValueAt(0); }
ns::Ref<ns::String> GenericPredicate::stringValue() const {
  // Makes a new text from the characters at index 0, so the result is "NIL" for a predicate
  // without values, whereas getStringValue gives null there.
  return ns::String::with(stringValueAt(0));
}
std::int32_t GenericPredicate::intValue() const { return intValueAt(0); }
float GenericPredicate::floatValue() const { return floatValueAt(0); }
double GenericPredicate::doubleValue() const { return doubleValueAt(0); }
_Fract GenericPredicate::fractValue() const { return fractValueAt(0); }
bool GenericPredicate::boolValue() const { return boolValueAt(0); }

// Values by child name.

GenericPredicate* GenericPredicate::childNamed(const char* name) const {
  return getFirstPredicateOfNameString(name);
}

// Answers the named predicate itself, not the value it holds.
GenericPredicate* GenericPredicate::getValueOf(const char* name) const { return childNamed(name); }

ns::Object* GenericPredicate::getStringValueOf(const char* name) const {
  GenericPredicate* p = childNamed(name);
  return p ? p->getStringValue() : nullptr;
}

std::string GenericPredicate::stringValueOf(const char* name) const {
  GenericPredicate* p = childNamed(name);
  // A missing predicate reads as "NIL", which is also what a predicate without a value answers, so
  // the two cases look the same to the caller. The numeric readers below do likewise with zero,
  // and the boolean one with false.
  return p ? p->stringValue()->str() : "NIL";
}

std::int32_t GenericPredicate::intValueOf(const char* name) const {
  GenericPredicate* p = childNamed(name);
  return p ? p->intValue() : 0;
}

float GenericPredicate::floatValueOf(const char* name) const {
  GenericPredicate* p = childNamed(name);
  return p ? p->floatValue() : 0;
}

double GenericPredicate::doubleValueOf(const char* name) const {
  GenericPredicate* p = childNamed(name);
  return p ? p->doubleValue() : 0;
}

_Fract GenericPredicate::fractValueOf(const char* name) const {
  GenericPredicate* p = childNamed(name);
  return p ? p->fractValue() : _Fract{0, 0, false};
}

bool GenericPredicate::boolValueOf(const char* name) const {
  GenericPredicate* p = childNamed(name);
  return p && p->boolValue();
}

ns::Ref<ns::String> GenericPredicate::stringValueOfPredicateWithName(const ns::Object* name) const {
  GenericPredicate* p = getFirstPredicateOfName(name);
  // Here a missing predicate gives null instead of "NIL", so this call does tell absence from an
  // empty value.
  return p ? p->stringValue() : nullptr;
}

namespace {

// Runs a setter on the named predicate below when the receiver's form
// permits value changes; the predicate's own form decides in turn.
template <class Set>
GenericPredicate* setNamed(GenericPredicate* self, bool permitted, const char* name, Set set) {
  // The receiver is returned whether the change was refused, the name was not found or the setter
  // ran, so callers must read the value back to know. A refusal also saves the search.
  if (!permitted) return self;
  // Only the first match is set, even if several predicates below bear the name.
  if (GenericPredicate* p = self->getFirstPredicateOfNameString(name)) set(*p);
  return self;
}

}  // namespace

GenericPredicate* GenericPredicate::setValueOfTo(const char* name, ns::Object* value) {
  return setNamed(this, mayChangeValue(), name, [&](GenericPredicate& p) { p.setValue(value); });
}

// The C string becomes a text object because setStringValue takes one; where the conversion yields
// nothing, the empty text is set.
GenericPredicate* GenericPredicate::setStringValueOfTo(const char* name, const char* value) {
  return setNamed(this, mayChangeValue(), name,
                  [&](GenericPredicate& p) { p.setStringValue(textOf(value)); });
}

GenericPredicate* GenericPredicate::setIntValueOfTo(const char* name, std::int32_t value) {
  return setNamed(this, mayChangeValue(), name, [&](GenericPredicate& p) { p.setIntValue(value); });
}

GenericPredicate* GenericPredicate::setFloatValueOfTo(const char* name, float value) {
  return setNamed(this, mayChangeValue(), name,
                  [&](GenericPredicate& p) { p.setFloatValue(value); });
}

GenericPredicate* GenericPredicate::setDoubleValueOfTo(const char* name, double value) {
  return setNamed(this, mayChangeValue(), name,
                  [&](GenericPredicate& p) { p.setDoubleValue(value); });
}

GenericPredicate* GenericPredicate::setFractValueOfTo(const char* name, _Fract value) {
  return setNamed(this, mayChangeValue(), name,
                  [&](GenericPredicate& p) { p.setFractValue(value); });
}

GenericPredicate* GenericPredicate::setBoolValueOfTo(const char* name, bool value) {
  return setNamed(this, mayChangeValue(), name,
                  [&](GenericPredicate& p) { p.setBoolValue(value); });
}

// Values by index: the base class has none.

GenericPredicate* GenericPredicate::setValueAtTo(std::uint64_t, ns::Object*) { return this; }
// These setters accept any index and do nothing. They return the receiver, so calls can still be
// chained on a predicate that holds no values.
GenericPredicate* GenericPredicate::setStringValueAtTo(std::uint32_t, const char*) { return this; }
GenericPredicate* GenericPredicate::setIntValueAtTo(std::uint32_t, std::int32_t) { return this; }
GenericPredicate* GenericPredicate::setFloatValueAtTo(std::uint32_t, float) { return this; }
GenericPredicate* GenericPredicate::setDoubleValueAtTo(std::uint32_t, double) { return this; }
GenericPredicate* GenericPredicate::setFractValueAtTo(std::uint32_t, _Fract) { return this; }
GenericPredicate* GenericPredicate::setBoolValueAtTo(std::uint32_t, bool) { return this; }

ns::Object* GenericPredicate::getValueAt(std::uint32_t) const { return nullptr; }
ns::Object* GenericPredicate::getStringValueAt(std::uint32_t) const { return nullptr; }
// This default is what stringValue and stringValueOf pass on for a predicate without values.
std::string GenericPredicate::stringValueAt(std::uint32_t) const { return "NIL"; }
std::int32_t GenericPredicate::intValueAt(std::uint32_t) const { return 0; }
float GenericPredicate::floatValueAt(std::uint32_t) const { return 0; }
double GenericPredicate::doubleValueAt(std::uint32_t) const { return 0; }
_Fract GenericPredicate::fractValueAt(std::uint32_t) const { return {0, 0, false}; }
bool GenericPredicate::boolValueAt(std::uint32_t) const { return false; }

bool GenericPredicate::hasPredicateAt(std::uint32_t index) const {
  // Only index 0 can be occupied, by the chain value. With this class's own getValue the answer is
  // false for every index.
  return index == 0 && getValue() != nullptr;
}

// Constants and key-value description.

const char* GenericPredicate::fileTypeString() const { return "pred"; }

const char* GenericPredicate::inspectorNibFile() const { return "ValueInspector.nib"; }

ns::Array* GenericPredicate::attributeKeys() const {
  // Built on the first call and kept for the whole run. Every caller gets the same array object,
  // so it must not be modified.
  static ns::Array* keys = makeKeyList({"name", "type"});
  return keys;
}

ns::Array* GenericPredicate::toOneRelationshipKeys() const {
  static ns::Array* keys = makeKeyList({"form"});
  return keys;
}

ns::Array* GenericPredicate::toManyRelationshipKeys() const {
  static ns::Array* keys = makeKeyList({});
  return keys;
}

ns::Ref<ns::String> GenericPredicate::textAnsweredBy(const ns::Object* object,
                                                     std::string_view selector) {
  // The object's own answer comes first: setName asks for "name" and GenericForm::setType for
  // "typeName", so a predicate can be passed in place of a text. An object that responds with
  // something other than a text yields null, and the fallback is not tried.
  if (object->respondsTo(selector))
    return ns::as<ns::String>(const_cast<ns::Object*>(object)->perform(selector));
  return ValueExtensions::stringValue(object);
}

// The array is leaked on purpose to outlive its callers, so call this only to fill a static, as
// the key methods do; each further call would leak another. An empty list gives an empty array,
// not null.
ns::Array* GenericPredicate::makeKeyList(std::initializer_list<const char*> keys) {
  auto list = ns::Array::mutableArray(keys.size());
  for (const char* key : keys) list->addObject(ns::String::with(key));
  return list.leak();
}

// Form manager.

void GenericPredicate::setFormManager(ns::Object* manager) {
  // The manager is replaced on every call, while the reader below is approached on the first call
  // only.
  currentFormManager() = manager;
  static bool readerAsked = false;
  if (readerAsked) return;
  // Set before the reader is created, so that if its initialiser calls back into this method, the
  // nested call stops at the check above. It also means that a reader class not found now is not
  // looked up again.
  readerAsked = true;
  // The reader's initialiser makes the two shared forms; it keeps nothing.
  if (ns::Class* reader = ns::Class::named("ScoreFileReader")) {
    // The class is found by name at run time, so this code needs none of its declarations. The
    // instance lives only until the end of this block.
    if (ns::Ref<ns::Object> instance = reader->instantiate();
        instance && instance->respondsTo("setFormManager:"))
      instance->perform("setFormManager:", {ns::Ref<ns::Object>(manager)});
  }
}

// Null before a manager is set, and again once the manager has been destroyed.
ns::Object* GenericPredicate::formManager() { return currentFormManager().get(); }

// Copy and archive.

ns::Ref<ns::Object> GenericPredicate::copy() const {
  // Instantiating the receiver's runtime class makes a derived predicate copy as its own kind. The
  // new object is then filled by copyInto, which a derived class extends by calling the base
  // version first, as GenericForm does.
  auto made = ns::as<GenericPredicate>(classObject().instantiate());
  if (!made) ns::Exception::raise(ns::InvalidArgumentException, className() + " does not copy");
  copyInto(*made);
  return made;
}

void GenericPredicate::copyInto(GenericPredicate& copy) const {
  // The quick path costs one more share of the heading, and the first later change to either
  // predicate separates them. A self-formed predicate cannot use it: its heading holds a null
  // form, and the copy would end up with none.
  if (!myFormIsSelf_ && !name()->isMutable()) {
    copy.myHeading_ = myHeading_;  // names are immutable: the copy shares the heading
    copy.myFormIsSelf_ = false;
    return;
  }
  // Each part is set without permission checks, and setName0 duplicates a mutable name. For a form
  // that is its own form, form() is the source, so the copy refers to the source as its form.
  copy.setName0(name());
  copy.tqSetForm(form());
  copy.setTag(tag());
}

void GenericPredicate::encodeWithCoder(ns::Coder& coder) const {
  coder.encodeObject(name());
  // form() is written, not the heading's field, so a form that is its own form archives itself and
  // not null. The tag is not archived.
  coder.encodeObject(form());
}

ns::Ref<ns::Object> GenericPredicate::initWithCoder(ns::Coder& coder) {
  // Archives of the older system may hold the name as a text value.
  ns::Ref<ns::Object> name = coder.versionForClassName("GenericPredicate") >= 2
                                 ? coder.decodeObject()
                                 : StringConverter::readNSStringWithCoder(coder);
  auto text = ns::as<ns::String>(name);
  // A null name is allowed and becomes the empty text in setNameAndForm0; an object of another
  // class raises.
  if (name && !text)
    ns::Exception::raise(ns::ArchiverArchiveInconsistency, "a predicate's name is not a text");
  // The name was read in an earlier statement, which keeps the archive order of name, then form.
  // The decoded form is a temporary that lives until this call ends, by which time the heading
  // holds its own reference. A form decoded as this same object sets the self flag instead.
  setNameAndForm0(text.get(), coder.decodeObjectOf<GenericForm>().get());
  return ns::Ref<ns::Object>(this);
}

namespace {

// Ties selector names to methods, so that perform and respondsTo can reach them by name. Each
// colon stands for one argument, so "setIntValueOf:to:" takes a name and a number. The strings
// must match what callers use exactly; a misspelt one still compiles.
void bindInterface(ns::Class& c) {
  using P = GenericPredicate;
  NS_OPERATION(c, "fileTypeString", &P::fileTypeString);
  NS_OPERATION(
      c, "appendToString:withDelimiters:andIndent:", &P::appendToStringWithDelimitersAndIndent);
  NS_OPERATION(c, "appendToMathString:", &P::appendToMathString);
  NS_OPERATION(c, "appendToMathString:andTabs:", &P::appendToMathStringAndTabs);
  NS_OPERATION(c, "setName:", &P::setName);
  NS_OPERATION(c, "setNameString:", &P::setNameString);
  // textAnsweredBy looks up this name when setName is handed another predicate, so removing the
  // entry would make it use the fallback text instead.
  NS_OPERATION(c, "name", &P::name);
  NS_OPERATION(c, "nameString", &P::nameString);
  NS_OPERATION(c, "setType:", &P::setType);
  NS_OPERATION(c, "setTypeString:", &P::setTypeString);
  NS_OPERATION(c, "type", &P::type);
  // GenericForm::setType relies on this entry in the same way.
  NS_OPERATION(c, "typeName", &P::typeName);
  NS_OPERATION(c, "typeString", &P::typeString);
  NS_OPERATION(c, "canChangeTypeString:", &P::canChangeTypeString);
  NS_OPERATION(c, "changeTypeString:", &P::changeTypeString);
  NS_OPERATION(c, "setForm:", &P::setForm);
  NS_OPERATION(c, "form", &P::form);
  NS_OPERATION(c, "setParent:", &P::setParent);
  NS_OPERATION(c, "parent", &P::parent);
  NS_OPERATION(c, "count", &P::count);
  NS_OPERATION(c, "indexOfValue:", &P::indexOfValue);
  NS_OPERATION(c, "setValue:", &P::setValue);
  NS_OPERATION(c, "removeValue:", &P::removeValue);
  NS_OPERATION(c, "deleteValue:", &P::deleteValue);
  NS_OPERATION(c, "replaceValue:with:", &P::replaceValueWith);
  NS_OPERATION(c, "setStringValue:", &P::setStringValue);
  NS_OPERATION(c, "setIntValue:", &P::setIntValue);
  NS_OPERATION(c, "setFloatValue:", &P::setFloatValue);
  NS_OPERATION(c, "setDoubleValue:", &P::setDoubleValue);
  NS_OPERATION(c, "setFractValue:", &P::setFractValue);
  NS_OPERATION(c, "setBoolValue:", &P::setBoolValue);
  NS_OPERATION(c, "setValueOf:to:", &P::setValueOfTo);
  NS_OPERATION(c, "setStringValueOf:to:", &P::setStringValueOfTo);
  NS_OPERATION(c, "setIntValueOf:to:", &P::setIntValueOfTo);
  NS_OPERATION(c, "setFloatValueOf:to:", &P::setFloatValueOfTo);
  NS_OPERATION(c, "setDoubleValueOf:to:", &P::setDoubleValueOfTo);
  NS_OPERATION(c, "setFractValueOf:to:", &P::setFractValueOfTo);
  NS_OPERATION(c, "setBoolValueOf:to:", &P::setBoolValueOfTo);
  NS_OPERATION(c, "setValueAt:to:", &P::setValueAtTo);
  NS_OPERATION(c, "setStringValueAt:to:", &P::setStringValueAtTo);
  NS_OPERATION(c, "setIntValueAt:to:", &P::setIntValueAtTo);
  NS_OPERATION(c, "setFloatValueAt:to:", &P::setFloatValueAtTo);
  NS_OPERATION(c, "setDoubleValueAt:to:", &P::setDoubleValueAtTo);
  NS_OPERATION(c, "setFractValueAt:to:", &P::setFractValueAtTo);
  NS_OPERATION(c, "setBoolValueAt:to:", &P::setBoolValueAtTo);
  NS_OPERATION(c, "getValue", &P::getValue);
  NS_OPERATION(c, "getStringValue", &P::getStringValue);
  NS_OPERATION(c, "stringValue", &P::stringValue);
  NS_OPERATION(c, "intValue", &P::intValue);
  NS_OPERATION(c, "floatValue", &P::floatValue);
  NS_OPERATION(c, "doubleValue", &P::doubleValue);
  NS_OPERATION(c, "fractValue", &P::fractValue);
  NS_OPERATION(c, "boolValue", &P::boolValue);
  NS_OPERATION(c, "getValueOf:", &P::getValueOf);
  NS_OPERATION(c, "getStringValueOf:", &P::getStringValueOf);
  NS_OPERATION(c, "stringValueOf:", &P::stringValueOf);
  NS_OPERATION(c, "intValueOf:", &P::intValueOf);
  NS_OPERATION(c, "floatValueOf:", &P::floatValueOf);
  NS_OPERATION(c, "doubleValueOf:", &P::doubleValueOf);
  NS_OPERATION(c, "fractValueOf:", &P::fractValueOf);
  NS_OPERATION(c, "boolValueOf:", &P::boolValueOf);
  NS_OPERATION(c, "getValueAt:", &P::getValueAt);
  NS_OPERATION(c, "getStringValueAt:", &P::getStringValueAt);
  NS_OPERATION(c, "stringValueAt:", &P::stringValueAt);
  NS_OPERATION(c, "intValueAt:", &P::intValueAt);
  NS_OPERATION(c, "floatValueAt:", &P::floatValueAt);
  NS_OPERATION(c, "doubleValueAt:", &P::doubleValueAt);
  NS_OPERATION(c, "fractValueAt:", &P::fractValueAt);
  NS_OPERATION(c, "boolValueAt:", &P::boolValueAt);
  NS_OPERATION(c, "hasPredicate:", &P::hasPredicate);
  NS_OPERATION(c, "hasPredicate:inLevels:", &P::hasPredicateInLevels);
  NS_OPERATION(c, "hasPredicateAt:", &P::hasPredicateAt);
  // From here the searches follow one pattern for name string, name, type, form and form name: a
  // test of the predicate itself, then has, first and all, each with a variant limited in levels.
  // The last group, which takes a selector and an argument, has only first and all.
  NS_OPERATION(c, "isPredicateOfNameString:", &P::isPredicateOfNameString);
  NS_OPERATION(c, "hasPredicateOfNameString:", &P::hasPredicateOfNameString);
  NS_OPERATION(c, "hasPredicateOfNameString:inLevels:", &P::hasPredicateOfNameStringInLevels);
  NS_OPERATION(c, "getFirstPredicateOfNameString:", &P::getFirstPredicateOfNameString);
  NS_OPERATION(
      c, "getFirstPredicateOfNameString:inLevels:", &P::getFirstPredicateOfNameStringInLevels);
  NS_OPERATION(c, "getAllPredicatesOfNameString:", &P::getAllPredicatesOfNameString);
  NS_OPERATION(c,
               "getAllPredicatesOfNameString:inLevels:", &P::getAllPredicatesOfNameStringInLevels);
  NS_OPERATION(c, "isPredicateOfName:", &P::isPredicateOfName);
  NS_OPERATION(c, "hasPredicateOfName:", &P::hasPredicateOfName);
  NS_OPERATION(c, "hasPredicateOfName:inLevels:", &P::hasPredicateOfNameInLevels);
  NS_OPERATION(c, "getFirstPredicateOfName:", &P::getFirstPredicateOfName);
  NS_OPERATION(c, "getFirstPredicateOfName:inLevels:", &P::getFirstPredicateOfNameInLevels);
  NS_OPERATION(c, "getAllPredicatesOfName:", &P::getAllPredicatesOfName);
  NS_OPERATION(c, "getAllPredicatesOfName:inLevels:", &P::getAllPredicatesOfNameInLevels);
  NS_OPERATION(c, "isPredicateOfType:", &P::isPredicateOfType);
  NS_OPERATION(c, "hasPredicateOfType:", &P::hasPredicateOfType);
  NS_OPERATION(c, "hasPredicateOfType:inLevels:", &P::hasPredicateOfTypeInLevels);
  NS_OPERATION(c, "getFirstPredicateOfType:", &P::getFirstPredicateOfType);
  NS_OPERATION(c, "getFirstPredicateOfType:inLevels:", &P::getFirstPredicateOfTypeInLevels);
  NS_OPERATION(c, "getAllPredicatesOfType:", &P::getAllPredicatesOfType);
  NS_OPERATION(c, "getAllPredicatesOfType:inLevels:", &P::getAllPredicatesOfTypeInLevels);
  NS_OPERATION(c, "isPredicateOfForm:", &P::isPredicateOfForm);
  NS_OPERATION(c, "hasPredicateOfForm:", &P::hasPredicateOfForm);
  NS_OPERATION(c, "hasPredicateOfForm:inLevels:", &P::hasPredicateOfFormInLevels);
  NS_OPERATION(c, "getFirstPredicateOfForm:", &P::getFirstPredicateOfForm);
  NS_OPERATION(c, "getFirstPredicateOfForm:inLevels:", &P::getFirstPredicateOfFormInLevels);
  NS_OPERATION(c, "getAllPredicatesOfForm:", &P::getAllPredicatesOfForm);
  NS_OPERATION(c, "getAllPredicatesOfForm:inLevels:", &P::getAllPredicatesOfFormInLevels);
  NS_OPERATION(c, "isPredicateOfFormName:", &P::isPredicateOfFormName);
  NS_OPERATION(c, "hasPredicateOfFormName:", &P::hasPredicateOfFormName);
  NS_OPERATION(c, "hasPredicateOfFormName:inLevels:", &P::hasPredicateOfFormNameInLevels);
  NS_OPERATION(c, "getFirstPredicateOfFormName:", &P::getFirstPredicateOfFormName);
  NS_OPERATION(c, "getFirstPredicateOfFormName:inLevels:", &P::getFirstPredicateOfFormNameInLevels);
  NS_OPERATION(c, "getAllPredicatesOfFormName:", &P::getAllPredicatesOfFormName);
  NS_OPERATION(c, "getAllPredicatesOfFormName:inLevels:", &P::getAllPredicatesOfFormNameInLevels);
  NS_OPERATION(c, "getFirstPredicateOf:with:", &P::getFirstPredicateOfWith);
  NS_OPERATION(c, "getFirstPredicateOf:with:inLevels:", &P::getFirstPredicateOfWithInLevels);
  NS_OPERATION(c, "getAllPredicatesOf:with:", &P::getAllPredicatesOfWith);
  NS_OPERATION(c, "getAllPredicatesOf:with:inLevels:", &P::getAllPredicatesOfWithInLevels);
  // Outside the interface.
  NS_OPERATION(c, "tag", &P::tag);
  NS_OPERATION(c, "setTag:", &P::setTag);
  // This entry and the next let callers by name set the name and form without the permission and
  // first-form checks of setName and setForm.
  NS_OPERATION(c, "setName0:", &P::setName0);
  NS_OPERATION(c, "tqSetForm:", &P::tqSetForm);
  NS_OPERATION(c, "stringValueOfPredicateWithName:", &P::stringValueOfPredicateWithName);
  NS_OPERATION(c, "performTestSelector:withObject:", &P::performTestSelectorWithObject);
  NS_OPERATION(c, "inspectorNibFile", &P::inspectorNibFile);
  NS_OPERATION(c, "attributeKeys", &P::attributeKeys);
  NS_OPERATION(c, "toOneRelationshipKeys", &P::toOneRelationshipKeys);
  NS_OPERATION(c, "toManyRelationshipKeys", &P::toManyRelationshipKeys);
  // Bound on the class, since the manager is shared by all predicates and no instance is involved.
  NS_CLASS_OPERATION(c, "setFormManager:", &P::setFormManager);
}

}  // namespace
