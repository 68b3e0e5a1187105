#include "Frameworks/TQFoundation/Fract.h"

#include <cstring>

#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Number.h"

namespace {

constexpr const char* kNumberStart =
    "-0123456789I";  // where a first number or denominator may start
constexpr const char* kSecondStart = "-0123456789";  // where the numerator of "a b/c" may start

// The number at p (0 when none can be read there); end receives what follows it.
double readNumber(const char* p, const char** end) {
  char* stop = nullptr;
  const double v = ns::strtodC(p, &stop);
  if (end) *end = stop;
  return v;
}

}  // namespace

_Fract parseFract(const char* text) {
  if (!text || !*text) return {0, 0, false};

  const char* slash = std::strchr(text, '/');
  const char* start = std::strpbrk(text, kNumberStart);
  const char* position = text;

  double whole = 0;
  if (start && (!slash || start < slash)) whole = readNumber(start, &position);
  if (!slash) return {whole, 0, false};

  const char* denominatorStart = std::strpbrk(slash, kNumberStart);
  double denominator = denominatorStart ? readNumber(denominatorStart, nullptr) : 0;

  const char* secondStart = std::strpbrk(position, kSecondStart);
  double second = secondStart && secondStart < slash ? readNumber(secondStart, nullptr) : 0;

  if (denominator < 0) {
    denominator = -denominator;
    if (second != 0)
      second = -second;
    else
      whole = -whole;
  }

  double numerator = whole;
  if (second != 0)
    numerator =
        whole < 0 && second > 0 ? denominator * whole - second : denominator * whole + second;

  // A denominator past the 32-bit range (or not a number) must not reach an
  // undefined conversion; it clamps instead.
  const auto d = static_cast<std::uint64_t>(ns::clampToInt<std::int32_t>(denominator));
  return {numerator, d, true};
}

double fractDoubleValue(const _Fract& f) {
  if (!f.isFraction) return f.numerator;
  return f.denominator == 0 ? 0 : f.numerator / static_cast<double>(f.denominator);
}

std::string fractString(const _Fract& f) {
  if (!f.isFraction) return ns::format("%.15g", f.numerator);
  return ns::format("%.15g/%lu", f.numerator, static_cast<unsigned long>(f.denominator));
}
