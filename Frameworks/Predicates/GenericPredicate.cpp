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

void bindInterface(ns::Class& c);

ns::Ref<ns::String> textOf(const char* text) {
  ns::Ref<ns::String> t = ns::String::tqStringWithCString(text);
  return t ? t : ns::Ref<ns::String>(ns::String::empty());
}

ns::Ref<ns::String> copiedText(const ns::String& text) { return ns::as<ns::String>(text.copy()); }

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

GenericPredicate::GenericPredicate() : myName_(ns::String::with("Predicate Name")) {}

GenericPredicate::~GenericPredicate() = default;

// Naming.

GenericPredicate* GenericPredicate::setName(const ns::Object* name) {
  if (!name || !mayChangeName()) return this;
  ns::Ref<ns::String> newName = textAnsweredBy(name, "name");
  if (newName && !newName->isEqual(myName_.get())) myName_ = copiedText(*newName);
  return this;
}

GenericPredicate* GenericPredicate::setNameString(const char* name) {
  if (mayChangeName()) myName_ = textOf(name);
  return this;
}

void GenericPredicate::setName0(const ns::String* name) {
  myName_ = name ? copiedText(*name) : ns::Ref<ns::String>(ns::String::empty());
}

// Typing.

ns::String* GenericPredicate::typeName() const {
  GenericForm* f = form();
  return f ? f->type() : nullptr;
}

ns::String* GenericPredicate::type() const { return GenericPredicate::typeName(); }

const char* GenericPredicate::typeString() const {
  ns::String* t = type();
  return t ? t->UTF8String() : nullptr;
}

void GenericPredicate::setType(const ns::Object*) {}

GenericPredicate* GenericPredicate::setTypeString(const char*) { return this; }

bool GenericPredicate::canChangeTypeString(const char* type) const {
  GenericForm* f = form();
  return f && f->canChangeTypeString(type);
}

GenericPredicate* GenericPredicate::changeTypeString(const char*) { return this; }

// Form and parent.

GenericPredicate* GenericPredicate::setForm(ns::Object* form) {
  auto* f = ns::as<GenericForm>(form);
  if (f && !this->form()) tqSetForm(f);
  return this;
}

void GenericPredicate::tqSetForm(GenericForm* form) {
  // A form that is its own form holds no share of itself.
  myFormIsSelf_ = form == this;
  myForm_ = myFormIsSelf_ ? nullptr : form;
}

GenericForm* GenericPredicate::form() const {
  return myFormIsSelf_ ? static_cast<GenericForm*>(const_cast<GenericPredicate*>(this))
                       : myForm_.get();
}

GenericPredicate* GenericPredicate::setParent(GenericPredicate*) { return this; }

GenericPredicate* GenericPredicate::parent() const { return nullptr; }

bool GenericPredicate::mayChangeName() const {
  GenericForm* f = form();
  return f && f->allowsToChangeName();
}

bool GenericPredicate::mayChangeValue() const {
  GenericForm* f = form();
  return f && f->allowsToChangeValue();
}

// Collection: the value chain runs through getValue, empty in this class.

std::uint64_t GenericPredicate::count() const { return 0; }

std::uint64_t GenericPredicate::indexOfValue(const ns::Object*) const { return ns::NotFound; }

void GenericPredicate::setValue(ns::Object*) {}

GenericPredicate* GenericPredicate::chainHolderOf(const ns::Object* value) const {
  std::unordered_set<const GenericPredicate*> seen;  // a chain that loops ends the walk
  for (auto* element = const_cast<GenericPredicate*>(this); element && seen.insert(element).second;
       element = ns::as<GenericPredicate>(element->getValue())) {
    if (element->getValue() == value) return element;
  }
  return nullptr;
}

ns::Ref<ns::Object> GenericPredicate::removeValue(ns::Object* value) {
  GenericPredicate* holder = value ? chainHolderOf(value) : nullptr;
  if (!holder) return nullptr;
  ns::Ref<ns::Object> kept(value);
  holder->setValue(nullptr);
  if (auto* p = ns::as<GenericPredicate>(value)) p->setParent(nullptr);
  return kept;
}

GenericPredicate* GenericPredicate::deleteValue(ns::Object* value) {
  return removeValue(value) ? this : nullptr;
}

