// LocalGestura: the kernel, the frame, the initial set and the hierarchy.
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "Frameworks/Gestura/LocalGestura.h"

namespace {

// A space is a number whose bit i stands for dimension i, so six dimensions give 2^6 = 64 spaces,
// 0 to 63.
constexpr std::int32_t DimensionCount = 6;
constexpr std::int32_t SpaceCount = 64;

bool isDimension(std::int32_t i) { return i >= 0 && i < DimensionCount; }

// Just above x, so that x lies inside the half-open interval: 1e-6 above,
// or the next double where that much is lost to rounding.
double above(double x) { return std::max(x + 1e-6, std::nextafter(x, INFINITY)); }

}  // namespace

// The answer points into the list itself, so a caller about to change that list must copy the
// elements first. An immutable array answers none.
const std::vector<ns::Ref<ns::Object>>* LocalGestura::eventListItems(const ns::Object* list) {
  if (auto* ordered = ns::as<OrderedList>(list)) return &ordered->myArray()->items();
  auto* array = ns::as<ns::Array>(list);
  return array && array->isMutable() ? &array->items() : nullptr;
}

// ---- the kernel

bool LocalGestura::replaceKernel(ns::Object* list,
                                 const std::function<bool(const MatrixEvent&)>& keeps) {
  const std::vector<ns::Ref<ns::Object>>* items = eventListItems(list);
  if (!items) return false;
  const std::vector<ns::Ref<ns::Object>> events = *items;  // the list may be the kernel itself
  invalidate();
  // Holds bare pointers, which stay valid because events keeps a reference to each object. Hash
  // and equality go by the objects' own, so a second equal event is not inserted and is left out.
  std::unordered_set<const ns::Object*, ns::ObjectHash, ns::ObjectEqual> seen;
  myKernel->empty();
  for (const auto& o : events) {
    auto* e = ns::as<MatrixEvent>(o.get());
    if (e && keeps(*e) && seen.insert(e).second) myKernel->addObject(e);
  }
  // kernelHolds searches a sorted kernel by halves and an unsorted one from end to end.
  myKernel->sort();
  return true;
}

LocalGestura* LocalGestura::setKernel(ns::Object* list) {
  if (!eventListItems(list)) return this;
  // Resetting the frame does not invalidate by itself; replaceKernel does so next. The daughters
  // are then given the finished kernel, sorted and without duplicates, and pass it on to their
  // own.
  resetFrameToKernel(list);
  replaceKernel(list, [](const MatrixEvent&) { return true; });
  for (const auto& d : myDaughters->items()) static_cast<LocalGestura&>(*d).setKernel(myKernel);
  return this;
}

bool LocalGestura::kernelHolds(const MatrixEvent* e) const {
  if (!myKernel->isSorted()) return myKernel->indexOfObject(e) != ns::NotFound;
  const std::vector<ns::Ref<ns::Object>>& items = myKernel->myArray()->items();
  auto order = [e](const ns::Ref<ns::Object>& k) {
    return static_cast<const MatrixEvent&>(*k).compareTo(e);
  };
  // Finds the first event not ordered before e, then tests the run that compares as 0, since equal
  // order alone is not taken as equality.
  auto at = std::partition_point(items.begin(), items.end(),
                                 [&](const ns::Ref<ns::Object>& k) { return order(k) < 0; });
  for (; at != items.end() && order(*at) == 0; ++at)
    if ((*at)->isEqual(e)) return true;
  return false;
}

// ---- the frame

const FrameInterval* LocalGestura::frameAt(std::int32_t i) const {
  return isDimension(i) ? &myFrame[static_cast<std::size_t>(i)] : nullptr;
}

LocalGestura* LocalGestura::setFrameAt(const FrameInterval& interval, std::int32_t i) {
  if (!isDimension(i)) return this;
  // Both edges are taken as given, without checking that the origin lies below the end.
  intervalAt(i) = interval;
  invalidate();
  return this;
}

// The caller must have checked the dimension. An edge other than 0 is written to the end here.
bool LocalGestura::changeEdge(std::int32_t edge, std::int32_t i, double x) {
  FrameInterval& f = intervalAt(i);
  double& value = edge == 0 ? f.origin : f.end;
  // A value that is not a number counts as a change.
  if (value == x) return false;
  value = x;
  return true;
}

LocalGestura* LocalGestura::setFrameOriginAt(double x, std::int32_t i) {
  if (isDimension(i) && changeEdge(0, i, x)) invalidate();
  return this;
}

LocalGestura* LocalGestura::setFrameEndAt(double x, std::int32_t i) {
  if (isDimension(i) && changeEdge(1, i, x)) invalidate();
  return this;
}

double LocalGestura::frameOriginAt(std::int32_t i) const { return edgeOfFrameAt(0, i); }

double LocalGestura::frameEndAt(std::int32_t i) const { return edgeOfFrameAt(1, i); }

LocalGestura* LocalGestura::setEdgeOfFrameAtTo(std::int32_t edge, std::int32_t i, double x) {
  if (!isDimension(i)) return this;
  if (edge == 0 || edge == 1) changeEdge(edge, i, x);
  invalidate();
  return this;
}

