#pragma once
// What an address dictionary holds for one address: its running number and
// a copy of the name given with it (null when none was given).

#include <cstdint>

#include "Platform/Foundation/String.h"

class TQAddressDictionaryValue : public ns::Object {
  NS_CLASS(TQAddressDictionaryValue)
 public:
  static ns::Ref<TQAddressDictionaryValue> addressDictionaryValueWithNumberAndName(
      std::int64_t number, const ns::String* name);
  TQAddressDictionaryValue* initWithNumberAndName(std::int64_t number, const ns::String* name);

  std::int64_t getNumber() const { return number; }
  ns::String* getName() const { return name.get(); }
  // The number in decimal.
  ns::Ref<ns::String> getNumberString() const;

 private:
  std::int64_t number = 0;
  ns::Ref<ns::String> name;
};
