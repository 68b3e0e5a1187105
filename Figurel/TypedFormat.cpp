/*
 * Turns a format text and a span of typed arguments into a string in one pass from left to right.
 * A single cursor, next, walks the arguments for all conversions, so their order in the text
 * decides which argument each one gets. A missing or unfitting argument and an unknown conversion
 * leave through one raising helper, so no partly written text is returned. Arguments left over at
 * the end are ignored.
 */
#include "Figurel/TypedFormat.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "Platform/Foundation/Exception.h"

namespace figurel {

namespace {

[[noreturn]] void refuse(std::string_view format, std::string_view why) {
  ns::Exception::raise(ns::InvalidArgumentException,
                       "format \"" + std::string(format) + "\": " + std::string(why));
}

// The bounds check comes before next moves, and the result refers into the caller's span, so it
// lives only as long as that does.
const FormatArgument& take(std::string_view format, std::span<const FormatArgument> arguments,
                           std::size_t& next, FormatArgument::Kind kind, std::string_view spec) {
  if (next >= arguments.size()) refuse(format, "no argument left for %" + std::string(spec));
  const FormatArgument& a = arguments[next++];
  if (a.kind != kind) refuse(format, "the argument does not fit %" + std::string(spec));
  return a;
}

}  // namespace

std::string fixedSix(double v) {
  if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  // The longest finite double needs a sign, 309 digits, a point and 6 decimals, 317 characters in
  // all, so to_chars has room.
  char buffer[400];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 6);
  return std::string(buffer, r.ptr);
}

std::string formatTyped(std::string_view format, std::span<const FormatArgument> arguments) {
  using Kind = FormatArgument::Kind;
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c != '%') {
      out += c;
      continue;
    }
    if (++i >= format.size()) refuse(format, "a lone % ends it");
    switch (format[i]) {
      case '%':
        out += '%';
        break;
      case '*':
        // No conversion letter is read after the star: in "%*d" the d is copied as plain text.
        if (next < arguments.size()) ++next;
        break;
      case '@':
        out += take(format, arguments, next, Kind::Text, "@").textValue;
        break;
      case 'f':
        out += fixedSix(take(format, arguments, next, Kind::Real, "f").realValue);
        break;
      case 'd': {
        const std::int64_t v = take(format, arguments, next, Kind::Integer, "d").integerValue;
        constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
        constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
        // 3000000000 comes out as 2147483647 instead of wrapping to a negative number.
        out += std::to_string(v < lo ? lo : v > hi ? hi : v);
        break;
      }
      case 'l':
        if (i + 1 < format.size() && format[i + 1] == 'd') {
          ++i;
          out += std::to_string(take(format, arguments, next, Kind::Integer, "ld").integerValue);
        } else if (i + 1 < format.size() && format[i + 1] == 'u') {
          ++i;
          const std::int64_t v = take(format, arguments, next, Kind::Integer, "lu").integerValue;
          // The same 64 bits read as unsigned: -1 gives 18446744073709551615.
          out += std::to_string(static_cast<std::uint64_t>(v));
        } else {
          refuse(format, "unknown conversion %l");
        }
        break;
      default:
        refuse(format, "unknown conversion %" + std::string(1, format[i]));
    }
  }
  return out;
}

}  // namespace figurel
