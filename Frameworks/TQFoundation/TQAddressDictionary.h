#pragma once
// Gives every object, by its address, a running number (from 0, in order of
// entry) and an optional name, and tells whether a name was given to one
// address only. It lives for one writing or reading run.

#include <cstdint>

#include "Frameworks/TQFoundation/TQAddressDictionaryValue.h"
#include "Frameworks/TQFoundation/UniqueNessDictionary.h"
#include "Platform/Foundation/Dictionary.h"
#include "Platform/Foundation/Number.h"

class TQAddressDictionary : public ns::Object {
  NS_CLASS(TQAddressDictionary)
 public:
  // The scratch result of the last setInfoForAddress.
  struct Info {
    ns::Ref<ns::Number> key;
    ns::Ref<TQAddressDictionaryValue> val;
    ns::Ref<ns::String> name;
    bool unique = false;
  };

  TQAddressDictionary();

  TQAddressDictionaryValue* objectForKey(const ns::Number* key) const;
  // The key made from the address and the value stored under it (or null).
  void getKeyAndValueForAddress(ns::Ref<ns::Number>* key, TQAddressDictionaryValue** value,
                                const void* address) const;
  bool containsAddress(const void* address) const;
  const Info& setInfoForAddress(const void* address);
  const Info& info() const { return info_; }
  // Nothing when the address is present already; a null name gives none.
  void insertAddressWithName(const void* address, const ns::String* name);

  ns::Ref<ns::String> getNumberStringForAddress(const void* address) const;
  ns::String* getNameForAddress(const void* address) const;
  // The name when it was given to this address only, else the number.
  ns::Ref<ns::String> getUniqueNameForAddress(const void* address) const;

 private:
  static ns::Ref<ns::Number> keyFor(const void* address);

  ns::Ref<ns::Dictionary> addresses;
  std::int64_t counter = 0;
  ns::Ref<UniqueNessDictionary> names;
  Info info_;
};
