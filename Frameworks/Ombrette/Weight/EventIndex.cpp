/*
 * Keeps a growing set of events that can be asked whether it already holds an equal one. add
 * appends the event and its hash to two parallel arrays, then place records their position in a
 * slot. holdsEqual walks from the hash's home slot, comparing tag, full hash and finally the
 * events themselves. Slots are never emptied singly, so a walk may end at the first empty one.
 */
#include "Frameworks/Ombrette/Weight/EventIndex.h"

#include <bit>

std::uint64_t EventIndex::hashOf(const MatrixEvent& e) {
  std::uint64_t h = e.space();
  const auto mix = [&h](double v) {
    // -0.0 + 0.0 is 0.0: the two zeros are equal and hash alike.
    h ^= std::bit_cast<std::uint64_t>(v + 0.0) + 0x9e3779b97f4a7c15u + (h << 6) + (h >> 2);
  };
  mix(e.doubleValue());
  for (std::uint32_t k = 0; k < e.coordinateCount(); ++k) mix(e.coordinate(k));
  return h;
}

void EventIndex::reserve(std::size_t count) {
  held_.reserve(count);
  hashes_.reserve(count);
  // At most half full.
  const std::size_t wanted = std::bit_ceil(2 * count + 16);
  if (wanted <= slots_.size()) return;
  slots_.assign(wanted, Slot{0, 0});
  shift_ = 64 - static_cast<unsigned>(std::countr_zero(wanted));
  // The kept hashes refill the cleared slots, so no event is read again.
  for (std::uint32_t n = 0; n < hashes_.size(); ++n) place(hashes_[n], n + 1);
}

void EventIndex::place(std::uint64_t hash, std::uint32_t number) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = home(hash);
  while (slots_[i].number != 0) i = (i + 1) & mask;
  slots_[i] = {tagOf(hash), number};
}

void EventIndex::add(MatrixEvent& e) {
  // From empty this reserves 16 events and 64 slots, the power of two above 48.
  if (held_.size() == held_.capacity()) reserve(2 * held_.size() + 16);
  const std::uint64_t hash = hashOf(e);
  held_.emplace_back(&e);
  hashes_.push_back(hash);
  place(hash, static_cast<std::uint32_t>(held_.size()));
}

bool EventIndex::holdsEqual(const MatrixEvent& e) const {
  if (slots_.empty()) return false;
  const std::uint64_t hash = hashOf(e);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = home(hash); slots_[i].number != 0; i = (i + 1) & mask) {
    const Slot s = slots_[i];
    if (s.tag == tagOf(hash) && hashes_[s.number - 1] == hash &&
        ns::isEqual(held_[s.number - 1].get(), &e))
      return true;
  }
  return false;
}
