#include "Frameworks/TQFoundation/TQAddressDictionary.h"

NS_REGISTER_CLASS(TQAddressDictionary, ns::Object, 0)

TQAddressDictionary::TQAddressDictionary()
    : addresses(ns::Dictionary::mutableDictionary()), names(ns::make<UniqueNessDictionary>()) {}

ns::Ref<ns::Number> TQAddressDictionary::keyFor(const void* address) {
  return ns::Number::withLongLong(
      static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(address)));
}

TQAddressDictionaryValue* TQAddressDictionary::objectForKey(const ns::Number* key) const {
  return ns::as<TQAddressDictionaryValue>(addresses->objectForKey(key));
}

void TQAddressDictionary::getKeyAndValueForAddress(ns::Ref<ns::Number>* key,
                                                   TQAddressDictionaryValue** value,
                                                   const void* address) const {
  ns::Ref<ns::Number> k = keyFor(address);
  if (value) *value = objectForKey(k.get());
  if (key) *key = std::move(k);
}

bool TQAddressDictionary::containsAddress(const void* address) const {
  return objectForKey(keyFor(address).get()) != nullptr;
}

const TQAddressDictionary::Info& TQAddressDictionary::setInfoForAddress(const void* address) {
  TQAddressDictionaryValue* value = nullptr;
  getKeyAndValueForAddress(&info_.key, &value, address);
  info_.val = value;
  info_.name = value ? value->getName() : nullptr;
  info_.unique = info_.name && names->isUnique(info_.name.get());
  return info_;
}

void TQAddressDictionary::insertAddressWithName(const void* address, const ns::String* name) {
  ns::Ref<ns::Number> key = keyFor(address);
  if (objectForKey(key.get())) return;
  addresses->setObjectForKey(
      TQAddressDictionaryValue::addressDictionaryValueWithNumberAndName(counter++, name).get(),
      key.get());
  names->insertKey(name);
}

ns::Ref<ns::String> TQAddressDictionary::getNumberStringForAddress(const void* address) const {
  TQAddressDictionaryValue* v = objectForKey(keyFor(address).get());
  return v ? v->getNumberString() : nullptr;
}

ns::String* TQAddressDictionary::getNameForAddress(const void* address) const {
  TQAddressDictionaryValue* v = objectForKey(keyFor(address).get());
  return v ? v->getName() : nullptr;
}

ns::Ref<ns::String> TQAddressDictionary::getUniqueNameForAddress(const void* address) const {
  TQAddressDictionaryValue* v = objectForKey(keyFor(address).get());
  if (!v) return nullptr;
  if (v->getName() && names->isUnique(v->getName())) return ns::Ref<ns::String>(v->getName());
  return v->getNumberString();
}