ns::Ref<ns::Object> GenericPredicate::replaceValueWith(ns::Object* oldValue, ns::Object* newValue) {
  GenericPredicate* holder = oldValue ? chainHolderOf(oldValue) : nullptr;
  if (!holder) return nullptr;
  ns::Ref<ns::Object> kept(oldValue);
  auto* oldPredicate = ns::as<GenericPredicate>(oldValue);
  if (auto* newPredicate = ns::as<GenericPredicate>(newValue))
    newPredicate->setValue(oldPredicate ? oldPredicate->getValue() : nullptr);
  holder->setValue(newValue);
  if (oldPredicate) oldPredicate->setValue(nullptr);
  return kept;
}

// Own value: index 0.

void GenericPredicate::setStringValue(const ns::String* value) {
  setStringValueAtTo(0, value ? value->UTF8String() : nullptr);
}
void GenericPredicate::setIntValue(std::int32_t value) { setIntValueAtTo(0, value); }
void GenericPredicate::setFloatValue(float value) { setFloatValueAtTo(0, value); }
void GenericPredicate::setDoubleValue(double value) { setDoubleValueAtTo(0, value); }
void GenericPredicate::setFractValue(_Fract value) { setFractValueAtTo(0, value); }
void GenericPredicate::setBoolValue(bool value) { setBoolValueAtTo(0, value); }

