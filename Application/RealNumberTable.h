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
// came (by stretches of their range in a large merge), so that the numbers
// a part takes in turn lie close together; takeAtSlot hands out a reference
// for each value of the slot.

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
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
  // The same, found by the value alone: for kinds whose values come in no
  // order (durations, velocity differences), which a cursor would miss.
  // Inline, as every note asks for one or two.
  ns::Number* numberOf(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const std::size_t found = find(bits);
    return made_[found != NotMade ? found : make(bits, value)].number.get();
  }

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
  // Where the probe for those bits begins in a table of that size (a power
  // of two). Fibonacci hashing: the top bits of the product depend on every
  // bit of the value (the low bits of a double are often all zero).
  static std::size_t slotOf(std::uint64_t bits, std::size_t size) {
    return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >>
                                    (64 - std::countr_zero(size)));
  }
  // The index in made order of those bits' number, NotMade when the table
  // has none.
  std::size_t find(std::uint64_t bits) const {
    if (slots_.empty()) return NotMade;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = slotOf(bits, slots_.size());; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.made == 0) return NotMade;
      if (slot.bits == bits) return slot.made - 1;
    }
  }
  // Makes the number of a value the table does not hold; answers its index.
  std::size_t make(std::uint64_t bits, double value);
  // Adds a number the table does not hold; answers its index.
  std::size_t insert(std::uint64_t bits, ns::Ref<ns::Number> number);
  void grow();
  // The number of a merged value; null for a value that was not merged.
  ns::Ref<ns::Number>* mergedNumber(std::uint64_t bits);
  // Open addressing of merged slots by their values' bits, in parts by
  // value: each stretch of the finite values' range (and the NaNs and
  // infinities) has a table of its own, at most half full and small enough
  // for the caches, so that a merge that enters the values part by part
  // finds its probes there, where one table of a large score's values lies
  // beyond them. An entry holds the slot plus one (0 where empty) and, in its
  // high half, a print of the bits that tells most values apart without
  // reading the slot's bits (keys, by slot).
  class SlotIndex {
   public:
    // Parts for a merge of count values whose finite ones lie from low to
    // high (none when low > high), none of them placed yet.
    void reset(std::size_t count, double low, double high);
    // How many parts reset makes for count values.
    static std::size_t partsFor(std::size_t count);
    std::uint32_t parts() const { return static_cast<std::uint32_t>(parts_.size()); }
    // Gives the part an empty table for that many values, after the part
    // before it: a merge places each part in turn just before it enters the
    // part's values, so that the table is in the caches then.
    void placePart(std::uint32_t part, std::uint32_t values);
    // No parts, and their memory given back.
    void clear();
    bool empty() const { return !entries_; }
    // The part of a value: by its place in the finite values' range, the
    // last part for those that are not finite; none outside the range. The
    // only part where there is one. Never smaller for a larger finite value.
    std::uint32_t partOf(double value) const {
      const auto last = static_cast<std::uint32_t>(parts_.size() - 1);
      if (last == 0) return 0;
      if (!(value >= low_ && value <= high_)) return std::isfinite(value) ? none : last;
      // Not below 0; infinite, or NaN without a scale, fail the test.
      const double at = (value - low_) * scale_;
      return at < static_cast<double>(last - 1) ? static_cast<std::uint32_t>(at) : last - 1;
    }
    // The slot of those bits; none when they have no entry.
    static constexpr std::uint32_t none = ~std::uint32_t{0};
    std::uint32_t find(std::uint64_t bits, const std::uint64_t* keys) const;
    // The same for bits whose value falls in the part.
    std::uint32_t findIn(std::uint32_t part, std::uint64_t bits, const std::uint64_t* keys) const;
    // Starts fetching the entry where the probe for those bits (of a value
    // of the part) begins.
    void prefetchIn(std::uint32_t part, std::uint64_t bits) const;
    // The same, entering the given slot for the bits when they have none.
    std::uint32_t findOrEnter(std::uint32_t part, std::uint64_t bits, const std::uint64_t* keys,
                              std::uint32_t slot);

   private:
    struct Part {
      std::uint32_t start;  // of its table in entries_
      std::uint32_t size;   // more than twice its values
    };
    // Where those bits' probe begins in the table of the part.
    static std::uint32_t home(std::uint64_t bits, const Part& part);
    template <class Found>
    std::uint32_t probe(std::uint32_t part, std::uint64_t bits, const std::uint64_t* keys,
                        Found atEmpty) const;
    double low_ = 0, high_ = 0, scale_ = 0;
    std::vector<Part> parts_;
    // Each part's table cleared when it is placed.
    std::unique_ptr<std::uint64_t[]> entries_;
  };
  // Merges values in no order, their indices grouped by part first.
  void mergeUnordered(std::span<const double> values, std::vector<std::uint32_t>& slots);
  // Enters the merge's value at i into the part's table (or finds its slot
  // there), and counts it for its slot.
  void mergeOne(std::span<const double> values, std::size_t i, std::uint32_t part,
                std::vector<std::uint32_t>& slots);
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
