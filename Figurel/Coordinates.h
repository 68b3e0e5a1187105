#pragma once
// Coordinate arithmetic of the motif analyses. Onsets and pitches read from
// text or archives are clamped to the 32-bit range they print in, so their
// differences never overflow 64 bits and products of two differences fit in
// 128; on wider values the helpers wrap instead of invoking undefined
// behaviour.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <string_view>

namespace figurel {

// Products of two 64-bit differences.
__extension__ using Int128 = __int128;

inline std::int64_t clampCoordinate(std::int64_t v) {
  constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
  return v < lo ? lo : v > hi ? hi : v;
}

// The integer of a text's leading decimal number (blanks and a sign may
// precede it), 0 when there is none, clamped to the coordinate range: what
// the platform's texts answer for intValue.
inline std::int64_t leadingInteger(std::string_view t) {
  std::size_t i = 0;
  while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  std::int64_t v = 0;
  for (; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); ++i)
    v = std::min<std::int64_t>(v * 10 + (t[i] - '0'), std::int64_t{1} << 40);
  return clampCoordinate(negative ? -v : v);
}

inline std::int64_t wrappingDifference(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}

inline std::int64_t wrappingSum(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

inline std::int64_t wrappingNegation(std::int64_t a) { return wrappingDifference(0, a); }

}  // namespace figurel
