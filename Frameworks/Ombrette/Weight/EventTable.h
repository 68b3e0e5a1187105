#pragma once
// A weight's events as contiguous arrays, which is all that evaluation reads:
// the first and second coordinate and the value of each event in list order,
// the smallest and largest coordinate at each position, and whether the list
// was sorted. Made from the list's own interface whenever the events change.
//
// The searches follow the evaluation rules' linear scans: up from lo while a
// condition holds, down from hi - 1 while it holds. While the list was
// sorted they are answered by binary search, which finds the same indices
// because the order is by first, then second coordinate.

#include <cstdint>
#include <vector>

class OrderedList;

class EventTable {
 public:
  explicit EventTable(const OrderedList& events);

  std::int64_t count() const { return static_cast<std::int64_t>(value_.size()); }
  double c0(std::int64_t i) const { return c0_[static_cast<std::size_t>(i)]; }
  double c1(std::int64_t i) const { return c1_[static_cast<std::size_t>(i)]; }
  double value(std::int64_t i) const { return value_[static_cast<std::size_t>(i)]; }
  bool sorted() const { return sorted_; }

  // Over all events; positions beyond every event's coordinates read 0.
  double minAt(std::int32_t position) const;
  double maxAt(std::int32_t position) const;

  // The first index in [lo, hi) where going fails, or hi.
  template <class Going>
  std::int64_t up(std::int64_t lo, std::int64_t hi, Going going) const {
    if (!sorted_) {
      while (lo < hi && going(lo)) ++lo;
      return lo;
    }
    while (lo < hi) {
      const std::int64_t mid = lo + (hi - lo) / 2;
      if (going(mid))
        lo = mid + 1;
      else
        hi = mid;
    }
    return lo;
  }

  // The last index in [lo, hi) where going fails, or lo - 1.
  template <class Going>
  std::int64_t down(std::int64_t lo, std::int64_t hi, Going going) const {
    if (!sorted_) {
      std::int64_t k = hi - 1;
      while (k >= lo && going(k)) --k;
      return k;
    }
    while (lo < hi) {
      const std::int64_t mid = lo + (hi - lo) / 2;
      if (going(mid))
        hi = mid;
      else
        lo = mid + 1;
    }
    return lo - 1;
  }

 private:
  struct Bounds {
    double min;
    double max;
  };

  std::vector<double> c0_;
  std::vector<double> c1_;
  std::vector<double> value_;
  std::vector<Bounds> bounds_;
  bool sorted_;
};
