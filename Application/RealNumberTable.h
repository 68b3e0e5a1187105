#pragma once
// One immutable number for each distinct real value asked for: the importer's
// onsets, durations and tempos, which repeat across the parts of a score.
// Values are told apart by their bits, so 0.0 and -0.0 (and each NaN) keep
// numbers of their own.
//
// The numbers are kept in the order they were made, found by an
// open-addressing table of their indices. A cursor remembers where one kind
// of value was found last: asked for again, or for the value made right after
// it (the onsets of a part that sounds with a part read before it), the
// number is had without the table, whose probes land anywhere in it and miss
// the caches once a score's tree has filled them.
//
// Values known at once (the onsets of a whole score) are better merged:
// merge gives each its slot and makes each slot's number, the same number
// numberFor gives for that value then and later, in the order the values
// came, so that a part's numbers lie side by side; takeAtSlot hands out a
// reference for each value of the slot.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "Platform/Foundation/Number.h"
#include "Platform/Foundation/NumberRun.h"

class RealNumberTable {
 public:
  // Where a run of lookups of one kind was last; any cursor serves any
  // table, only the speed differs.
  class Cursor {
    friend class RealNumberTable;
    std::size_t last_ = 0;
  };

  // The number of that value, made the first time it is asked for.
  ns::Number* numberFor(double value, Cursor& cursor);

  // The slot of each value, in the given order; equal values share one.
  // Slots hold until the next merge.
  std::vector<std::uint32_t> merge(std::span<const double> values);
  // Starts fetching what takeAtSlot and numberFor will read, for a lookup
  // a few steps ahead. Out of line: inline, the compiler takes a function
  // of prefetches alone for one without effect and drops its calls.
  void prefetchSlot(std::uint32_t slot) const;
  void prefetchValue(double value) const;
  // A reference to the number of a slot's value. The merge made each number
  // holding a reference for every value of its slot, so that taking them
  // does not touch the number, which is shared across the score and seldom
  // in the caches by then. References not handed out are given back at the
  // next merge or the table's end.
  ns::Ref<ns::Number> takeAtSlot(std::uint32_t slot) {
    ns::Number* number = mergedNumbers_[slot].get();
    std::uint32_t& count = mergedCounts_[slot];
    if (count == 0) return ns::Ref<ns::Number>(number);
    --count;
    return ns::Ref<ns::Number>::adopt(number);
  }

  RealNumberTable() = default;
  RealNumberTable(const RealNumberTable&) = delete;
  RealNumberTable& operator=(const RealNumberTable&) = delete;
  ~RealNumberTable() { releaseMerged(); }

 private:
  static constexpr std::size_t NotMade = ~std::size_t{0};
  // The index in made order of the value's number, made when missing.
  std::size_t indexOf(std::uint64_t bits, double value);
  // The index of those bits' number, NotMade when the table has none.
  std::size_t find(std::uint64_t bits) const;
  // Adds a number the table does not hold; answers its index.
  std::size_t insert(std::uint64_t bits, ns::Ref<ns::Number> number);
  void grow();
  // The number of a merged value; null for a value that was not merged.
  ns::Ref<ns::Number>* mergedNumber(std::uint64_t bits);
  // Open addressing of merged slots by their values' bits, at most half
  // full. An entry holds the slot plus one (0 where empty) and, in its high
  // half, a print of the bits that tells most values apart without reading
  // the slot's bits (keys, by slot).
  class SlotIndex {
   public:
    // Empty, with room for that many slots.
    void reset(std::size_t slots);
    bool empty() const { return entries_.empty(); }
    // The slot of those bits; none when they have no entry.
    static constexpr std::uint32_t none = ~std::uint32_t{0};
    std::uint32_t find(std::uint64_t bits, const std::uint64_t* keys) const;
    // Enters a slot whose bits have no entry yet.
    void enter(std::uint32_t slot, const std::uint64_t* keys);
    // Starts fetching the entry where those bits' probe begins.
    void prefetch(std::uint64_t bits) const;

   private:
    std::size_t home(std::uint64_t bits) const;
    std::vector<std::uint64_t> entries_;
  };
  // The numbers of the merged slots, each holding a reference for every
  // value of its slot.
  void makeMerged();
  // Drops the last merge: its numbers' references, those for values never
  // handed out among them.
  void releaseMerged() noexcept;
  // Keeps the numbers made from the merged slots in the table itself.
  void foldMerged();

  struct Made {
    std::uint64_t bits;  // of the number's value
    ns::Ref<ns::Number> number;
  };
  struct Slot {
    std::uint64_t bits = 0;
    std::size_t made = 0;  // the index plus one; 0 in an empty slot
  };
  std::vector<Made> made_;
  // Where the numbers numberFor makes come from: side by side, so that
  // those a score repeats all over (durations) lie close together.
  ns::NumberRun run_;
  std::vector<Slot> slots_;  // a power of two long, at most half full
  // The values of the last merge by slot (their bits), their numbers (a
  // number that is in the table too is the same object in both), and how
  // many values of each were not handed out by takeAtSlot yet, each a
  // reference its number holds; and an index of the slots by value. Apart,
  // so that the bits and counts are filled while merging and the numbers
  // made at their final size once.
  std::vector<std::uint64_t> mergedKeys_;
  std::vector<ns::Ref<ns::Number>> mergedNumbers_;
  std::vector<std::uint32_t> mergedCounts_;
  SlotIndex mergedIndex_;
};
