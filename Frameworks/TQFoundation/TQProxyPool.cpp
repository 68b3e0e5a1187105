#include "Frameworks/TQFoundation/TQProxyPool.h"

#include "Frameworks/TQFoundation/TQKeyValueWrapper.h"
#include "Platform/Foundation/Value.h"

NS_REGISTER_CLASS(TQProxyPool, ns::Object, 0)

namespace {
ns::Ref<ns::Value> pointerKey(const void* address) { return ns::Value::of("^v", address); }
}  // namespace

TQProxyPool::TQProxyPool() : pointerDictionary(ns::Dictionary::mutableDictionary()) {}

TQKeyValueWrapper* TQProxyPool::objectForPointer(const void* address) {
  lastObjectForPointer_ =
      ns::as<TQKeyValueWrapper>(pointerDictionary->objectForKey(pointerKey(address).get()));
  return lastObjectForPointer_.get();
}

TQKeyValueWrapper* TQProxyPool::lastObjectForPointer() const { return lastObjectForPointer_.get(); }

void TQProxyPool::setObjectForPointer(TQKeyValueWrapper* wrapper, const void* address) {
  ns::Ref<ns::Value> key = pointerKey(address);
  if (wrapper)
    pointerDictionary->setObjectForKey(wrapper, key.get());
  else
    pointerDictionary->removeObjectForKey(key.get());
}

ns::Ref<ns::String> TQProxyPool::delegateKeyPathForWrapperKey(ns::String* key) const {
  return ns::Ref<ns::String>(key);
}

ns::Ref<ns::String> TQProxyPool::wrapperKeyForDelegateKey(ns::String* key) const {
  return ns::Ref<ns::String>(key);
}

ns::Ref<ns::Array> TQProxyPool::wrapperKeysForDelegateKeys(ns::Array* keys) const {
  if (!keys || wrapperKeyForDelegateKeyIsTrivial()) return ns::Ref<ns::Array>(keys);
  auto mapped = ns::Array::mutableArray(keys->count());
  for (const auto& k : keys->items())
    if (auto* text = ns::as<ns::String>(k.get())) mapped->addObject(wrapperKeyForDelegateKey(text));
  return mapped;
}