double LocalGestura::edgeOfFrameAt(std::int32_t edge, std::int32_t i) const {
  // An invalid edge or dimension reads 0, which looks the same as an edge that lies at 0.
  if (!isDimension(i) || (edge != 0 && edge != 1)) return 0;
  const FrameInterval& f = myFrame[static_cast<std::size_t>(i)];
  return edge == 0 ? f.origin : f.end;
}

bool LocalGestura::frameContains(const MatrixEvent* e) const {
  if (!e || e->dimension() == 0) return false;
  for (std::int32_t i = 0; i < DimensionCount; ++i) {
    // Only the dimensions the event has are tested; the others cannot exclude it.
    if (!e->spaceAt(i)) continue;
    const double x = e->doubleValueAtIndex(i);
    const FrameInterval& f = myFrame[static_cast<std::size_t>(i)];
    // Written as a negation so that a coordinate or edge that is not a number counts as outside.
    // An interval (0, 0) holds nothing, as its end is excluded.
    if (!(f.origin <= x && x < f.end)) return false;
  }
  return true;
}

LocalGestura* LocalGestura::extendFrameToEvent(const MatrixEvent* e) {
  if (!e) return this;
  for (std::int32_t i = 0; i < DimensionCount; ++i) {
    if (!e->spaceAt(i)) continue;
    const double x = e->doubleValueAtIndex(i);
    FrameInterval& f = intervalAt(i);
    // The interval only grows. With (2, 5), x = 1 moves the origin to 1, while x = 5 moves the end
    // to 5.000001. At 1e12 adding 1e-6 is lost to rounding, so the end becomes the next double.
    if (x < f.origin) f.origin = x;
    if (x >= f.end) f.end = above(x);
  }
  return this;
}

LocalGestura* LocalGestura::extendFrameToSimplex(Simplex* s) {
  if (!s) return this;
  for (std::int32_t p = 0; p < s->pointCount(); ++p) extendFrameToEvent(s->pointAt(p).get());
  return this;
}

LocalGestura* LocalGestura::extendFrameToInitialSet(InitialSet* s) {
  if (!s) return this;
  for (std::int32_t i = 0; i < s->listCount(); ++i) {
    InitialSet* element = s->initialSetAt(i);
    // Nested sets are followed down until simplexes are reached, whose points extend the frame.
    if (element->isInitialSimplex())
      extendFrameToSimplex(element->simplex());
    else
      extendFrameToInitialSet(element);
  }
  return this;
}

LocalGestura* LocalGestura::extendFrameToKernel(ns::Object* list) {
  // An element that is no event becomes null in the cast, and extendFrameToEvent ignores null.
  if (const auto* items = eventListItems(list))
    for (const auto& o : *items) extendFrameToEvent(ns::as<MatrixEvent>(o.get()));
  return this;
}

LocalGestura* LocalGestura::extendFrameTo(ns::Object* o) {
  if (auto* set = ns::as<InitialSet>(o))
    extendFrameToInitialSet(set);
  else if (auto* simplex = ns::as<Simplex>(o))
    extendFrameToSimplex(simplex);
  else if (auto* array = ns::as<ns::Array>(o); array && array->isMutable())
    extendFrameToKernel(array);
  else if (auto* e = ns::as<MatrixEvent>(o))
    extendFrameToEvent(e);
  // The specific extenders above change the frame without invalidating, so it is done once here,
  // even when the object matched none of them.
  invalidate();
  return this;
}

LocalGestura* LocalGestura::resetFrameToKernel(ns::Object* list) {
  const auto* items = eventListItems(list);
  if (!items) return this;
  for (std::int32_t i = 0; i < DimensionCount; ++i) {
    FrameInterval& f = intervalAt(i);
    // Each interval collapses onto the first event that has the dimension, since extending from
    // (0, 0) would keep 0 inside. Events at 4, 2 and 7 give (4, 4) and then, after extending, (2,
    // 7.000001). A dimension no event has keeps the default interval.
    f = {};
    for (const auto& o : *items)
      if (auto* e = ns::as<MatrixEvent>(o.get()); e && e->spaceAt(i)) {
        f.origin = f.end = e->doubleValueAtIndex(i);
        break;
      }
  }
  return extendFrameToKernel(list);
}

// ---- the initial set

LocalGestura* LocalGestura::setInitialSet(ns::Object* set) {
  if (set == myInitialSet.get()) return this;
  ns::Ref<LGInitialSet> s = ns::as<LGInitialSet>(set);
  // An object of another class changes nothing, while null goes on and clears the set.
  if (set && !s) return this;
  if (s && s->ownerLG()) s = ns::as<LGInitialSet>(s->copy());
  myInitialSet = nullptr;
  // The set is restricted to the frame before it is installed. If it does not accept this owner,
  // the score is left without an initial set.
  if (s && s->setOwnerLG(this)) {
    s->restrictTo(this);
    myInitialSet = s;
  }
  invalidate();
  return this;
}

