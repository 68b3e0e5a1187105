/*
 * Makes values that hold objects and converts values to reals, integers and texts. The header
 * answers the cheap numeric cases inline and comes here for the rest: asReal goes through
 * realOfObject for anything but a number, and asInt passes its real to clampToInt.
 */
#include "Platform/MusicNotation/MusicValue.h"

#include <cctype>

#include "Platform/Foundation/CLocale.h"
#include "Platform/MusicNotation/MusicEnvelope.h"
#include "Platform/MusicNotation/MusicWaveTable.h"

namespace ns {

namespace {

// The number a whole text holds, between blanks; noValue for any other text.
double numberOfText(const std::string& text) {
  const char* start = text.c_str();
  char* end = nullptr;
  const double v = strtodC(start, &end);
  if (end == start) return MusicValue::noValue;
  while (*end && std::isspace(static_cast<unsigned char>(*end))) ++end;
  // Anything after the number but blanks spoils it: "12 " reads as 12, "12a" as noValue.
  // Infinities count as no number too.
  if (*end || !std::isfinite(v)) return MusicValue::noValue;
  return v;
}

}  // namespace

// leak gives up the Ref's share without releasing it; the value's destructor releases it later.
MusicValue MusicValue::text(Ref<String> text) { return MusicValue(Kind::Text, text.leak()); }

MusicValue MusicValue::object(Ref<Object> object) {
  const Kind kind = as<MusicEnvelope>(object.get())    ? Kind::Envelope
                    : as<MusicWaveTable>(object.get()) ? Kind::WaveTable
                    : as<String>(object.get())         ? Kind::Text
                                                       : Kind::Object;
  return MusicValue(kind, object.leak());
}

double MusicValue::realOfObject() const {
  return kind_ == Kind::Text ? numberOfText(static_cast<const String*>(object())->str()) : noValue;
}

Ref<String> MusicValue::asText() const {
  switch (kind_) {
    case Kind::Integer:
      return String::with(format("%d", integerValue()));
    case Kind::Real:
      return String::with(textOfReal(realValue()));
    case Kind::Text:
      return Ref<String>(static_cast<String*>(object()));
    default:
      return String::with(object()->description());
  }
}

std::int32_t MusicValue::clampToInt(double v) {
  if (std::isnan(v)) return 0;
  // The bounds are tested before the cast, which is undefined for a double out of range. 3e9
  // becomes 2147483647, and -2.7 becomes -2.
  if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

std::string MusicValue::textOfReal(double v) { return format("%.15g", v); }

}  // namespace ns
