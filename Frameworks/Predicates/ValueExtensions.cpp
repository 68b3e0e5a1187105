#include "Frameworks/Predicates/ValueExtensions.h"

#include <cctype>
#include <cmath>
#include <string>

#include "Frameworks/Predicates/TqFract.h"
#include "Frameworks/Predicates/TypeNames.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/CLocale.h"

namespace ValueExtensions {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The text's leading decimal number (white space, a sign, digits with an
// optional fraction and exponent), 0 when there is none. The C reading alone
// would also take hexadecimal numbers, infinities and NaN.
double leadingNumber(const ns::String& text) {
  const std::string& s = text.str();
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  const std::size_t start = i;
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  for (; i < n && isDigit(s[i]); ++i) ++digits;
  if (i < n && s[i] == '.')
    for (++i; i < n && isDigit(s[i]); ++i) ++digits;
  if (digits == 0) return 0;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < n && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < n && isDigit(s[j])) {
      while (j < n && isDigit(s[j])) ++j;
      i = j;
    }
  }
  return ns::strtodC(s.substr(start, i - start).c_str(), nullptr);
}

// The answer of a named reading of an object outside the value classes.
ns::Ref<ns::Object> dynamicReading(const ns::Object* value, std::string_view selector) {
  if (!value || !value->respondsTo(selector)) return nullptr;
  return const_cast<ns::Object*>(value)->perform(selector);
}

template <class T>
T numberReading(const ns::Object* value, std::string_view selector) {
  return ns::detail::Unbox<T>::from(dynamicReading(value, selector).get());
}

// A text is its own text value.
ns::String* stringValue(ns::String& text) { return &text; }

// Registers the group's operations on the platform's classes when the
// library is loaded.
[[maybe_unused]] const bool registered = [] {
  ns::Class& text = ns::String::staticClass();
  NS_OPERATION(text, "stringValue", &stringValue);
  NS_OPERATION(text, "boolValue", static_cast<bool (*)(const ns::String&)>(&boolValue));
  NS_OPERATION(text, "fractValue", static_cast<_Fract (*)(const ns::String&)>(&fractValue));
  ns::Class& number = ns::Number::staticClass();
  NS_OPERATION(number, "fractValue", static_cast<_Fract (*)(const ns::Number&)>(&fractValue));
  NS_OPERATION(number, "type", &type);
  return true;
}();

}  // namespace

bool boolFromDouble(double value) {
  // The low byte of the truncated value, exact for every finite double (the
  // large ones are multiples of 256); infinities and NaN read false.
  if (!std::isfinite(value)) return false;
  return std::fmod(std::trunc(value), 256.0) != 0;
}

bool boolValue(const ns::String& text) {
  // Text values write "TRUE" for true; it has to read back as true.
  if (text.str() == "TRUE") return true;
  return boolFromDouble(leadingNumber(text));
}

_Fract fractValue(const ns::String& text) { return parseFract(text.UTF8String()); }

_Fract fractValue(const ns::Number& number) { return {number.doubleValue(), 0, false}; }

const char* type(const ns::Number& number) {
  switch (number.objCType()) {
    case 'i':
    case 'I':
    case 's':
    case 'S':
    case 'l':
    case 'L':
      return TypeNames::Integer;
    case 'f':
    case 'd':
      return TypeNames::Floating;
    case 'c':
    case 'C':
    case 'B':
      return TypeNames::Boolean;
    default:
      return TypeNames::Error;
  }
}

ns::Ref<ns::String> stringValue(const ns::Object* value) {
  if (auto* text = ns::as<ns::String>(value))
    return ns::Ref<ns::String>(const_cast<ns::String*>(text));
  if (auto* number = ns::as<ns::Number>(value)) return ns::String::with(number->description());
  if (auto* fract = ns::as<TqFract>(value)) return fract->stringValue();
  return ns::as<ns::String>(dynamicReading(value, "stringValue"));
}

std::string textOf(const ns::Object* value) {
  if (auto* text = ns::as<ns::String>(value)) return text->str();
  if (auto* number = ns::as<ns::Number>(value)) return number->description();
  if (auto* fract = ns::as<TqFract>(value)) return fractString(fract->fract());
  if (ns::Ref<ns::String> text = stringValue(value)) return text->str();
  return value ? value->description() : std::string();
}

double doubleValue(const ns::Object* value) {
  if (auto* text = ns::as<ns::String>(value)) return leadingNumber(*text);
  if (auto* number = ns::as<ns::Number>(value)) return number->doubleValue();
  if (auto* fract = ns::as<TqFract>(value)) return fract->doubleValue();
  return numberReading<double>(value, "doubleValue");
}

std::int32_t intValue(const ns::Object* value) {
  if (auto* text = ns::as<ns::String>(value))
    return ns::clampToInt<std::int32_t>(leadingNumber(*text));
  if (auto* number = ns::as<ns::Number>(value)) return number->intValue();
  if (auto* fract = ns::as<TqFract>(value)) return fract->intValue();
  return numberReading<std::int32_t>(value, "intValue");
}

float floatValue(const ns::Object* value) {
  if (auto* text = ns::as<ns::String>(value)) return static_cast<float>(leadingNumber(*text));
  if (auto* number = ns::as<ns::Number>(value)) return number->floatValue();
  if (auto* fract = ns::as<TqFract>(value)) return fract->floatValue();
  return numberReading<float>(value, "floatValue");
}

bool boolValue(const ns::Object* value) {
  if (auto* text = ns::as<ns::String>(value)) return boolValue(*text);
  if (auto* number = ns::as<ns::Number>(value)) return number->boolValue();
  if (auto* fract = ns::as<TqFract>(value)) return fract->boolValue();
  return numberReading<bool>(value, "boolValue");
}

_Fract fractValue(const ns::Object* value) {
  if (auto* text = ns::as<ns::String>(value)) return fractValue(*text);
  if (auto* number = ns::as<ns::Number>(value)) return fractValue(*number);
  if (auto* fract = ns::as<TqFract>(value)) return fract->fract();
  if (auto reading = ns::as<TqFract>(dynamicReading(value, "fractValue"))) return reading->fract();
  return {0, 0, false};
}

}  // namespace ValueExtensions
