#include "Frameworks/TQFoundation/TQDictionaryKeyValueWrapper.h"

#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Exception.h"

NS_REGISTER_CLASS_WITH(TQDictionaryKeyValueWrapper, TQKeyValueWrapper, 0, [](ns::Class& c) {
  using W = TQDictionaryKeyValueWrapper;
  NS_OPERATION(c, "attributeKeys", &W::attributeKeys);
  NS_OPERATION(c, "toOneRelationshipKeys", &W::toOneRelationshipKeys);
  NS_OPERATION(c, "toManyRelationshipKeys", &W::toManyRelationshipKeys);
})

namespace {
std::string addressNumber(const void* p) {
  return ns::format("%ld", static_cast<long>(reinterpret_cast<std::intptr_t>(p)));
}
}  // namespace

TQKeyValueWrapper* TQDictionaryKeyValueWrapper::initWithObjectProxyPool(ns::Object* object,
                                                                        TQProxyPool* pool) {
  if (!ns::as<ns::Dictionary>(object))
    ns::Exception::raise(ns::InternalInconsistencyException,
                         "Object " + addressNumber(object) + " of class " +
                             (object ? object->className() : std::string("nil")) +
                             " not of expected type NSDictionary.");
  return TQKeyValueWrapper::initWithObjectProxyPool(object, pool);
}

ns::Ref<ns::Object> TQDictionaryKeyValueWrapper::delegateValueForKey(ns::Object& object,
                                                                     ns::String& key) const {
  auto* d = ns::as<ns::Dictionary>(&object);
  return ns::Ref<ns::Object>(d ? d->objectForKey(&key) : nullptr);
}

void TQDictionaryKeyValueWrapper::newKeys() {
  attributeKeys_ = ns::Array::mutableArray();
  toOneRelationshipKeys_ = ns::Array::mutableArray();
  toManyRelationshipKeys_ = ns::Array::mutableArray();
}

ns::Ref<ns::Array> TQDictionaryKeyValueWrapper::wrapperKeys() const {
  // A wrapper not yet given a dictionary has no keys.
  auto* dictionary = ns::as<ns::Dictionary>(delegate());
  if (!dictionary) return ns::Array::with({});
  ns::Ref<ns::Array> keys = dictionary->allKeys();
  TQProxyPool* pool = proxyPool();
  return pool ? pool->wrapperKeysForDelegateKeys(keys.get()) : keys;
}

void TQDictionaryKeyValueWrapper::scanKeys() {
  newKeys();
  const ns::Ref<ns::Array> keys = wrapperKeys();
  for (const auto& k : keys->items()) {
    auto* key = ns::as<ns::String>(k.get());
    ns::Ref<ns::Object> value = key ? delegateValueForWrapperKey(key) : nullptr;
    if (ns::as<ns::String>(value.get()))
      attributeKeys_->addObject(key);
    else if (ns::as<ns::Dictionary>(value.get()))
      toOneRelationshipKeys_->addObject(key);
    else if (ns::as<ns::Array>(value.get()))
      toManyRelationshipKeys_->addObject(key);
    else
      ns::Exception::raise(ns::InternalInconsistencyException,
                           "Key " + k->description() + " of Object " + addressNumber(delegate()) +
                               " of class " + delegate()->className() + " not of expected type.");
  }
}

void TQDictionaryKeyValueWrapper::scanOnce() {
  if (!attributeKeys_) scanKeys();
}

ns::Array* TQDictionaryKeyValueWrapper::attributeKeys() {
  scanOnce();
  return attributeKeys_.get();
}

ns::Array* TQDictionaryKeyValueWrapper::toOneRelationshipKeys() {
  scanOnce();
  return toOneRelationshipKeys_.get();
}

ns::Array* TQDictionaryKeyValueWrapper::toManyRelationshipKeys() {
  scanOnce();
  return toManyRelationshipKeys_.get();
}
