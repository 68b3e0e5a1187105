#include "Frameworks/Ombrette/Weight/SpaceProtocol.h"

#include "Frameworks/Ombrette/Weight/SpaceFunctions.h"

bool SpaceProtocol::spaceAt(std::int64_t index) const {
  return index >= 0 && index < IndexCount && (space() >> index & 1u);
}

std::int32_t SpaceProtocol::dimension() const { return dimensionOfSpace(space()); }

std::int32_t SpaceProtocol::dimensionAtIndex(std::int64_t index) const {
  if (index < 0) return 0;
  const auto last = index < IndexCount - 1 ? index : IndexCount - 1;
  return dimensionOfSpace(static_cast<std::uint8_t>(space() & ((2u << last) - 1)));
}

std::int32_t SpaceProtocol::dimensionOfIndex(std::int64_t index) const {
  return spaceAt(index) ? dimensionAtIndex(index) : -1;
}

std::int64_t SpaceProtocol::indexOfDimension(std::int32_t number) const {
  if (number <= 0) return -1;
  std::int32_t seen = 0;
  for (std::int64_t i = 0; i < IndexCount; ++i)
    if (spaceAt(i) && ++seen == number) return i;
  return -1;
}

bool SpaceProtocol::isSubspaceFor(std::uint8_t other) const { return isSubspace(space(), other); }

bool SpaceProtocol::isSuperspaceFor(std::uint8_t other) const {
  return isSuperspace(space(), other);
}
