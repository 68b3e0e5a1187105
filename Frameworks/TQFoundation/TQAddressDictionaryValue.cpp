#include "Frameworks/TQFoundation/TQAddressDictionaryValue.h"

#include "Platform/Foundation/CLocale.h"

NS_REGISTER_CLASS(TQAddressDictionaryValue, ns::Object, 0)

ns::Ref<TQAddressDictionaryValue> TQAddressDictionaryValue::addressDictionaryValueWithNumberAndName(
    std::int64_t number, const ns::String* name) {
  auto v = ns::make<TQAddressDictionaryValue>();
  v->initWithNumberAndName(number, name);
  return v;
}

TQAddressDictionaryValue* TQAddressDictionaryValue::initWithNumberAndName(std::int64_t n,
                                                                          const ns::String* text) {
  number = n;
  name = text ? ns::String::mutableWith(text->str()) : nullptr;
  return this;
}

ns::Ref<ns::String> TQAddressDictionaryValue::getNumberString() const {
  return ns::String::with(ns::format("%lld", static_cast<long long>(number)));
}
