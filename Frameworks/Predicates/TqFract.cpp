#include "Frameworks/Predicates/TqFract.h"

#include <limits>

#include "Frameworks/Predicates/TypeNames.h"
#include "Frameworks/Predicates/ValueExtensions.h"
#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Log.h"

NS_REGISTER_CLASS_WITH(TqFract, ns::Object, 0, [](ns::Class& c) {
  NS_OPERATION(c, "type", &TqFract::type);
  NS_OPERATION(c, "stringValue", &TqFract::stringValue);
  NS_OPERATION(c, "doubleValue", &TqFract::doubleValue);
  NS_OPERATION(c, "intValue", &TqFract::intValue);
  NS_OPERATION(c, "floatValue", &TqFract::floatValue);
  NS_OPERATION(c, "boolValue", &TqFract::boolValue);
  NS_OPERATION(c, "fractValue", &TqFract::fractValue);
  NS_OPERATION(c, "setFract:", &TqFract::setFract);
})

const char* TqFract::type() const { return TypeNames::Fraction; }

ns::Ref<ns::String> TqFract::stringValue() const { return ns::String::with(fractString(fract_)); }

double TqFract::doubleValue() const { return fractDoubleValue(fract_); }

std::int32_t TqFract::intValue() const { return ns::clampToInt<std::int32_t>(doubleValue()); }

bool TqFract::boolValue() const { return ValueExtensions::boolFromDouble(doubleValue()); }

std::string TqFract::description() const { return fractString(fract_); }

void TqFract::encodeWithCoder(ns::Coder& coder) const {
  constexpr std::uint64_t largest = std::numeric_limits<std::uint32_t>::max();
  std::uint64_t denominator = fract_.denominator;
  if (denominator > largest) {
    ns::log::error(ns::format("TqFract: denominator %llu does not fit the archive, written as %llu",
                              static_cast<unsigned long long>(denominator),
                              static_cast<unsigned long long>(largest)));
    denominator = largest;
  }
  // The 32 bits travel as the older system's long; read back unsigned.
  const auto bits = static_cast<std::int32_t>(static_cast<std::uint32_t>(denominator));
  const auto flag = static_cast<std::int8_t>(fract_.isFraction ? 1 : 0);
  coder.encodeValues("dlc", &fract_.numerator, &bits, &flag);
}

ns::Ref<ns::Object> TqFract::initWithCoder(ns::Coder& coder) {
  std::int32_t bits = 0;
  std::int8_t flag = 0;
  coder.decodeValues("dlc", &fract_.numerator, &bits, &flag);
  fract_.denominator = static_cast<std::uint32_t>(bits);
  fract_.isFraction = flag != 0;
  return ns::Ref<ns::Object>(this);
}

namespace ns::detail {
_Fract Unbox<_Fract>::from(Object* o) { return ValueExtensions::fractValue(o); }
}  // namespace ns::detail
