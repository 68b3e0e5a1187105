#pragma once
// A weight's events as contiguous arrays, which is all that evaluation reads:
// the first and second coordinate and the value of each event in list order,
// the smallest and largest coordinate at each position, and whether the list
// was sorted. Made from the list's own interface whenever the events change,
// or from the numbers that sorting them has just read.
//
// The searches follow the evaluation rules' linear scans: up from lo while a
// condition holds, down from hi - 1 while it holds. While the list was
// sorted they are answered by binary search, which finds the same indices
// because the order is by first, then second coordinate. The searches over
// all events go through the columns (runs of equal first coordinate) and
// levels of every 16th column above them, as in a tree of fan-out 16 whose
// upper levels stay in the cache; a column's own events likewise through
// every 16th of them. So their cost hardly grows with the event count.
//
// Each value is kept beside the coordinate its last search reads (the first
// where the columns are the events, else the second), so that the place a
// search ends in is one read of memory with the values it gives.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "Frameworks/TQFoundation/HugePageAllocator.h"

class EventOrder;
class OrderedList;

class EventTable {
 public:
  explicit EventTable(const OrderedList& events);
  // Of the numbers an order read, in its order, as of a list sorted or not.
  EventTable(const EventOrder& events, bool sorted);

  std::int64_t count() const { return static_cast<std::int64_t>(keyed_.size()); }
  double c0(std::int64_t i) const {
    return keyedByFirst_ ? keyed_[static_cast<std::size_t>(i)].key
                         : other_[static_cast<std::size_t>(i)];
  }
  double c1(std::int64_t i) const {
    return keyedByFirst_ ? other_[static_cast<std::size_t>(i)]
                         : keyed_[static_cast<std::size_t>(i)].key;
  }
  double value(std::int64_t i) const { return keyed_[static_cast<std::size_t>(i)].value; }
  bool sorted() const { return sorted_; }

  // Over all events; positions beyond every event's coordinates read 0.
  double minAt(std::int32_t position) const;
  double maxAt(std::int32_t position) const;

  // The first event whose first coordinate is not below x (x > c0 fails),
  // or count().
  std::int64_t firstNotBelow(double x) const;
  // A column as its first and last event, and its number in a sorted list
  // (-1 otherwise).
  struct Column {
    std::int64_t first;
    std::int64_t last;
    std::int64_t index;
  };
  // The last event whose first coordinate is at most x (-1 for none), the
  // column it ends (when there is one) and the column after it (when it is
  // not the last event).
  struct Around {
    std::int64_t last;
    Column left;
    Column right;
  };
  Around around(double x) const;
  // Of a sorted list: how many events of a column, from its first, have a
  // second coordinate of at most y.
  std::int64_t atMost(const Column& c, double y) const;
  // Fetches where atMost(c, y) will read, so that the columns' reads of
  // memory overlap.
  void prefetchAtMost(const Column& c, double y) const {
    // Only columns long enough for its guess.
    if (c.index >= 0 && !c1SampleStart_.empty() && c.last - c.first >= std::int64_t{Fanout})
      prefetchWindow(static_cast<std::size_t>(c.first), static_cast<std::size_t>(c.last), minAt(1),
                     maxAt(1), y);
  }

  // The first index in [lo, hi) where going fails, or hi.
  template <class Going>
  std::int64_t up(std::int64_t lo, std::int64_t hi, Going going) const {
    if (!sorted_) {
      while (lo < hi && going(lo)) ++lo;
      return lo;
    }
    return lo + leadingRun(lo, hi, going);
  }

  // The last index in [lo, hi) where going fails, or lo - 1.
  template <class Going>
  std::int64_t down(std::int64_t lo, std::int64_t hi, Going going) const {
    if (!sorted_) {
      std::int64_t k = hi - 1;
      while (k >= lo && going(k)) --k;
      return k;
    }
    return lo + leadingRun(lo, hi, [&](std::int64_t i) { return !going(i); }) - 1;
  }

 private:
  // The length of the leading run of [lo, hi) where holds is true, for a
  // condition that holds on a leading run. Without branches in the loop, so
  // that independent searches overlap.
  template <class Holds>
  static std::int64_t leadingRun(std::int64_t lo, std::int64_t hi, Holds holds) {
    if (lo >= hi) return 0;
    std::int64_t base = lo;
    std::int64_t len = hi - lo;
    while (len > 1) {
      const std::int64_t half = len / 2;
      base = holds(base + half) ? base + half : base;
      len -= half;
    }
    return base - lo + (holds(base) ? 1 : 0);
  }

