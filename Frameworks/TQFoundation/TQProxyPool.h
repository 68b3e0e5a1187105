#pragma once
// The wrappers made for one object graph, one per wrapped object, found by
// the wrapped object's address; the pool owns them. It also maps the keys a
// wrapper is asked for to the key paths of the wrapped objects: trivially
// here, differently in subclasses that override the last four operations.

#include "Platform/Foundation/Array.h"
#include "Platform/Foundation/Dictionary.h"
#include "Platform/Foundation/String.h"

class TQKeyValueWrapper;

class TQProxyPool : public ns::Object {
  NS_CLASS(TQProxyPool)
 public:
  TQProxyPool();

  // The wrapper made for the object at the address, or null; remembered.
  TQKeyValueWrapper* objectForPointer(const void* address);
  TQKeyValueWrapper* lastObjectForPointer() const;
  void setObjectForPointer(TQKeyValueWrapper* wrapper, const void* address);

  virtual ns::Ref<ns::String> delegateKeyPathForWrapperKey(ns::String* key) const;
  virtual bool wrapperKeyForDelegateKeyIsTrivial() const { return true; }
  virtual ns::Ref<ns::String> wrapperKeyForDelegateKey(ns::String* key) const;
  ns::Ref<ns::Array> wrapperKeysForDelegateKeys(ns::Array* keys) const;

 private:
  ns::Ref<ns::Dictionary> pointerDictionary;
  ns::Weak<TQKeyValueWrapper> lastObjectForPointer_;
};
