#pragma once
// The interface of everything that has a parameter space (events, weights,
// weight watchers). Dimensions are addressed by index (0..5, the fixed
// positions E H L D G C) or by number (1, 2, ...: the rank of an active
// dimension within the space, counted upward from index 0).
//
// A class supplies space() and the two setters; every other answer is
// derived from space() here, so all spaces answer alike.

#include <cstdint>

class SpaceProtocol {
 public:
  virtual ~SpaceProtocol() = default;

  // Sets or clears the bit of an index 0..5; other indices change nothing.
  virtual SpaceProtocol* setSpaceAtTo(std::int64_t index, bool flag) = 0;
  // Replaces the whole space.
  virtual SpaceProtocol* setSpaceTo(std::uint8_t space) = 0;
  virtual std::uint8_t space() const = 0;

  // True when the index is at most 5 and its bit is set.
  bool spaceAt(std::int64_t index) const;
  bool directionAt(std::int64_t index) const { return spaceAt(index); }
  std::uint8_t direction() const { return space(); }
  // Number of active dimensions (bits 0..5).
  std::int32_t dimension() const;
  // Active dimensions whose index is at most min(index, 5); 0 for a negative index.
  std::int32_t dimensionAtIndex(std::int64_t index) const;
  // The dimension number of an active index, else -1.
  std::int32_t dimensionOfIndex(std::int64_t index) const;
  // The index of the active dimension with that number, else -1.
  std::int64_t indexOfDimension(std::int32_t number) const;
  // The receiver's space lies within the argument.
  bool isSubspaceFor(std::uint8_t other) const;
  // The argument lies within the receiver's space.
  bool isSuperspaceFor(std::uint8_t other) const;

  // Number of dimension indices.
  static constexpr std::int64_t IndexCount = 6;
};
