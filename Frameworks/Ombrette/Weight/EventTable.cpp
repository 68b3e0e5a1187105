#include "Frameworks/Ombrette/Weight/EventTable.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "Frameworks/Ombrette/Weight/EventOrder.h"
#include "Frameworks/Ombrette/Weight/MatrixEvent.h"
#include "Frameworks/TQFoundation/OrderedList.h"

EventTable::EventTable(const OrderedList& events) : sorted_(events.isSorted()) {
  const auto n = static_cast<std::size_t>(events.count());
  keyed_.resize(n);
  other_.resize(n);
  // The list holds events only; anything else reads as an empty event.
  const auto eventAt = [&events](std::size_t i) {
    return ns::as<MatrixEvent>(events.objectAtIndex(i));
  };
  bool columns = true;
  for (std::size_t i = 0; i < n; ++i) {
    const MatrixEvent* e = eventAt(i);
    columns = columns && (!e || e->columns() == 1);
    widen(i, e ? e->rows() : 0, [e](std::uint32_t k) { return e ? e->doubleValueAt(k) : 0; });
    if (!e) continue;
    keyed_[i] = {e->coordinate(0), e->doubleValue()};
    other_[i] = e->coordinate(1);
  }
  // Other shapes (from archives) read entries beyond their rows too.
  for (std::size_t i = 0; !columns && i < n; ++i) {
    const MatrixEvent* e = eventAt(i);
    widen(i, 0, [e](std::uint32_t k) { return e ? e->doubleValueAt(k) : 0; });
  }
  if (sorted_) index();
}

EventTable::EventTable(const EventOrder& events, bool sorted) : sorted_(sorted) {
  const std::size_t n = events.count();
  keyed_.resize(n);
  other_.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    widen(i, events.rows(i), [&](std::uint32_t k) { return events.valueAt(i, k); });
    keyed_[i] = {events.firstCoordinate(i), events.value(i)};
    other_[i] = events.secondCoordinate(i);
  }
  if (sorted_) index();
}

template <class At>
void EventTable::widen(std::size_t i, std::uint32_t rows, At at) {
  // A column reads 0 beyond its rows, as every event before read at a
  // position first seen here.
  if (rows > bounds_.size()) bounds_.resize(rows, Bounds{0, 0});
  for (std::uint32_t k = 0; k < bounds_.size(); ++k) {
    const double x = at(k);
    Bounds& b = bounds_[k];
    b.min = i == 0 ? x : std::min(b.min, x);
    b.max = i == 0 ? x : std::max(b.max, x);
  }
}

void EventTable::index() {
  const std::size_t n = keyed_.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0 && c0(i) == c0(i - 1)) continue;
    columnX_.push_back(c0(i));
    columnFirst_.push_back(static_cast<std::int64_t>(i));
  }
  if (columnX_.size() == n) {
    columnX_.clear();
    columnFirst_.clear();
  } else {
    // The columns' own searches read the second coordinate.
    for (std::size_t i = 0; i < n; ++i) std::swap(keyed_[i].key, other_[i]);
    keyedByFirst_ = false;
    columnFirst_.push_back(static_cast<std::int64_t>(n));
    for (std::size_t j = 0; j + 1 < columnFirst_.size(); ++j) {
      c1SampleStart_.push_back(c1Sample_.size());
      for (auto i = columnFirst_[j]; i < columnFirst_[j + 1]; i += Fanout)
        c1Sample_.push_back(c1(i));
    }
    c1SampleStart_.push_back(c1Sample_.size());
  }
  const auto sampled = [](auto below) {
    Doubles level;
    for (std::size_t j = 0; j < below.size; j += Fanout) level.push_back(below[j]);
    return level;
  };
  if ((columnX_.empty() ? n : columnX_.size()) > Fanout)
    levels_.push_back(columnX_.empty() ? sampled(keyed()) : sampled(keysOf(columnX_)));
  while (!levels_.empty() && levels_.back().size() > Fanout)
    levels_.push_back(sampled(keysOf(levels_.back())));
}

namespace {
// How many of a[from..to) hold: the length of their leading run where
// holds holds on a leading run. Counted without branches, so that the few
// cache lines are fetched at once.
template <class Keys, class Holds>
std::size_t counted(const Keys& a, std::size_t from, std::size_t to, Holds holds) {
  std::size_t n = 0;
  for (std::size_t k = from; k < to; ++k) n += holds(a[k]) ? 1 : 0;
  return n;
}
}  // namespace

template <class Ks, class Holds>
std::optional<std::size_t> EventTable::guessedEnd(Ks keys, std::size_t lo, std::size_t hi, double a,
                                                  double b, double x, Holds holds) {
  const auto from = windowAt(lo, hi, a, b, x);
  if (!from) return std::nullopt;
  const std::size_t to = std::min(*from + Guess - 1, hi);
  if (!holds(keys[*from]) || holds(keys[to])) return std::nullopt;
  return *from + 1 + counted(keys, *from + 1, to, holds);
}

void EventTable::prefetchWindow(std::size_t lo, std::size_t hi, double a, double b,
                                double x) const {
  if (const auto from = windowAt(lo, hi, a, b, x)) {
    __builtin_prefetch(&keyed_[*from]);
    __builtin_prefetch(&keyed_[std::min(*from + Guess - 1, hi)]);
  }
}