ns::Object* GenericPredicate::getValue() const { return nullptr; }
ns::Object* GenericPredicate::getStringValue() const { return getStringValueAt(0); }
ns::Ref<ns::String> GenericPredicate::stringValue() const {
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

GenericPredicate* GenericPredicate::getValueOf(const char* name) const { return childNamed(name); }

ns::Object* GenericPredicate::getStringValueOf(const char* name) const {
  GenericPredicate* p = childNamed(name);
  return p ? p->getStringValue() : nullptr;
}

std::string GenericPredicate::stringValueOf(const char* name) const {
  GenericPredicate* p = childNamed(name);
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
  return p ? p->stringValue() : nullptr;
}

namespace {

// Runs a setter on the named predicate below when the receiver's form
// permits value changes; the predicate's own form decides in turn.
template <class Set>
GenericPredicate* setNamed(GenericPredicate* self, bool permitted, const char* name, Set set) {
  if (!permitted) return self;
  if (GenericPredicate* p = self->getFirstPredicateOfNameString(name)) set(*p);
  return self;
}

}  // namespace

GenericPredicate* GenericPredicate::setValueOfTo(const char* name, ns::Object* value) {
  return setNamed(this, mayChangeValue(), name, [&](GenericPredicate& p) { p.setValue(value); });
}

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
GenericPredicate* GenericPredicate::setStringValueAtTo(std::uint32_t, const char*) { return this; }
GenericPredicate* GenericPredicate::setIntValueAtTo(std::uint32_t, std::int32_t) { return this; }
GenericPredicate* GenericPredicate::setFloatValueAtTo(std::uint32_t, float) { return this; }
GenericPredicate* GenericPredicate::setDoubleValueAtTo(std::uint32_t, double) { return this; }
GenericPredicate* GenericPredicate::setFractValueAtTo(std::uint32_t, _Fract) { return this; }
GenericPredicate* GenericPredicate::setBoolValueAtTo(std::uint32_t, bool) { return this; }

ns::Object* GenericPredicate::getValueAt(std::uint32_t) const { return nullptr; }
ns::Object* GenericPredicate::getStringValueAt(std::uint32_t) const { return nullptr; }
std::string GenericPredicate::stringValueAt(std::uint32_t) const { return "NIL"; }
std::int32_t GenericPredicate::intValueAt(std::uint32_t) const { return 0; }
float GenericPredicate::floatValueAt(std::uint32_t) const { return 0; }
double GenericPredicate::doubleValueAt(std::uint32_t) const { return 0; }
_Fract GenericPredicate::fractValueAt(std::uint32_t) const { return {0, 0, false}; }
bool GenericPredicate::boolValueAt(std::uint32_t) const { return false; }

bool GenericPredicate::hasPredicateAt(std::uint32_t index) const {
  return index == 0 && getValue() != nullptr;
}

// Constants and key-value description.

const char* GenericPredicate::fileTypeString() const { return "pred"; }

const char* GenericPredicate::inspectorNibFile() const { return "ValueInspector.nib"; }

ns::Array* GenericPredicate::attributeKeys() const {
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
  if (object->respondsTo(selector))
    return ns::as<ns::String>(const_cast<ns::Object*>(object)->perform(selector));
  return ValueExtensions::stringValue(object);
}

ns::Array* GenericPredicate::makeKeyList(std::initializer_list<const char*> keys) {
  auto list = ns::Array::mutableArray(keys.size());
  for (const char* key : keys) list->addObject(ns::String::with(key));
  return list.leak();
}

// Form manager.

void GenericPredicate::setFormManager(ns::Object* manager) {
  currentFormManager() = manager;
  static bool readerAsked = false;
  if (readerAsked) return;
  readerAsked = true;
  // The reader's initialiser makes the two shared forms; it keeps nothing.
  if (ns::Class* reader = ns::Class::named("ScoreFileReader")) {
    if (ns::Ref<ns::Object> instance = reader->instantiate();
        instance && instance->respondsTo("setFormManager:"))
      instance->perform("setFormManager:", {ns::Ref<ns::Object>(manager)});
  }
}

ns::Object* GenericPredicate::formManager() { return currentFormManager().get(); }

// Copy and archive.

ns::Ref<ns::Object> GenericPredicate::copy() const {
  auto made = ns::as<GenericPredicate>(classObject().instantiate());
  if (!made) ns::Exception::raise(ns::InvalidArgumentException, className() + " does not copy");
  copyInto(*made);
  return made;
}

void GenericPredicate::copyInto(GenericPredicate& copy) const {
  copy.myName_ = copiedText(*myName_);
  copy.tqSetForm(form());
  copy.myTag_ = myTag_;
}

void GenericPredicate::encodeWithCoder(ns::Coder& coder) const {
  coder.encodeObject(myName_.get());
  coder.encodeObject(form());
}

ns::Ref<ns::Object> GenericPredicate::initWithCoder(ns::Coder& coder) {
  // Archives of the older system may hold the name as a text value.
  ns::Ref<ns::Object> name = coder.versionForClassName("GenericPredicate") >= 2
                                 ? coder.decodeObject()
                                 : StringConverter::readNSStringWithCoder(coder);
  auto text = ns::as<ns::String>(name);
  if (name && !text)
    ns::Exception::raise(ns::ArchiverArchiveInconsistency, "a predicate's name is not a text");
  setName0(text.get());
  tqSetForm(coder.decodeObjectOf<GenericForm>().get());
  myTag_ = 0;
  return ns::Ref<ns::Object>(this);
}

namespace {

void bindInterface(ns::Class& c) {
  using P = GenericPredicate;
  ns::bindOperation(c, "fileTypeString", &P::fileTypeString);
  ns::bindOperation(
      c, "appendToString:withDelimiters:andIndent:", &P::appendToStringWithDelimitersAndIndent);
  ns::bindOperation(c, "appendToMathString:", &P::appendToMathString);
  ns::bindOperation(c, "appendToMathString:andTabs:", &P::appendToMathStringAndTabs);
  ns::bindOperation(c, "setName:", &P::setName);
  ns::bindOperation(c, "setNameString:", &P::setNameString);
  ns::bindOperation(c, "name", &P::name);
  ns::bindOperation(c, "nameString", &P::nameString);
  ns::bindOperation(c, "setType:", &P::setType);
  ns::bindOperation(c, "setTypeString:", &P::setTypeString);
  ns::bindOperation(c, "type", &P::type);
  ns::bindOperation(c, "typeName", &P::typeName);
  ns::bindOperation(c, "typeString", &P::typeString);
  ns::bindOperation(c, "canChangeTypeString:", &P::canChangeTypeString);
  ns::bindOperation(c, "changeTypeString:", &P::changeTypeString);
  ns::bindOperation(c, "setForm:", &P::setForm);
  ns::bindOperation(c, "form", &P::form);
  ns::bindOperation(c, "setParent:", &P::setParent);
  ns::bindOperation(c, "parent", &P::parent);
  ns::bindOperation(c, "count", &P::count);
  ns::bindOperation(c, "indexOfValue:", &P::indexOfValue);
  ns::bindOperation(c, "setValue:", &P::setValue);
  ns::bindOperation(c, "removeValue:", &P::removeValue);
  ns::bindOperation(c, "deleteValue:", &P::deleteValue);
  ns::bindOperation(c, "replaceValue:with:", &P::replaceValueWith);
  ns::bindOperation(c, "setStringValue:", &P::setStringValue);
  ns::bindOperation(c, "setIntValue:", &P::setIntValue);
  ns::bindOperation(c, "setFloatValue:", &P::setFloatValue);
  ns::bindOperation(c, "setDoubleValue:", &P::setDoubleValue);
  ns::bindOperation(c, "setFractValue:", &P::setFractValue);
  ns::bindOperation(c, "setBoolValue:", &P::setBoolValue);
  ns::bindOperation(c, "setValueOf:to:", &P::setValueOfTo);
  ns::bindOperation(c, "setStringValueOf:to:", &P::setStringValueOfTo);
  ns::bindOperation(c, "setIntValueOf:to:", &P::setIntValueOfTo);
  ns::bindOperation(c, "setFloatValueOf:to:", &P::setFloatValueOfTo);
  ns::bindOperation(c, "setDoubleValueOf:to:", &P::setDoubleValueOfTo);
  ns::bindOperation(c, "setFractValueOf:to:", &P::setFractValueOfTo);
  ns::bindOperation(c, "setBoolValueOf:to:", &P::setBoolValueOfTo);
  ns::bindOperation(c, "setValueAt:to:", &P::setValueAtTo);
  ns::bindOperation(c, "setStringValueAt:to:", &P::setStringValueAtTo);
  ns::bindOperation(c, "setIntValueAt:to:", &P::setIntValueAtTo);
  ns::bindOperation(c, "setFloatValueAt:to:", &P::setFloatValueAtTo);
  ns::bindOperation(c, "setDoubleValueAt:to:", &P::setDoubleValueAtTo);
  ns::bindOperation(c, "setFractValueAt:to:", &P::setFractValueAtTo);
  ns::bindOperation(c, "setBoolValueAt:to:", &P::setBoolValueAtTo);
  ns::bindOperation(c, "getValue", &P::getValue);
  ns::bindOperation(c, "getStringValue", &P::getStringValue);
  ns::bindOperation(c, "stringValue", &P::stringValue);
  ns::bindOperation(c, "intValue", &P::intValue);
  ns::bindOperation(c, "floatValue", &P::floatValue);
  ns::bindOperation(c, "doubleValue", &P::doubleValue);
  ns::bindOperation(c, "fractValue", &P::fractValue);
  ns::bindOperation(c, "boolValue", &P::boolValue);
  ns::bindOperation(c, "getValueOf:", &P::getValueOf);
  ns::bindOperation(c, "getStringValueOf:", &P::getStringValueOf);
  ns::bindOperation(c, "stringValueOf:", &P::stringValueOf);
  ns::bindOperation(c, "intValueOf:", &P::intValueOf);
  ns::bindOperation(c, "floatValueOf:", &P::floatValueOf);
  ns::bindOperation(c, "doubleValueOf:", &P::doubleValueOf);
  ns::bindOperation(c, "fractValueOf:", &P::fractValueOf);
  ns::bindOperation(c, "boolValueOf:", &P::boolValueOf);
  ns::bindOperation(c, "getValueAt:", &P::getValueAt);
  ns::bindOperation(c, "getStringValueAt:", &P::getStringValueAt);
  ns::bindOperation(c, "stringValueAt:", &P::stringValueAt);
  ns::bindOperation(c, "intValueAt:", &P::intValueAt);
  ns::bindOperation(c, "floatValueAt:", &P::floatValueAt);
  ns::bindOperation(c, "doubleValueAt:", &P::doubleValueAt);
  ns::bindOperation(c, "fractValueAt:", &P::fractValueAt);
  ns::bindOperation(c, "boolValueAt:", &P::boolValueAt);
  ns::bindOperation(c, "hasPredicate:", &P::hasPredicate);
  ns::bindOperation(c, "hasPredicate:inLevels:", &P::hasPredicateInLevels);
  ns::bindOperation(c, "hasPredicateAt:", &P::hasPredicateAt);
  ns::bindOperation(c, "isPredicateOfNameString:", &P::isPredicateOfNameString);
  ns::bindOperation(c, "hasPredicateOfNameString:", &P::hasPredicateOfNameString);
  ns::bindOperation(c, "hasPredicateOfNameString:inLevels:", &P::hasPredicateOfNameStringInLevels);
  ns::bindOperation(c, "getFirstPredicateOfNameString:", &P::getFirstPredicateOfNameString);
  ns::bindOperation(
      c, "getFirstPredicateOfNameString:inLevels:", &P::getFirstPredicateOfNameStringInLevels);
  ns::bindOperation(c, "getAllPredicatesOfNameString:", &P::getAllPredicatesOfNameString);
  ns::bindOperation(
      c, "getAllPredicatesOfNameString:inLevels:", &P::getAllPredicatesOfNameStringInLevels);
  ns::bindOperation(c, "isPredicateOfName:", &P::isPredicateOfName);
  ns::bindOperation(c, "hasPredicateOfName:", &P::hasPredicateOfName);
  ns::bindOperation(c, "hasPredicateOfName:inLevels:", &P::hasPredicateOfNameInLevels);
  ns::bindOperation(c, "getFirstPredicateOfName:", &P::getFirstPredicateOfName);
  ns::bindOperation(c, "getFirstPredicateOfName:inLevels:", &P::getFirstPredicateOfNameInLevels);
  ns::bindOperation(c, "getAllPredicatesOfName:", &P::getAllPredicatesOfName);
  ns::bindOperation(c, "getAllPredicatesOfName:inLevels:", &P::getAllPredicatesOfNameInLevels);
  ns::bindOperation(c, "isPredicateOfType:", &P::isPredicateOfType);
  ns::bindOperation(c, "hasPredicateOfType:", &P::hasPredicateOfType);
  ns::bindOperation(c, "hasPredicateOfType:inLevels:", &P::hasPredicateOfTypeInLevels);
  ns::bindOperation(c, "getFirstPredicateOfType:", &P::getFirstPredicateOfType);
  ns::bindOperation(c, "getFirstPredicateOfType:inLevels:", &P::getFirstPredicateOfTypeInLevels);
  ns::bindOperation(c, "getAllPredicatesOfType:", &P::getAllPredicatesOfType);
  ns::bindOperation(c, "getAllPredicatesOfType:inLevels:", &P::getAllPredicatesOfTypeInLevels);
  ns::bindOperation(c, "isPredicateOfForm:", &P::isPredicateOfForm);
  ns::bindOperation(c, "hasPredicateOfForm:", &P::hasPredicateOfForm);
  ns::bindOperation(c, "hasPredicateOfForm:inLevels:", &P::hasPredicateOfFormInLevels);
  ns::bindOperation(c, "getFirstPredicateOfForm:", &P::getFirstPredicateOfForm);
  ns::bindOperation(c, "getFirstPredicateOfForm:inLevels:", &P::getFirstPredicateOfFormInLevels);
  ns::bindOperation(c, "getAllPredicatesOfForm:", &P::getAllPredicatesOfForm);
  ns::bindOperation(c, "getAllPredicatesOfForm:inLevels:", &P::getAllPredicatesOfFormInLevels);
  ns::bindOperation(c, "isPredicateOfFormName:", &P::isPredicateOfFormName);
  ns::bindOperation(c, "hasPredicateOfFormName:", &P::hasPredicateOfFormName);
  ns::bindOperation(c, "hasPredicateOfFormName:inLevels:", &P::hasPredicateOfFormNameInLevels);
  ns::bindOperation(c, "getFirstPredicateOfFormName:", &P::getFirstPredicateOfFormName);
  ns::bindOperation(
      c, "getFirstPredicateOfFormName:inLevels:", &P::getFirstPredicateOfFormNameInLevels);
  ns::bindOperation(c, "getAllPredicatesOfFormName:", &P::getAllPredicatesOfFormName);
  ns::bindOperation(c,
                    "getAllPredicatesOfFormName:inLevels:", &P::getAllPredicatesOfFormNameInLevels);
  ns::bindOperation(c, "getFirstPredicateOf:with:", &P::getFirstPredicateOfWith);
  ns::bindOperation(c, "getFirstPredicateOf:with:inLevels:", &P::getFirstPredicateOfWithInLevels);
  ns::bindOperation(c, "getAllPredicatesOf:with:", &P::getAllPredicatesOfWith);
  ns::bindOperation(c, "getAllPredicatesOf:with:inLevels:", &P::getAllPredicatesOfWithInLevels);
  // Outside the interface.
  ns::bindOperation(c, "tag", &P::tag);
  ns::bindOperation(c, "setTag:", &P::setTag);
  ns::bindOperation(c, "setName0:", &P::setName0);
  ns::bindOperation(c, "tqSetForm:", &P::tqSetForm);
  ns::bindOperation(c, "stringValueOfPredicateWithName:", &P::stringValueOfPredicateWithName);
  ns::bindOperation(c, "performTestSelector:withObject:", &P::performTestSelectorWithObject);
  ns::bindOperation(c, "inspectorNibFile", &P::inspectorNibFile);
  ns::bindOperation(c, "attributeKeys", &P::attributeKeys);
  ns::bindOperation(c, "toOneRelationshipKeys", &P::toOneRelationshipKeys);
  ns::bindOperation(c, "toManyRelationshipKeys", &P::toManyRelationshipKeys);
  ns::bindClassOperation(c, "setFormManager:", &P::setFormManager);
}

}  // namespace
