#pragma once
// Coordinate arithmetic of the motif analyses. Onsets and pitches read from
// text or archives are clamped to the 32-bit range they print in, so their
// differences never overflow 64 bits and products of two differences fit in
// 128; on wider values the helpers wrap instead of invoking undefined
// behaviour.

#include <cstdint>
#include <limits>

namespace figurel {

// Products of two 64-bit differences.
__extension__ using Int128 = __int128;

inline std::int64_t clampCoordinate(std::int64_t v) {
  constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
  return v < lo ? lo : v > hi ? hi : v;
}

inline std::int64_t wrappingDifference(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}

inline std::int64_t wrappingSum(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

inline std::int64_t wrappingNegation(std::int64_t a) { return wrappingDifference(0, a); }

}  // namespace figurel
