/*
 * Turns one untyped value into at most one instruction, a script or a step count, going by its
 * type and, for text, its first character. Both numeric paths saturate when narrowed to 32 bits.
 */
#include "Application/PostLoadAction.h"

#include <algorithm>
#include <limits>

#include "Platform/Foundation/Number.h"
#include "Platform/Foundation/String.h"

namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();

// The digits at the start of the text, saturating rather than wrapping.
std::int32_t leadingNumber(const std::string& text) {
  std::int64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    // n is at most kMax before each step, so the 64-bit product cannot overflow: "99999999999"
    // ends at 2147483647.
    n = std::min(n * 10 + (c - '0'), kMax);
  }
  return static_cast<std::int32_t>(n);
}

std::int32_t clamped(const ns::Number& number) {
  // Read as signed, a value above the signed 64-bit range could turn negative and clamp to kMin.
  if (number.kind() == ns::Number::Kind::Unsigned)
    return static_cast<std::int32_t>(
        std::min<std::uint64_t>(number.unsignedLongLongValue(), static_cast<std::uint64_t>(kMax)));
  return static_cast<std::int32_t>(std::clamp(number.longLongValue(), kMin, kMax));
}

}  // namespace

PostLoadAction PostLoadAction::forValue(const ns::Object* value) {
  PostLoadAction action;
  if (auto* text = ns::as<ns::String>(value)) {
    const std::string& s = text->str();
    if (s.empty()) return action;
    // "12 bars" gives 12 steps, but "-5" opens with no digit and becomes a script.
    if (s[0] >= '0' && s[0] <= '9')
      action.steps = leadingNumber(s);
    else
      action.script = s;
  } else if (auto* number = ns::as<ns::Number>(value)) {
    action.steps = clamped(*number);
  }
  return action;
}
