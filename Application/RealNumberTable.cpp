#include "Application/RealNumberTable.h"

#include <algorithm>
#include <bit>

namespace {

// Fibonacci hashing: the top bits of the product depend on every bit of the
// value (the low bits of a double are often all zero).
std::size_t slotOf(std::uint64_t bits, std::size_t size) {
  return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> (64 - std::countr_zero(size)));
}

// The bits of a double as a key that orders values as numbers do (and
// -0.0 before 0.0, each NaN at an end), one key for each bit pattern.
constexpr std::uint64_t signBit = std::uint64_t{1} << 63;
std::uint64_t orderKeyOf(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  return bits & signBit ? ~bits : bits | signBit;
}
std::uint64_t bitsOfKey(std::uint64_t key) { return key & signBit ? key & ~signBit : ~key; }

// A piece of a run that ascends: where it is and where it ends.
struct Piece {
  std::size_t at, end;
};

// A key no value has: a value with the greatest key is kept out of the
// pieces, so that the tournament can mark a piece that is used up.
constexpr std::uint64_t usedUp = ~std::uint64_t{0};

}  // namespace

ns::Number* RealNumberTable::numberFor(double value, Cursor& cursor) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  // The one found last, then the one made after it: two tests, no loop.
  const std::size_t last = cursor.last_;
  if (last < made_.size() && made_[last].bits == bits) return made_[last].number.get();
  if (last + 1 < made_.size() && made_[last + 1].bits == bits) {
    cursor.last_ = last + 1;
    return made_[last + 1].number.get();
  }
  cursor.last_ = indexOf(bits, value);
  return made_[cursor.last_].number.get();
}

void RealNumberTable::prefetchSlot(std::uint32_t slot) const {
  __builtin_prefetch(&mergedNumbers_[slot], 1);
  __builtin_prefetch(&mergedCounts_[slot], 1);
  __builtin_prefetch(&mergedKeys_[slot]);
}

void RealNumberTable::prefetchValue(double value) const {
  if (!slots_.empty())
    __builtin_prefetch(&slots_[slotOf(std::bit_cast<std::uint64_t>(value), slots_.size())]);
}

std::vector<std::uint32_t> RealNumberTable::mergeRuns(std::span<const double> values,
                                                      std::span<const std::size_t> runEnds) {
  foldMerged();
  // Each run in ascending pieces: one piece for a run that ascends.
  std::vector<Piece> pieces;
  std::vector<std::size_t> greatest;  // the values of key usedUp
  std::size_t begin = 0;
  for (const std::size_t end : runEnds) {
    std::uint64_t last = usedUp;
    for (std::size_t i = begin; i < end; ++i) {
      const std::uint64_t key = orderKeyOf(values[i]);
      if (key == usedUp) {
        greatest.push_back(i);
        last = usedUp;
        continue;
      }
      if (last == usedUp || key < last) pieces.push_back({i, i});
      pieces.back().end = i + 1;
      last = key;
    }
    begin = end;
  }
  // A tournament over the pieces' next keys: a node holds the loser of the
  // match below it, key and piece, so that after a piece moves on only its
  // path is played again, without a branch on the keys, and with the
  // winner's key at hand rather than read again at each match.
  struct Entry {
    std::uint64_t key;
    std::uint32_t piece;
  };
  const std::size_t leaves = std::bit_ceil(std::max<std::size_t>(pieces.size(), 1));
  std::vector<Entry> losers(leaves);
  Entry winner{};
  {
    std::vector<Entry> winners(2 * leaves);
    for (std::size_t p = 0; p < leaves; ++p)
      winners[leaves + p] = {p < pieces.size() ? orderKeyOf(values[pieces[p].at]) : usedUp,
                             static_cast<std::uint32_t>(p)};
    for (std::size_t node = leaves - 1; node >= 1; --node) {
      const Entry a = winners[2 * node], b = winners[2 * node + 1];
      const bool bWins = b.key < a.key;
      winners[node] = bWins ? b : a;
      losers[node] = bWins ? a : b;
    }
    winner = winners[1];
  }
  // Room for every value distinct: reserved, not touched, so that the
  // arrays never move while growing.
  mergedKeys_.reserve(values.size());
  mergedCounts_.reserve(values.size());
  const auto slotFor = [&](std::uint64_t key) __attribute__((always_inline)) {
    if (mergedKeys_.empty() || mergedKeys_.back() != key) {
      mergedKeys_.push_back(key);
      mergedCounts_.push_back(0);
    }
    ++mergedCounts_.back();
    return static_cast<std::uint32_t>(mergedKeys_.size() - 1);
  };
  std::vector<std::uint32_t> slots(values.size());
  while (winner.key != usedUp) {
    Piece& piece = pieces[winner.piece];
    slots[piece.at] = slotFor(winner.key);
    std::uint64_t key = ++piece.at < piece.end ? orderKeyOf(values[piece.at]) : usedUp;
    std::uint64_t from = winner.piece;
    for (std::size_t node = (winner.piece + leaves) >> 1; node >= 1; node >>= 1) {
      // Masks rather than a choice: the compiler makes a choice with a
      // store in it a branch, which the keys' order mispredicts.
      const Entry other = losers[node];
      const std::uint64_t otherWins = -static_cast<std::uint64_t>(other.key < key);
      losers[node] = {(other.key & ~otherWins) | (key & otherWins),
                      static_cast<std::uint32_t>((other.piece & ~otherWins) | (from & otherWins))};
      key = (key & ~otherWins) | (other.key & otherWins);
      from = (from & ~otherWins) | (other.piece & otherWins);
    }
    winner = {key, static_cast<std::uint32_t>(from)};
  }
  for (const std::size_t i : greatest) slots[i] = slotFor(usedUp);
  makeMerged();
  return slots;
}