bool LocalGestura::containsDefaultInitialSet(InitialSet* s) const {
  if (!s || !s->isInitialSimplex() || !myInitialSet) return false;
  const InitialSet* last = myInitialSet->lastInitialSet();
  return last && last->contains(s);
}

// ---- the hierarchy

Hierarchy LocalGestura::defaultHierarchy() {
  Hierarchy flags;
  for (std::int32_t i = 0; i < SpaceCount; ++i) {
    // A paired dimension (D, G, C) counts only with its base (E, H, L).
    bool allowed = true;
    // Bit b + 3 needs bit b. Space 9 (bits 0 and 3) is flagged, space 8 (bit 3 alone) is not. Each
    // pair has three permitted states, so 27 of the 64 spaces are flagged, 0 and 63 among them.
    for (std::int32_t b = 0; b < 3; ++b)
      if ((i >> (b + 3) & 1) && !(i >> b & 1)) allowed = false;
    flags[static_cast<std::size_t>(i)] = allowed ? 1 : 0;
  }
  return flags;
}

LocalGestura* LocalGestura::setHierarchy(const Hierarchy& flags) {
  myHierarchy = flags;
  invalidate();
  return this;
}

LocalGestura* LocalGestura::setHierarchyAtTo(std::int32_t i, bool flag) {
  // Setting a flag to the value it already has keeps the calculated results.
  if (i < 0 || i >= SpaceCount || hierarchyAt(i) == flag) return this;
  myHierarchy[static_cast<std::size_t>(i)] = flag ? 1 : 0;
  invalidate();
  return this;
}

bool LocalGestura::hierarchyAt(std::int32_t i) const {
  return i >= 0 && i < SpaceCount && myHierarchy[static_cast<std::size_t>(i)] != 0;
}

std::uint8_t LocalGestura::hierarchyTop() const {
  // Largest means the highest number, not the most dimensions. 255 cannot be mistaken for a space,
  // as these end at 63.
  for (std::int32_t i = SpaceCount - 1; i >= 0; --i)
    if (hierarchyAt(i)) return static_cast<std::uint8_t>(i);
  return 255;
}

bool LocalGestura::hierarchyTopAt(std::int32_t d) const {
  return d >= 0 && d < 8 && (hierarchyTop() >> d & 1u);
}

std::uint8_t LocalGestura::hierarchyClosureOfSpace(std::uint8_t a) const {
  const std::uint8_t top = hierarchyTop();
  // Without any flag there is no space to close within.
  if (top == 255 || (a & ~top) != 0) return 0;
  // The top is a valid start because the test above showed that it holds a. In the default
  // hierarchy, space 8 closes to 9, since every flagged space with bit 3 also has bit 0.
  std::uint8_t closure = top;
  for (std::int32_t i = top; i >= 0; --i)
    if (hierarchyAt(i) && (a & ~i) == 0) closure &= static_cast<std::uint8_t>(i);
  return closure;
}

std::uint8_t LocalGestura::hierarchyInteriorOfSpace(std::uint8_t a) const {
  std::uint8_t interior = 0;
  // In the default hierarchy, space 3 yields 1 | 2 = 3 and space 9 yields 1, because 8 is not
  // flagged.
  for (std::int32_t i = 0; i < SpaceCount; ++i)
    if (hierarchyAt(i) && i != a && (i & ~a) == 0) interior |= static_cast<std::uint8_t>(i);
  return interior;
}

std::uint8_t LocalGestura::fundamentOfSpace(std::uint8_t a) const {
  std::uint8_t fundament = hierarchyInteriorOfSpace(a);
  bool any = false;
  // Intersects the flagged strict subspaces, starting from their union. Space 0 is skipped, as it
  // would empty every result. By default space 9 gives 1, while space 11 gives 0, because 1 and 2
  // share no dimension.
  for (std::int32_t i = 1; i < SpaceCount; ++i)
    if (hierarchyAt(i) && i != a && (i & ~a) == 0) {
      fundament &= static_cast<std::uint8_t>(i);
      any = true;
    }
  return any ? fundament : 0;
}

bool LocalGestura::hasReducibleSpace(std::uint8_t a) const {
  // The smaller flagged spaces together make up all of a, as 1 and 2 do for 3 by default.
  return a != 0 && hierarchyAt(a) && hierarchyInteriorOfSpace(a) == a;
}

bool LocalGestura::isFundamentalSpace(std::uint8_t a) const {
  // Nothing but space 0 may be flagged below a, as is the case for 1 by default.
  return a != 0 && hierarchyAt(a) && hierarchyInteriorOfSpace(a) == 0;
}

bool LocalGestura::isDecomposableSpace(std::uint8_t a) const {
  // The flagged subspaces share a dimension but do not fill a, as with 9 by default: fundament 1,
  // interior 1. Space 0 fails, its fundament being 0.
  return hierarchyAt(a) && fundamentOfSpace(a) != 0 && hierarchyInteriorOfSpace(a) != a;
}
