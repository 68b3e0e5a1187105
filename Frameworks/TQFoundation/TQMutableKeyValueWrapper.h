#pragma once
// A key-value wrapper that also sets values on the wrapped object.

#include "Frameworks/TQFoundation/TQKeyValueWrapper.h"

class TQMutableKeyValueWrapper : public TQKeyValueWrapper {
  NS_CLASS(TQMutableKeyValueWrapper)
 public:
  // Sets the value at the key path the pool maps the key to; nothing when
  // a component before the last has no value.
  void takeValueForKey(ns::Object* value, ns::String* key);
};
