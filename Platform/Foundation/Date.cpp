#include "Platform/Foundation/Date.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>

#include "Platform/Foundation/CLocale.h"

namespace ns {

NS_REGISTER_CLASS_FULL(Date, "NSDate", Object, 0, NS_FACTORY(Date), NS_NO_SETUP)

namespace {

// Seconds from the Unix epoch to 2001-01-01 00:00:00 UTC.
constexpr double referenceFromUnix = 978307200.0;

std::string formatUtc(double seconds, const char* pattern) {
  const double unix = std::floor(seconds + referenceFromUnix);
  // Beyond what a calendar date can show, write the epoch's start rather than garbage.
  const auto t = std::isfinite(unix) && std::fabs(unix) < 1e15 ? static_cast<std::time_t>(unix)
                                                               : std::time_t{0};
  std::tm parts{};
  gmtime_r(&t, &parts);
  return format(pattern, parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                parts.tm_min, parts.tm_sec);
}

}  // namespace

Ref<Date> Date::now() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  return make<Date>(std::chrono::duration<double>(since).count() - referenceFromUnix);
}

std::string Date::iso8601() const { return formatUtc(seconds_, "%04d-%02d-%02dT%02d:%02d:%02dZ"); }

std::string Date::description() const {
  return formatUtc(seconds_, "%04d-%02d-%02d %02d:%02d:%02d +0000");
}

std::optional<double> Date::secondsFromIso8601(std::string_view text) {
  int y, mo, d, h, mi, s;
  char z = 0;
  const std::string copy(text);
  int used = 0;
  if (std::sscanf(copy.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c%n", &y, &mo, &d, &h, &mi, &s, &z,
                  &used) != 7 ||
      z != 'Z' || static_cast<std::size_t>(used) != copy.size())
    return std::nullopt;
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60 || h < 0 || mi < 0 ||
      s < 0)
    return std::nullopt;
  std::tm parts{};
  parts.tm_year = y - 1900;
  parts.tm_mon = mo - 1;
  parts.tm_mday = d;
  parts.tm_hour = h;
  parts.tm_min = mi;
  parts.tm_sec = s;
  const std::time_t t = timegm(&parts);
  return static_cast<double>(t) - referenceFromUnix;
}

bool Date::isEqual(const Object* other) const {
  if (other == this) return true;
  const auto* o = as<Date>(other);
  return o && o->seconds_ == seconds_;
}

std::size_t Date::hash() const { return std::hash<double>{}(seconds_ == 0 ? 0.0 : seconds_); }

}  // namespace ns
