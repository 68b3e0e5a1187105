/*
 * Orders a weight's events by keys copied out of them and answers each order as a list of old
 * indices. The held objects are read before the added ones, so a fresh index below heldCount_
 * means a held object, and one refused object makes the whole result empty. sorting and merging
 * arrange copies of the keys, then pass them to take, which makes them the current keys.
 */
#include "Frameworks/Ombrette/Weight/EventOrder.h"

#include <algorithm>
#include <compare>

#include "Frameworks/Ombrette/Weight/MatrixEvent.h"

std::optional<EventOrder> EventOrder::of(const Items& held, const Events& added) {
  EventOrder order;
  order.heldCount_ = static_cast<std::uint32_t>(held.size());
  order.keys_.reserve(held.size() + added.size());
  for (const auto& o : held)
    if (!order.read(o.get())) return std::nullopt;
  for (const auto& o : added)
    if (!order.read(o.get())) return std::nullopt;
  return order;
}

bool EventOrder::read(const ns::Object* o) {
  if (!o || &o->classObject() != &MatrixEvent::staticClass()) return false;
  const auto& e = static_cast<const MatrixEvent&>(*o);
  const auto index = static_cast<std::uint32_t>(keys_.size());
  const std::uint32_t count = e.coordinateCount();
  // An event of six dimensions is a column of six coordinates; other
  // shapes come only from archives, and those are left to the events.
  const std::uint32_t most = RestWidth + 2;
  if (count > most || e.rows() > most || e.columns() != 1) return false;
  if (count > 2) {
    // Places go by index, so events with at most two coordinates leave unused gaps: the event at
    // index 3 has its third coordinate at 12.
    rest_.resize((std::size_t{index} + 1) * RestWidth);
    for (std::uint32_t k = 2; k < count; ++k) rest_[index * RestWidth + k - 2] = e.coordinate(k);
  }
  keys_.push_back({e.coordinate(0), e.coordinate(1), e.doubleValue(), index, e.space(),
                   static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(e.rows())});
  return true;
}

bool EventOrder::before(const Key& a, const Key& b) const {
  if (a.space != b.space) return a.space < b.space;
  const std::uint32_t n = std::min(a.count, b.count);
  for (std::uint32_t k = 0; k < n; ++k) {
    // weak_order ranks even NaNs and treats both zeros as equivalent, so the sort gets a
    // consistent order.
    const auto o = std::weak_order(at(a, k), at(b, k));
    if (o != 0) return o < 0;
  }
  return a.count < b.count;
}

bool EventOrder::smaller(const Key& a, const Key& b) const {
  if (a.space != b.space) return a.space < b.space;
  const std::uint32_t n = std::min(a.count, b.count);
  for (std::uint32_t k = 0; k < n; ++k) {
    const double x = at(a, k);
    const double y = at(b, k);
    if (x != y) return x < y;
  }
  // Count decides nothing here: (1, 2) and (1, 2, 5) tie.
  return false;
}

std::vector<std::uint32_t> EventOrder::take(std::vector<Key> ordered) {
  std::vector<std::uint32_t> out;
  out.reserve(ordered.size());
  // index keeps the position at reading, even after several reorderings.
  for (const auto& k : ordered) out.push_back(k.index);
  keys_ = std::move(ordered);
  heldCount_ = static_cast<std::uint32_t>(keys_.size());
  // The coordinates beyond the second stay where they were read.
  return out;
}

std::vector<std::uint32_t> EventOrder::sort() {
  std::vector<Key> keys(keys_.begin(), keys_.begin() + heldCount_);
  std::stable_sort(keys.begin(), keys.end(),
                   [this](const Key& a, const Key& b) { return before(a, b); });
  return take(std::move(keys));
}

double EventOrder::mean() const {
  double mean = 0;
  const auto n = static_cast<double>(keys_.size());
  for (const Key& k : keys_) mean = k.value / n + mean;
  return mean;
}

std::vector<std::uint32_t> EventOrder::merge() {
  // Among equal added objects the one added last goes first: the added
  // ones are sorted stably from the last.
  std::vector<Key> added(keys_.rbegin(), keys_.rend() - heldCount_);
  std::stable_sort(added.begin(), added.end(),
                   [this](const Key& a, const Key& b) { return smaller(a, b); });
  std::vector<Key> out;
  out.reserve(keys_.size());
  auto h = keys_.begin();
  const auto hEnd = keys_.begin() + heldCount_;
  for (const Key& e : added) {
    // Equal held objects wait behind the added one: held 1, 3, 5 and added 3, 3 (indices 3 and 4)
    // give 0, 4, 3, 1, 2.
    for (; h != hEnd && smaller(*h, e); ++h) out.push_back(*h);
    out.push_back(e);
  }
  out.insert(out.end(), h, hEnd);
  return take(std::move(out));
}
