#pragma once
// The value extensions: the common reading of the values that simple
// predicates and forms hold (texts, numbers and TqFract objects), added to
// the platform's text and number classes for the whole process. The text,
// number and fraction operations are also registered as named operations of
// NSString and NSNumber ("stringValue", "boolValue", "fractValue", "type"),
// so dynamic sends reach them.

#include <cstdint>
#include <string>

#include "Frameworks/TQFoundation/Fract.h"
#include "Platform/Foundation/Number.h"
#include "Platform/Foundation/String.h"

namespace ValueExtensions {

// A text reads as a boolean by its leading number, truncated toward zero and
// narrowed to its low byte ("1" and "-3" true; "0", "0.9", "256", "YES"
// false); the text "TRUE" that text values write for true reads true.
bool boolValue(const ns::String& text);
// The one fraction parse, on the text's UTF-8 form.
_Fract fractValue(const ns::String& text);

// {the number's double value, 0, false}.
_Fract fractValue(const ns::Number& number);
// "INTEGER" (16- and 32-bit integers), "FLOATING" (reals), "BOOLEAN"
// (one-byte numbers, the storage of booleans), else "error".
const char* type(const ns::Number& number);

// A double read as a boolean: truncated toward zero, true when its low byte
// is not zero.
bool boolFromDouble(double value);

// Readings of any value. A text, a number or a TqFract answers its own (a
// text's number is its leading decimal number, 0 when there is none); any
// other object that answers the named operation dynamically answers that;
// everything else reads as nothing, 0, false or the zero fraction.
ns::Ref<ns::String> stringValue(const ns::Object* value);
// The text of the value's stringValue, or its description when it has none.
std::string textOf(const ns::Object* value);
double doubleValue(const ns::Object* value);
std::int32_t intValue(const ns::Object* value);
float floatValue(const ns::Object* value);
bool boolValue(const ns::Object* value);
_Fract fractValue(const ns::Object* value);

}  // namespace ValueExtensions
