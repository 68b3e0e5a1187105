#pragma once
// Weights, events and archive round trips for the weight tests.

#include <string>
#include <vector>

#include "Frameworks/Ombrette/Weight/Weight.h"
#include "Platform/Foundation/Archiver.h"
#include "Platform/Foundation/Unarchiver.h"

inline ns::Ref<MatrixEvent> point(std::uint8_t space, std::vector<double> coords,
                                  double value = 0) {
  auto e = MatrixEvent::newFromPointerWithSpace(coords.data(), space);
  e->setDoubleValue(value);
  return e;
}

// A weight over E (or E and H) from (coordinates..., value) rows, sorted.
inline ns::Ref<Weight> weightOf(std::uint8_t space, std::vector<std::vector<double>> rows,
                                double tolerance = 0.5) {
  auto w = ns::make<Weight>();
  w->setSpaceTo(space);
  for (auto& r : rows) {
    const double v = r.back();
    r.pop_back();
    w->addEvent(point(space, r, v).get());
  }
  w->sort();
  w->setTolerance(tolerance);
  return w;
}

template <class T>
ns::Ref<T> roundTrip(const ns::Object* o) {
  ns::Ref<ns::Data> data = ns::Archiver::archivedDataWithRootObject(o);
  return ns::as<T>(ns::Unarchiver::unarchiveObjectWithData(*data));
}
