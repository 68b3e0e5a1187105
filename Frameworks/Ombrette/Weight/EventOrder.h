#pragma once
// The two orders of a weight's events, decided on their coordinates read out
// once, so that ordering a million events does not read each event at every
// comparison: the list's sort (compareTo: space, coordinates by
// std::weak_order, then their count) and sorted insertion (smallerThan:
// space, then the first coordinates that differ). Both answer what the
// events' own comparisons answer, through the same stable algorithms, so
// the order is the one the list would make. Only lists of plain events are
// read: of is empty when an object is anything else (another class or a
// subclass, which may order otherwise, or an event of a shape that no
// space gives), and the caller keeps the list's own comparisons.
//
// The numbers read stay in the new order, so that the mean and the event
// table are made of them without reading the events once more.

#include <cstdint>
#include <optional>
#include <vector>

#include "Platform/Foundation/Object.h"

class MatrixEvent;

class EventOrder {
 public:
  using Items = std::vector<ns::Ref<ns::Object>>;
  using Events = std::vector<ns::Ref<MatrixEvent>>;

  // The coordinates of the held objects and then of the added ones.
  static std::optional<EventOrder> of(const Items& held, const Events& added = {});

  // A stable sort of the held objects by compareTo (nothing added): the
  // old index of the object at each new position.
  std::vector<std::uint32_t> sort();
  // The held objects, already in order, with the added ones inserted one by
  // one as sorted insertion places them (each before the first object not
  // smaller than it): the index (held first, then added) at each position.
  std::vector<std::uint32_t> merge();

  // The events in their present order.
  std::size_t count() const { return keys_.size(); }
  double firstCoordinate(std::size_t i) const { return keys_[i].c0; }
  double secondCoordinate(std::size_t i) const { return keys_[i].c1; }
  double value(std::size_t i) const { return keys_[i].value; }
  std::uint32_t rows(std::size_t i) const { return keys_[i].rows; }
  // What the event's doubleValueAt(k) answers.
  double valueAt(std::size_t i, std::uint32_t k) const {
    const Key& a = keys_[i];
    return k < a.count && k < a.rows ? at(a, k) : 0;
  }
  // Each value divided by the count, added in order.
  double mean() const;

  // Reorders a list's objects to take at position i the old object order[i]
  // (swaps only: no object is retained or released).
  template <class Swap>
  static void permute(const std::vector<std::uint32_t>& order, Swap swap);

 private:
  struct Key {
    double c0, c1, value;
    std::uint32_t index;
    std::uint8_t space;
    std::uint8_t count;
    std::uint8_t rows;
  };
  EventOrder() = default;
  // Reads one object's key; false when it is not a plain event.
  bool read(const ns::Object* o);
  double at(const Key& a, std::uint32_t k) const {
    return k == 0 ? a.c0 : k == 1 ? a.c1 : rest_[a.index * RestWidth + k - 2];
  }
  bool before(const Key& a, const Key& b) const;
  bool smaller(const Key& a, const Key& b) const;

  // Coordinates beyond the second, for events that have them.
  static constexpr std::uint32_t RestWidth = 4;
  // Takes the keys into the order given (old positions), answering it.
  std::vector<std::uint32_t> take(std::vector<Key> ordered);

  std::vector<Key> keys_;
  std::vector<double> rest_;
  std::uint32_t heldCount_ = 0;
};

template <class Swap>
void EventOrder::permute(const std::vector<std::uint32_t>& order, Swap swap) {
  // Cycle by cycle: each swap puts one object at its place.
  std::vector<bool> placed(order.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) {
    for (std::uint32_t j = i; !placed[j];) {
      placed[j] = true;
      const std::uint32_t k = order[j];
      if (k == i) break;
      swap(j, k);
      j = k;
    }
  }
}