void RealNumberTable::makeMerged() {
  mergedNumbers_.resize(mergedKeys_.size());
  // Made in the order of their values, side by side, each holding a
  // reference for every value of its slot besides the table's own: taking
  // them then touches neither the numbers nor memory of their own.
  ns::NumberRun run(mergedKeys_.size());  // at most
  for (std::size_t slot = 0; slot < mergedKeys_.size(); ++slot) {
    const std::uint64_t bits = bitsOfKey(mergedKeys_[slot]);
    // Values the table made before keep their numbers.
    const std::size_t found = made_.empty() ? NotMade : find(bits);
    ns::Ref<ns::Number>& number = mergedNumbers_[slot];
    number = found != NotMade ? made_[found].number : run.real(std::bit_cast<double>(bits));
    for (std::uint32_t i = 0; i < mergedCounts_[slot]; ++i) number->retain();
  }
}

void RealNumberTable::releaseMerged() noexcept {
  // The numbers were made long before and are out of the caches: each is
  // fetched a few slots ahead of its release.
  constexpr std::size_t ahead = 8;
  const std::size_t made = mergedNumbers_.size();
  for (std::size_t slot = 0; slot < made; ++slot) {
    if (slot + ahead < made)
      if (const ns::Number* later = mergedNumbers_[slot + ahead].get())
        __builtin_prefetch(later, 1);
    const ns::Ref<ns::Number> number = std::move(mergedNumbers_[slot]);
    for (std::uint32_t i = 0; i < mergedCounts_[slot]; ++i) number->release();
  }
  mergedKeys_ = {};
  mergedNumbers_ = {};
  mergedCounts_ = {};
}

ns::Ref<ns::Number>* RealNumberTable::mergedNumber(std::uint64_t bits) {
  const double value = std::bit_cast<double>(bits);
  const std::uint64_t key = orderKeyOf(value);
  const auto at = std::lower_bound(mergedKeys_.begin(), mergedKeys_.end(), key);
  if (at == mergedKeys_.end() || *at != key) return nullptr;
  return &mergedNumbers_[static_cast<std::size_t>(at - mergedKeys_.begin())];
}

void RealNumberTable::foldMerged() {
  for (std::size_t slot = 0; slot < mergedKeys_.size(); ++slot) {
    const std::uint64_t bits = bitsOfKey(mergedKeys_[slot]);
    if (find(bits) == NotMade) insert(bits, mergedNumbers_[slot]);
  }
  releaseMerged();
}

std::size_t RealNumberTable::find(std::uint64_t bits) const {
  if (slots_.empty()) return NotMade;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = slotOf(bits, slots_.size());; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.made == 0) return NotMade;
    if (slot.bits == bits) return slot.made - 1;
  }
}

std::size_t RealNumberTable::indexOf(std::uint64_t bits, double value) {
  const std::size_t found = find(bits);
  if (found != NotMade) return found;
  // A merged value has its number there: the table takes a share of it.
  const ns::Ref<ns::Number>* merged = mergedNumber(bits);
  return insert(bits, merged ? *merged : run_.real(value));
}

std::size_t RealNumberTable::insert(std::uint64_t bits, ns::Ref<ns::Number> number) {
  if (2 * (made_.size() + 1) > slots_.size()) grow();
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = slotOf(bits, slots_.size());
  while (slots_[i].made != 0) i = (i + 1) & mask;
  made_.push_back({bits, std::move(number)});
  slots_[i] = {bits, made_.size()};
  return made_.size() - 1;
}

void RealNumberTable::grow() {
  slots_.assign(slots_.empty() ? 64 : 2 * slots_.size(), Slot{});
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t m = 0; m < made_.size(); ++m) {
    std::size_t i = slotOf(made_[m].bits, slots_.size());
    while (slots_[i].made != 0) i = (i + 1) & mask;
    slots_[i] = {made_[m].bits, m + 1};
  }
}
