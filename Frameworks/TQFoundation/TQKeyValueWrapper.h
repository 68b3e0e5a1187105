#pragma once
// Presents an object graph through wrappers that answer key-value queries:
// one wrapper per wrapped object, registered in its pool under the wrapped
// object's address. A related object is answered as its pool's wrapper when
// it has one, a text as itself, an array as an array of new wrappers, and
// anything else as a new wrapper of the receiver's class.

#include "Frameworks/TQFoundation/TQProxyPool.h"
#include "Platform/Foundation/String.h"

class TQKeyValueWrapper : public ns::Object {
  NS_CLASS(TQKeyValueWrapper)
 public:
  // Retains the object, remembers the pool and registers itself in it.
  virtual TQKeyValueWrapper* initWithObjectProxyPool(ns::Object* object, TQProxyPool* pool);

  ns::Object* delegate() const { return delegate_.get(); }
  TQProxyPool* proxyPool() const { return proxyPool_.get(); }

  // The object's value for one key (its key-value coding).
  virtual ns::Ref<ns::Object> delegateValueForKey(ns::Object& object, ns::String& key) const;
  // The value at the key path the pool maps the key to; a path stops at the
  // first component that has no value.
  ns::Ref<ns::Object> delegateValueForWrapperKey(ns::String* key) const;
  ns::Ref<ns::Object> valueForKey(ns::String* key) const;
  ns::Ref<ns::Array> arrayProxyForArray(const ns::Array& array) const;

 protected:
  ns::Ref<TQKeyValueWrapper> newWrapper(ns::Object* object) const;

 private:
  ns::Weak<TQProxyPool> proxyPool_;
  ns::Ref<ns::Object> delegate_;
};
