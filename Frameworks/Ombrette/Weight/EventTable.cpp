#include "Frameworks/Ombrette/Weight/EventTable.h"

#include <algorithm>

#include "Frameworks/Ombrette/Weight/MatrixEvent.h"
#include "Frameworks/TQFoundation/OrderedList.h"

EventTable::EventTable(const OrderedList& events) : sorted_(events.isSorted()) {
  const auto n = static_cast<std::size_t>(events.count());
  c0_.resize(n);
  c1_.resize(n);
  value_.resize(n);
  std::vector<const MatrixEvent*> list(n);
  std::uint32_t positions = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // The list holds events only; anything else reads as an empty event.
    const auto* e = ns::as<MatrixEvent>(events.objectAtIndex(i));
    list[i] = e;
    if (!e) continue;
    c0_[i] = e->coordinate(0);
    c1_[i] = e->coordinate(1);
    value_[i] = e->doubleValue();
    positions = std::max(positions, e->rows());
  }
  bounds_.assign(positions, Bounds{0, 0});
  for (std::uint32_t k = 0; k < positions; ++k) {
    Bounds& b = bounds_[k];
    for (std::size_t i = 0; i < n; ++i) {
      const double x = list[i] ? list[i]->doubleValueAt(k) : 0;
      b.min = i == 0 ? x : std::min(b.min, x);
      b.max = i == 0 ? x : std::max(b.max, x);
    }
  }
}

double EventTable::minAt(std::int32_t position) const {
  const auto p = static_cast<std::size_t>(position);
  return position >= 0 && p < bounds_.size() ? bounds_[p].min : 0;
}

double EventTable::maxAt(std::int32_t position) const {
  const auto p = static_cast<std::size_t>(position);
  return position >= 0 && p < bounds_.size() ? bounds_[p].max : 0;
}
