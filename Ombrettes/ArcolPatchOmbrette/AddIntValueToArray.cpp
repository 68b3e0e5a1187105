/*
 * Converts the receiver to a fresh number and appends it to the array, trying text first and
 * number second, and raises for anything else before the array is touched.
 */
#include "Ombrettes/ArcolPatchOmbrette/AddIntValueToArray.h"

#include "Figurel/Coordinates.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Number.h"
#include "Platform/Foundation/String.h"

namespace {

[[noreturn]] void noValue(const ns::Object& receiver, const char* kind) {
  ns::Exception::raise(ns::InvalidArgumentException,
                       receiver.className() + " has no " + kind + " value");
}

}  // namespace

// The parsed integer is cast to 32 bits, the width of the number stored.
void addIntValueToArray(const ns::Object& receiver, ns::Array& array) {
  if (const auto* text = ns::as<ns::String>(&receiver))
    return array.addObject(
        ns::Number::withInt(static_cast<std::int32_t>(figurel::leadingInteger(text->str()))).get());
  if (const auto* number = ns::as<ns::Number>(&receiver))
    return array.addObject(ns::Number::withInt(number->intValue()).get());
  noValue(receiver, "integer");
}

// With no end pointer, trailing text is ignored: "2.5x" appends 2.5 and "x" appends 0.
void addDoubleValueToArray(const ns::Object& receiver, ns::Array& array) {
  if (const auto* text = ns::as<ns::String>(&receiver))
    return array.addObject(ns::Number::withDouble(ns::strtodC(text->UTF8String(), nullptr)).get());
  if (const auto* number = ns::as<ns::Number>(&receiver))
    return array.addObject(ns::Number::withDouble(number->doubleValue()).get());
  noValue(receiver, "double");
}

// The initializer runs for its effect, binding both operations to the root class during static
// initialization; the bool only gives it something to initialize.
const bool registered = [] {
  ns::Class& c = ns::Object::staticClass();
  NS_OPERATION(c, "addIntValueToArray:", &addIntValueToArray);
  NS_OPERATION(c, "addDoubleValueToArray:", &addDoubleValueToArray);
  return true;
}();