  using Doubles = std::vector<double, HugePageAllocator<double>>;
  // An event's value beside the coordinate its last search reads.
  struct Keyed {
    double key;
    double value;
  };
  // Keys read in place: every Stride-th double from at.
  template <std::size_t Stride>
  struct Keys {
    const double* at;
    std::size_t size;
    double operator[](std::size_t i) const { return at[i * Stride]; }
  };
  static Keys<1> keysOf(const Doubles& a) { return {a.data(), a.size()}; }
  Keys<2> keyed() const { return {&keyed_.data()->key, keyed_.size()}; }
  struct Bounds {
    double min;
    double max;
  };
  static constexpr std::size_t Fanout = 16;

  // Takes the coordinates at(k) of event i into the bounds of every
  // position, with its rows as positions.
  template <class At>
  void widen(std::size_t i, std::uint32_t rows, At at);
  // The columns and levels of a sorted list.
  void index();

  // The run of consecutive events with the first coordinate of event k, by
  // the scans as written.
  Column columnOf(std::int64_t k) const;
  // Of a sorted list: the number of leading columns whose first coordinate
  // satisfies holds (which holds on a leading run of them, ending at x).
  template <class Holds>
  std::int64_t leadingColumns(Holds holds, double x) const;
  // The same over the columns' first coordinates xs.
  template <class Xs, class Holds>
  std::int64_t leadingColumnsOf(Xs xs, Holds holds, double x) const;
  // Where the run of keys that hold ends in (lo, hi], keys[lo] holding,
  // when a window of Guess keys placed by interpolating x between a =
  // keys[lo] and b (about keys[hi]) is seen to hold it; nothing otherwise.
  // Where coordinates spread evenly this reads one place of the large
  // arrays instead of two or three.
  template <class Ks, class Holds>
  static std::optional<std::size_t> guessedEnd(Ks keys, std::size_t lo, std::size_t hi, double a,
                                               double b, double x, Holds holds);
  // Where the window starts that interpolating x between a at lo and b at
  // hi places, nothing beyond them: from a multiple of 4, so that over the
  // events its keys and values fill two cache lines.
  static std::optional<std::size_t> windowAt(std::size_t lo, std::size_t hi, double a, double b,
                                             double x) {
    const double t = (x - a) / (b - a);
    if (!(t >= 0 && t <= 1) || hi <= lo) return std::nullopt;
    const auto g = lo + static_cast<std::size_t>(t * static_cast<double>(hi - lo));
    return std::max(lo, (g > 0 ? g - 1 : 0) & ~std::size_t{3});
  }
  static constexpr std::size_t Guess = 8;
  // Fetches the window of events that windowAt places, while the cached
  // levels or samples that lead to the search's own guess are read; where
  // events spread evenly it is the same window.
  void prefetchWindow(std::size_t lo, std::size_t hi, double a, double b, double x) const;
  std::int64_t columnFirst(std::int64_t j) const {
    return columnFirst_.empty() ? j : columnFirst_[static_cast<std::size_t>(j)];
  }
  Column column(std::int64_t j) const { return {columnFirst(j), columnFirst(j + 1) - 1, j}; }

  std::vector<Keyed, HugePageAllocator<Keyed>> keyed_;
  // The other coordinate of each event.
  Doubles other_;
  bool keyedByFirst_ = true;
  std::vector<Bounds> bounds_;
  bool sorted_;
  // Of a sorted list with repeated first coordinates: each column's first
  // coordinate, and its first event followed by count(). Without repeats
  // the columns are the events themselves and both stay empty.
  Doubles columnX_;
  std::vector<std::int64_t> columnFirst_;
  // Levels of every 16th column's first coordinate, of every 16th of those,
  // and so on up to a level of at most 16.
  std::vector<Doubles> levels_;
  // Every 16th second coordinate of each column, from its first event, and
  // where each column's begin (then their count), when columns repeat.
  Doubles c1Sample_;
  std::vector<std::size_t> c1SampleStart_;
};