template <class Holds>
std::int64_t EventTable::leadingColumns(Holds holds, double x) const {
  // Over the events, the keys are read at their place beside the values.
  if (!columnX_.empty()) return leadingColumnsOf(keysOf(columnX_), holds, x);
  if (levels_.size() >= 2)
    prefetchWindow(0, keyed_.size() - 1, keyed_.front().key, keyed_.back().key, x);
  return leadingColumnsOf(keyed(), holds, x);
}

template <class Xs, class Holds>
std::int64_t EventTable::leadingColumnsOf(Xs xs, Holds holds, double x) const {
  // From the top level down: knowing the run p over a level, entry p - 1 of
  // it holds and entry p does not, and these are entries (p - 1) * Fanout
  // and p * Fanout of the level below; only the entries between are counted.
  const auto run = [&](std::size_t k, std::size_t from, std::size_t to) {
    return k == 0 ? counted(xs, from, std::min(to, xs.size), holds)
                  : counted(levels_[k - 1], from, std::min(to, levels_[k - 1].size()), holds);
  };
  std::size_t k = levels_.size();
  std::size_t p = run(k, 0, Fanout);
  while (k > 0 && p > 0) {
    if (k == 2) {
      // Entry p - 1 of this level holds and entry p does not: the run ends
      // in (lo, hi] of xs.
      const Doubles& sampled = levels_[1];
      const std::size_t lo = (p - 1) * Fanout * Fanout;
      const std::size_t hi = std::min(p * Fanout * Fanout, xs.size - 1);
      const double b = p < sampled.size() ? sampled[p] : xs[xs.size - 1];
      if (const auto r = guessedEnd(xs, lo, hi, sampled[p - 1], b, x, holds))
        return static_cast<std::int64_t>(*r);
    }
    --k;
    const std::size_t from = (p - 1) * Fanout + 1;
    p = from + run(k, from, p * Fanout);
  }
  return static_cast<std::int64_t>(p);
}

EventTable::Column EventTable::columnOf(std::int64_t k) const {
  const double x = c0(k);
  return {down(0, k, [&](std::int64_t i) { return c0(i) == x; }) + 1,
          up(k + 1, count(), [&](std::int64_t i) { return c0(i) == x; }) - 1, -1};
}

std::int64_t EventTable::firstNotBelow(double x) const {
  if (!sorted_) return up(0, count(), [&](std::int64_t i) { return x > c0(i); });
  return columnFirst(leadingColumns([x](double c) { return x > c; }, x));
}

EventTable::Around EventTable::around(double x) const {
  const std::int64_t n = count();
  if (!sorted_) {
    const std::int64_t h = down(0, n, [&](std::int64_t i) { return !(c0(i) <= x); });
    return {h, h >= 0 ? columnOf(h) : Column{0, -1, -1},
            h < n - 1 ? columnOf(h + 1) : Column{n, n - 1, -1}};
  }
  const std::int64_t j = leadingColumns([x](double c) { return c <= x; }, x);
  const std::int64_t columns = columnX_.empty() ? n : static_cast<std::int64_t>(columnX_.size());
  return {columnFirst(j) - 1, j > 0 ? column(j - 1) : Column{0, -1, -1},
          j < columns ? column(j) : Column{n, n - 1, -1}};
}

std::int64_t EventTable::atMost(const Column& c, double y) const {
  const auto holds = [y](double v) { return v <= y; };
  if (c.index < 0 || c1SampleStart_.empty())
    return leadingRun(c.first, c.last + 1, [&](std::int64_t i) { return holds(c1(i)); });
  // As over the columns: the run over the column's samples, then within the
  // 16 events after the last sample that holds.
  const auto j = static_cast<std::size_t>(c.index);
  const std::size_t s0 = c1SampleStart_[j];
  const std::size_t s1 = c1SampleStart_[j + 1];
  // Between the first and last sample, a guess first.
  const auto first = static_cast<std::size_t>(c.first);
  if (const std::size_t last = first + (s1 - s0 - 1) * Fanout;
      s1 - s0 > 1 && holds(c1Sample_[s0]) && !holds(c1Sample_[s1 - 1])) {
    if (const auto r = guessedEnd(keyed(), first, last, c1Sample_[s0], c1Sample_[s1 - 1], y, holds))
      return static_cast<std::int64_t>(*r - first);
  }
  const std::size_t p = counted(c1Sample_, s0, s1, holds);
  if (p == 0) return 0;
  const auto from = static_cast<std::size_t>(c.first) + (p - 1) * Fanout + 1;
  const auto to = std::min(static_cast<std::size_t>(c.first) + p * Fanout,
                           static_cast<std::size_t>(c.last + 1));
  return static_cast<std::int64_t>((p - 1) * Fanout + 1 + counted(keyed(), from, to, holds));
}

double EventTable::minAt(std::int32_t position) const {
  const auto p = static_cast<std::size_t>(position);
  return position >= 0 && p < bounds_.size() ? bounds_[p].min : 0;
}

double EventTable::maxAt(std::int32_t position) const {
  const auto p = static_cast<std::size_t>(position);
  return position >= 0 && p < bounds_.size() ? bounds_[p].max : 0;
}
