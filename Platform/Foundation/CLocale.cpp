#include "Platform/Foundation/CLocale.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace ns {
namespace {

locale_t cLocale() {
  static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return c;
}

}  // namespace

CLocaleScope::CLocaleScope() : previous_(uselocale(cLocale())) {}

CLocaleScope::~CLocaleScope() { uselocale(previous_); }

std::string format(const char* fmt, ...) {
  const CLocaleScope locale;
  va_list args;
  va_start(args, fmt);
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  std::string out(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(out.data(), out.size() + 1, fmt, args);
  va_end(args);
  return out;
}

int formatInto(char* buffer, std::size_t size, const char* fmt, ...) {
  const CLocaleScope locale;
  va_list args;
  va_start(args, fmt);
  const int n = std::vsnprintf(buffer, size, fmt, args);
  va_end(args);
  return n;
}

double strtodC(const char* text, char** end) { return strtod_l(text, end, cLocale()); }

std::optional<double> numberInTextC(const std::string& text) {
  char* end = nullptr;
  const double v = strtodC(text.c_str(), &end);
  if (end == text.c_str()) return std::nullopt;
  while (*end == ' ') ++end;
  if (*end) return std::nullopt;
  return v;
}

}  // namespace ns
