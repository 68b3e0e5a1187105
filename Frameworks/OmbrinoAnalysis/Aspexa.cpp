/*
 * Turns lists of musical marks into weights, which are curves of points over onset or over onset
 * and pitch. The dynamics and tempo paths first clean their pair of lists in place, then read it
 * through borrowed index lookups, gather points in an onset-ordered curve and pour that into a new
 * weight. Articulation goes from notes straight to points, without calling its cleaning method. A
 * clean flag per kind is cleared by the list setters and stops repeated cleaning. Preferences must
 * be set before a weight is made. Log lines count the marks or points that had to be left out.
 */
#include "Frameworks/OmbrinoAnalysis/Aspexa.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Platform/AppKit/Matrix.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Number.h"

using ns::Object;
using ns::Ref;
using Group = AspexaPreferences::Group;

extern "C" double dynAdjust(double m, double t, double c, double x) {
  // The half-width of the band is t unless that would bring the low end under 0.0001. With m = 0.1
  // and t = 0.2 it becomes 0.0999, so the band runs from 0.0001 to 0.1999.
  const double e = m - t >= 0.0001 ? t : m - 0.0001;
  // The strict bounds also keep g - x below from being zero. A target under 0.0001 makes e
  // negative, and then no x passes this test, so the target itself comes back.
  if (e == 0 || x <= m - e || x >= m + e) return m;
  // With m = 1, t = 0.2, x = 1 and c = 2 the band is 0.8 to 1.2, s is 2 and the result is 0.8 +
  // 0.4 * 2/3, about 1.067. With c = 0.5 it is about 0.933, so factors above 1 raise the level and
  // those below 1 lower it.
  const double f = m - e, g = m + e, k = std::fabs(c);
  // (y - f) / (g - y) = s, solved as f + (g - f) s / (1 + s): the same point
  // as the product form, which overflows for large factors.
  const double s = k * ((x - f) / (g - x));
  // Infinity over infinity would give NaN in the last line, so the limit is answered directly.
  if (std::isinf(s)) return g;
  return f + (g - f) * (s / (1 + s));
}

// A selector has one colon per argument of its method, so a changed signature needs its string
// changed too.
NS_REGISTER_CLASS_WITH(Aspexa, ns::Object, 0, [](ns::Class& c) {
  NS_OPERATION(c, "setAbsDynEventList:", &Aspexa::setAbsDynEventList);
  NS_OPERATION(c, "setRelDynEventList:", &Aspexa::setRelDynEventList);
  NS_OPERATION(c, "setAbsTpoEventList:", &Aspexa::setAbsTpoEventList);
  NS_OPERATION(c, "setRelTpoEventList:", &Aspexa::setRelTpoEventList);
  NS_OPERATION(c, "setArtiEventList:", &Aspexa::setArtiEventList);
  NS_OPERATION(c, "setMakeArtiSpikes:", &Aspexa::setMakeArtiSpikes);
  NS_OPERATION(c, "makeArtiSpikes", &Aspexa::makeArtiSpikes);
  NS_OPERATION(c, "takeMakeArtiSpikesFrom:", &Aspexa::takeMakeArtiSpikesFrom);
  NS_OPERATION(c, "setMakeArtiDuration:", &Aspexa::setMakeArtiDuration);
  NS_OPERATION(c, "makeArtiDuration", &Aspexa::makeArtiDuration);
  NS_OPERATION(c, "takeMakeArtiDurationFrom:", &Aspexa::takeMakeArtiDurationFrom);
  NS_OPERATION(c, "successorIn:forOnset:", &Aspexa::successorInForOnset);
  NS_OPERATION(c, "predecessorIn:forOnset:", &Aspexa::predecessorInForOnset);
  NS_OPERATION(c, "predecessorOnsetIn:forOnset:", &Aspexa::predecessorOnsetInForOnset);
  NS_OPERATION(c, "predecessorValueIn:forOnset:", &Aspexa::predecessorValueInForOnset);
  NS_OPERATION(c, "separatorIndex::", &Aspexa::separatorIndex);
  NS_OPERATION(c, "isIsolatedFrom:inAbsList:atIndex:", &Aspexa::isIsolatedFromInAbsListAtIndex);
  NS_OPERATION(c, "sortAndCleanAXList:", &Aspexa::sortAndCleanAXList);
  NS_OPERATION(c, "cleanAXRelList:withAbsList:", &Aspexa::cleanAXRelListWithAbsList);
  NS_OPERATION(c, "cleanAXDynamics", &Aspexa::cleanAXDynamics);
  NS_OPERATION(c, "cleanAXAgogics", &Aspexa::cleanAXAgogics);
  NS_OPERATION(c, "cleanAXArticulation", &Aspexa::cleanAXArticulation);
  NS_OPERATION(c, "makeDynWeight", &Aspexa::makeDynWeight);
  NS_OPERATION(c, "makeTpoWeight", &Aspexa::makeTpoWeight);
  NS_OPERATION(c, "makeArtiWeight", &Aspexa::makeArtiWeight);
})

namespace {

constexpr double eps = Aspexa::epsilon;
// Stands for the onset of the next absolute mark when there is none, so comparisons with a span's
// end need no extra case.
constexpr double infinity = std::numeric_limits<double>::infinity();

double onsetOf(const MatrixEvent& e) { return e.doubleValueAtIndex(0); }
double spanOf(const MatrixEvent& e) { return e.doubleValueAtIndex(3); }
// Tells a mark without a span axis from one whose span is 0; relative marks need the axis, since
// cleaning writes their spans back.
bool hasSpan(const MatrixEvent& e) { return e.spaceAt(3); }

bool isFinite(const MatrixEvent& e) {
  // Axes outside the event's own space are not examined, so whatever they hold cannot disqualify
  // it.
  for (std::int32_t i = 0; i < 6; ++i)
    if (e.spaceAt(i) && !std::isfinite(e.doubleValueAtIndex(i))) return false;
  return std::isfinite(e.doubleValue());
}

// Whether v is one of the indexes 0 to count - 1.
bool isIndex(double v, std::int64_t count) {
  // NaN fails the first comparison and 2.5 fails the floor test, so a value that passes can be
  // cast and used as a subscript.
  return v >= 0 && v < static_cast<double>(count) && v == std::floor(v);
}

// Which marks a list may hold; the others leave it at cleaning.
using Usable = std::function<bool(const MatrixEvent&)>;

Usable marksOf(Group group, bool relative) {
  const std::int64_t count = AspexaPreferences::countOf(group);
  // The count is captured by value, so the test stays usable after this call returns. The index
  // check here is what later lets the dynamics and tempo shaping subscript their value tables
  // directly.
  return [count, relative](const MatrixEvent& e) {
    return isFinite(e) && isIndex(e.doubleValue(), count) && (!relative || hasSpan(e));
  };
}

bool finiteMark(const MatrixEvent& e) { return isFinite(e); }
bool relativeMark(const MatrixEvent& e) { return isFinite(e) && hasSpan(e); }
// An absolute tempo is a quantity and not an index, so it has no upper bound here.
bool tempoMark(const MatrixEvent& e) { return isFinite(e) && e.doubleValue() > 0; }

// A list's events, borrowed, with lookups by onset (the list in onset
// order). The onsets are read once into one array: a search among the
// events themselves would chase a pointer per step.
class Marks {
 public:
  // A null list gives an empty set of marks, so callers need not test for one. The event pointers
  // are borrowed and the onsets are copies: build this after sorting and cleaning, and drop it
  // once the list is refilled or an onset changes.
  explicit Marks(const OrderedList* list) {
    if (!list) return;
    events_.reserve(list->count());
    for (const auto& o : *list->myArray())
      if (auto* e = ns::as<MatrixEvent>(o.get())) {
        // Other objects are passed over, so a position here matches the list's position only when
        // the list holds nothing but events.
        events_.push_back(e);
        onsets_.push_back(onsetOf(*e));
      }
  }
  std::int64_t count() const { return static_cast<std::int64_t>(events_.size()); }
  bool holds(std::int64_t i) const { return i >= 0 && i < count(); }
  // Unchecked, unlike the lookups below it; the caller keeps i within the count.
  MatrixEvent& at(std::int64_t i) const { return *events_[static_cast<std::size_t>(i)]; }
  // Outside the list: onset, span and value 0.
  double onset(std::int64_t i) const { return holds(i) ? onsets_[std::size_t(i)] : 0; }
  double value(std::int64_t i) const { return holds(i) ? at(i).doubleValue() : 0; }
  // The span is read from the event at each call, so a span cut during cleaning shows here at
  // once, while onsets stay as first read.
  double end(std::int64_t i) const { return holds(i) ? onset(i) + spanOf(at(i)) : 0; }
  std::int64_t index(std::int64_t i) const { return static_cast<std::int64_t>(value(i)); }
  // The first position with an onset above x.
  std::int64_t successor(double x) const {
    // For onsets 0, 1, 1, 2 and x = 1 this gives 3, and the position before it is the last mark at
    // or before x. An x at or above the last onset gives the count.
    return std::upper_bound(onsets_.begin(), onsets_.end(), x) - onsets_.begin();
  }

 private:
  std::vector<MatrixEvent*> events_;
  std::vector<double> onsets_;
};

// The list's usable events in onset order (ties in the events' own order),
// and the count left out.
std::pair<std::vector<Ref<MatrixEvent>>, std::size_t> usableInOnsetOrder(OrderedList& list,
                                                                         const Usable& usable) {
  // Sorted by their onsets read once; only ties ask the events.
  std::vector<std::pair<double, MatrixEvent*>> keyed;
  std::size_t dropped = 0;
  for (const auto& o : *list.myArray()) {
    auto* e = ns::as<MatrixEvent>(o.get());
    // Unusable events go before the sort, because a NaN onset would break the strict ordering that
    // the sort depends on.
    if (e && usable(*e))
      keyed.emplace_back(onsetOf(*e), e);
    else
      ++dropped;
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : a.second->compareTo(b.second) < 0;
  });
  // The result owns its events, which keeps them alive while refill empties the list they came
  // from.
  std::vector<Ref<MatrixEvent>> events;
  events.reserve(keyed.size());
  for (const auto& k : keyed) events.emplace_back(k.second);
  return {std::move(events), dropped};
}

// The list holds the events from now on; it counts as sorted when they share
// one space, where onset order is the events' own.
void refill(OrderedList& list, const std::vector<Ref<MatrixEvent>>& events) {
  // The events must be owned by the vector passed in, not borrowed from this list, since emptying
  // the list lets go of them.
  list.empty();
  ns::Array& array = *list.myArray();
  for (const auto& e : events) array.addObject(e.get());
  // An empty vector passes without front() being called, so an emptied list also counts as sorted.
  const bool oneSpace = std::all_of(events.begin(), events.end(), [&](const auto& e) {
    return e->space() == events.front()->space();
  });
  if (oneSpace) list.sortDone();
}

void logLeftOut(std::size_t count, const char* what) {
  if (count)
    ns::log::error("Aspexa: " + std::to_string(count) + " " + what +
                   " left out: a coordinate or value that is not finite, or a value the list "
                   "does not take");
}

// Sorts and cleans: a mark goes when an earlier one has its onset, or when
// its span is below the shortest.
void sortAndClean(OrderedList& list, const Usable& usable, const char* what) {
  auto [events, dropped] = usableInOnsetOrder(list, usable);
  logLeftOut(dropped, what);
  std::vector<Ref<MatrixEvent>> kept;
  kept.reserve(events.size());
  for (std::size_t i = 0; i < events.size(); ++i) {
    const MatrixEvent& e = *events[i];
    if (i > 0 &&
        (onsetOf(e) == onsetOf(*events[i - 1]) || (hasSpan(e) && spanOf(e) < Aspexa::minimalSpan)))
      continue;
    kept.push_back(events[i]);
  }
  refill(list, kept);
}

// Spans end at the next relative mark or the first absolute mark after their
// onset; an absolute mark with no relative mark up to the next one holds its
// level until just before it.
// Whether no relative mark lies after absolute mark i and at or before i + 1.
bool isolated(const Marks& r, const Marks& a, std::int64_t i) {
  // The last absolute mark has no following one to hold its level towards, so it is never
  // isolated.
  if (i < 0 || i >= a.count() - 1) return false;
  // With absolute marks at 0 and 4, a relative mark at 4 still breaks the isolation of the first,
  // while one at 0 does not, because the successor lies strictly after the onset.
  const std::int64_t k = r.successor(a.onset(i));
  return k == r.count() || r.onset(k) > a.onset(i + 1);
}

void cleanPair(OrderedList* rel, const Usable& relUsable, OrderedList* abs, const Usable& absUsable,
               const char* relWhat, const char* absWhat) {
  // Both lists are cleaned before the lookups are built, as those copy the onsets and expect them
  // in order.
  if (abs) sortAndClean(*abs, absUsable, absWhat);
  if (rel) sortAndClean(*rel, relUsable, relWhat);
  const Marks r(rel), a(abs);
  for (std::int64_t j = 0; j < r.count(); ++j) {
    const double onset = r.onset(j);
    const std::int64_t s = a.successor(onset);
    // A relative mark at 1 with span 5, followed by a relative mark at 4 and an absolute one at 3,
    // ends at 3 and gets span 2. Spans are shortened but never lengthened. Later shaping relies on
    // this: no relative mark reaches past the next absolute one.
    double end = r.end(j);
    if (j + 1 < r.count()) end = std::min(end, r.onset(j + 1));
    if (s < a.count()) end = std::min(end, a.onset(s));
    r.at(j).setDoubleValueAtIndex(end - onset, 3);
  }
  if (!abs || a.count() < 2) return;
  // Owned references are collected first, since the borrowed marks would not by themselves survive
  // the refill at the end.
  std::vector<Ref<MatrixEvent>> held;
  held.reserve(static_cast<std::size_t>(a.count()));
  for (std::int64_t i = 0; i < a.count(); ++i) {
    held.emplace_back(&a.at(i));
    if (!isolated(r, a, i)) continue;
    // For absolute marks at 0 and 4 with nothing between, the hold lands at 3.9999 with the first
    // mark's value, so the level steps at 4 instead of gliding there. Marks closer than epsilon
    // leave no room for one.
    const double at = a.onset(i + 1) - eps;
    // A hold that would fall at or before its own mark is none.
    if (at <= a.onset(i)) continue;
    auto hold = ns::make<MatrixEvent>();
    // Space 1 is onset alone, so the hold has no span. If the other marks live in a larger space,
    // the refilled list is not flagged as sorted.
    hold->initWithSpace(1);
    hold->setDoubleValueAtIndex(at, 0);
    hold->setDoubleValue(a.value(i));
    held.push_back(hold);
  }
  refill(*abs, held);
}

// The points of a weight being made, by onset, with the lookups the shaping
// needs; an equal point is added once, as the weight would take it.
class Curve {
 public:
  // A point beyond the reals (a factor applied again and again) is refused.
  void add(double value, double onset) {
    // NaN must stay out of the map, where it would break the key order; refused points are counted
    // and reported once by into.
    if (!std::isfinite(value) || !std::isfinite(onset)) {
      ++refused_;
      return;
    }
    auto [first, last] = points_.equal_range(onset);
    for (auto it = first; it != last; ++it)
      if (it->second == value) return;
    // The hint puts a new point after those already at its onset. A lookup at that onset therefore
    // finds the latest one added, from which the next mark goes on.
    points_.emplace_hint(last, onset, value);
  }
  // The last point at or before x.
  std::optional<std::pair<double, double>> lastAtOrBefore(double x) const {
    auto it = points_.upper_bound(x);
    if (it == points_.begin()) return std::nullopt;
    --it;
    return *it;
  }
  // The curve must hold at least one point.
  std::pair<double, double> first() const { return *points_.begin(); }
  void into(Weight& weight) const {
    for (const auto& [onset, value] : points_)
      weight.addWeightAtEHLDGC(value, onset, 0, 0, 0, 0, 0);
    if (refused_)
      ns::log::error("Aspexa: " + std::to_string(refused_) + " points of \"" + weight.nameString() +
                     "\" beyond the reals left out");
  }

 private:
  std::multimap<double, double> points_;
  std::size_t refused_ = 0;
};

// A group's stored values, read once per weight.
std::vector<double> valuesOf(const AspexaPreferences& prefs, Group group) {
  // The vector is indexed by the mark's value, so its order must stay that of the group's indexes.
  std::vector<double> v;
  for (std::int64_t i = 0; i < AspexaPreferences::countOf(group); ++i)
    v.push_back(prefs.valueAt(group, i));
  return v;
}

// Stores the strengths used as parameters of the weight, so the result carries the settings it was
// made with.
void recordValues(Weight& weight, const AspexaPreferences& prefs, Group group) {
  for (std::int64_t i = 0; i < AspexaPreferences::countOf(group); ++i)
    weight.setParameterToDoubleValue(AspexaPreferences::valueKeyOf(group, i),
                                     prefs.valueAt(group, i));
}

// Where the list may be read by onset: an array, an ordered list or a weight.
struct OnsetReader {
  std::int64_t count = -1;  // -1: no list
  std::function<const MatrixEvent*(std::int64_t)> at;
};

OnsetReader readerOf(Object* list) {
  // An ordered list is replaced by its array, so the next test serves both. The reader keeps bare
  // pointers and must not outlive the list.
  if (auto* ordered = ns::as<OrderedList>(list)) list = ordered->myArray();
  if (auto* array = ns::as<ns::Array>(list))
    return {static_cast<std::int64_t>(array->count()), [array](std::int64_t i) {
              return ns::as<MatrixEvent>(array->objectAtIndex(static_cast<std::uint64_t>(i)));
            }};
  if (auto* weight = ns::as<Weight>(list)) {
    const Weight* w = weight;
    return {static_cast<std::int64_t>(w->count()),
            [w](std::int64_t i) { return w->eventAt(static_cast<std::uint32_t>(i)); }};
  }
  return {};
}

}  // namespace

Aspexa::~Aspexa() = default;

// --- lists -------------------------------------------------------------------

void Aspexa::setAbsDynEventList(OrderedList* list) {
  myAbsDynList = list;
  // Setting a list asks for cleaning again, even when it is the same object. Editing a list in
  // place does not, so set it again after changing its events.
  myDynIsClean = false;
}
void Aspexa::setRelDynEventList(OrderedList* list) {
  myRelDynList = list;
  myDynIsClean = false;
}
void Aspexa::setAbsTpoEventList(OrderedList* list) {
  myAbsTpoList = list;
  myTpoIsClean = false;
}
void Aspexa::setRelTpoEventList(OrderedList* list) {
  myRelTpoList = list;
  myTpoIsClean = false;
}
void Aspexa::setArtiEventList(OrderedList* list) {
  myArtiList = list;
  myArtIsClean = false;
}

namespace {
std::optional<bool> switchOf(Object* sender) {
  // Any state other than 0 counts as on. A sender that gives no number yields no value, which
  // leaves the caller's switch as it was.
  if (auto* cell = ns::as<ns::Cell>(sender)) return cell->state() != 0;
  if (!sender || !sender->respondsTo("intValue")) return std::nullopt;
  auto* n = ns::as<ns::Number>(sender->perform("intValue").get());
  return n ? std::optional<bool>(n->intValue() != 0) : std::nullopt;
}
}  // namespace

void Aspexa::takeMakeArtiSpikesFrom(Object* sender) {
  if (auto on = switchOf(sender)) makeArtiSpikes_ = *on;
}

void Aspexa::takeMakeArtiDurationFrom(Object* sender) {
  if (auto on = switchOf(sender)) makeArtiDuration_ = *on;
}

// --- lookups -----------------------------------------------------------------

std::int64_t Aspexa::successorInForOnset(Object* list, double x) const {
  const OnsetReader r = readerOf(list);
  if (r.count < 0) return notFound;
  // The answer stays within low to high. For onsets 0, 1, 1, 2 and x = 1, mid 2 moves low to 3,
  // then mid 3 moves high to 3, giving 3. An element that is not an event reads as onset 0.
  std::int64_t low = 0, high = r.count;
  while (low < high) {
    const std::int64_t mid = low + (high - low) / 2;
    const MatrixEvent* e = r.at(mid);
    if ((e ? onsetOf(*e) : 0) <= x)
      low = mid + 1;
    else
      high = mid;
  }
  return low;
}

std::int64_t Aspexa::predecessorInForOnset(Object* list, double x) const {
  const std::int64_t s = successorInForOnset(list, x);
  // The not-found index passes through unchanged, since one less would look like an ordinary, very
  // large position.
  return s == notFound ? notFound : s - 1;
}

double Aspexa::predecessorOnsetInForOnset(Object* list, double x) const {
  const OnsetReader r = readerOf(list);
  const std::int64_t p = predecessorInForOnset(list, x);
  // The range test covers both failures: -1 when nothing lies at or before x, and the not-found
  // index, which exceeds any count.
  const MatrixEvent* e = p >= 0 && p < r.count ? r.at(p) : nullptr;
  return e ? onsetOf(*e) : 0;
}

double Aspexa::predecessorValueInForOnset(Object* list, double x) const {
  const OnsetReader r = readerOf(list);
  const std::int64_t p = predecessorInForOnset(list, x);
  const MatrixEvent* e = p >= 0 && p < r.count ? r.at(p) : nullptr;
  return e ? e->doubleValue() : 0;
}

std::int64_t Aspexa::separatorIndex(OrderedList* rel, OrderedList* abs) const {
  const Marks r(rel), a(abs);
  // Reads as 0 when there are no absolute marks, so the count is then of relative marks with
  // negative onsets. A relative mark exactly on the first absolute one is not counted.
  const double first = a.onset(0);
  std::int64_t b = 0;
  while (b < r.count() && r.onset(b) < first) ++b;
  return b;
}

bool Aspexa::isIsolatedFromInAbsListAtIndex(OrderedList* rel, OrderedList* abs,
                                            std::int64_t i) const {
  return isolated(Marks(rel), Marks(abs), i);
}

// --- cleaning ----------------------------------------------------------------

OrderedList* Aspexa::sortAndCleanAXList(OrderedList* list) {
  if (list) sortAndClean(*list, finiteMark, "marks");
  return list;
}

void Aspexa::cleanAXRelListWithAbsList(OrderedList* rel, OrderedList* abs) {
  cleanPair(rel, relativeMark, abs, finiteMark, "relative marks", "absolute marks");
}

void Aspexa::cleanAXDynamics() {
  // A second cleaning would take the added holds for marks of their own, so the flag is more than
  // a saving of time.
  if (myDynIsClean) return;
  cleanPair(myRelDynList.get(), marksOf(AspexaPreferences::RelDyn, true), myAbsDynList.get(),
            marksOf(AspexaPreferences::AbsDyn, false), "relative dynamics marks",
            "absolute dynamics marks");
  myDynIsClean = true;
}

void Aspexa::cleanAXAgogics() {
  if (myTpoIsClean) return;
  cleanPair(myRelTpoList.get(), marksOf(AspexaPreferences::RelTpo, true), myAbsTpoList.get(),
            tempoMark, "relative tempo marks", "tempo marks");
  myTpoIsClean = true;
}

void Aspexa::cleanAXArticulation() {
  if (myArtIsClean || !myArtiList) return;
  auto [events, dropped] = usableInOnsetOrder(*myArtiList, finiteMark);
  logLeftOut(dropped, "articulated notes");
  std::vector<Ref<MatrixEvent>> kept;
  kept.reserve(events.size());
  // NaN differs from every onset, so the first note opens a chord without a special case.
  double onset = NAN;
  std::size_t sameOnset = 0;  // the first kept note of that onset
  for (auto& e : events) {
    if (onsetOf(*e) != onset) {
      onset = onsetOf(*e);
      sameOnset = kept.size();
    }
    const double pitch = e->doubleValueAtIndex(1);
    const bool repeated =
        std::any_of(kept.begin() + static_cast<std::ptrdiff_t>(sameOnset), kept.end(),
                    [pitch](const auto& k) { return k->doubleValueAtIndex(1) == pitch; });
    // Repeats are looked for among kept notes, so a note dropped for its short span does not block
    // a later one of the same onset and pitch.
    if (repeated || (hasSpan(*e) && spanOf(*e) < minimalSpan)) continue;
    kept.push_back(e);
  }
  // Each span ends at the next later onset at the latest.
  for (std::size_t i = 0, next = 0; i < kept.size(); ++i) {
    const double onset = onsetOf(*kept[i]);
    // The kept notes are in onset order, so next never has to move back and the pass stays linear.
    // Notes of the same chord are stepped over and do not cut each other.
    next = std::max(next, i);
    while (next < kept.size() && onsetOf(*kept[next]) <= onset) ++next;
    if (next < kept.size() && hasSpan(*kept[i]))
      kept[i]->setDoubleValueAtIndex(std::min(spanOf(*kept[i]), onsetOf(*kept[next]) - onset), 3);
  }
  refill(*myArtiList, kept);
  myArtIsClean = true;
}

// --- weights -----------------------------------------------------------------

AspexaPreferences& Aspexa::preferences() const {
  // Fails at once when no preferences are set. The weight makers ask for them first, before
  // cleaning changes a list.
  NS_PARAMETER_ASSERT(myPrefs);
  return *myPrefs;
}

Ref<Weight> Aspexa::newWeight(const char* name, std::uint8_t space) const {
  auto weight = ns::make<Weight>();
  // The space is a set of axis bits: 1 is E alone and 3 is E with H. It has to agree with the
  // coordinates the caller adds.
  weight->setSpaceTo(space);
  weight->sort();
  weight->setNameString(name);
  return weight;
}

Weight* Aspexa::makeDynWeight() {
  const AspexaPreferences& prefs = preferences();
  cleanAXDynamics();
  const Marks abs(myAbsDynList.get()), rel(myRelDynList.get());
  const auto level = valuesOf(prefs, AspexaPreferences::AbsDyn);
  const auto factor = valuesOf(prefs, AspexaPreferences::RelDyn);
  const double tolerance = prefs.relDynTolerance();
  const std::int64_t A = abs.count(), R = rel.count();
  Ref<Weight> weight = newWeight("AX Dynamics", 1);
  recordValues(*weight, prefs, AspexaPreferences::RelDyn);
  recordValues(*weight, prefs, AspexaPreferences::AbsDyn);
  Curve curve;
  const auto levelAt = [&](std::int64_t i) {
    // Subscripts without a check, because cleaning kept only marks whose value is an index of this
    // group.
    return level[static_cast<std::size_t>(abs.index(i))];
  };
  // The absolute levels go in first, since both loops below start from points already on the
  // curve.
  for (std::int64_t i = 0; i < A; ++i) curve.add(levelAt(i), abs.onset(i));
  if (A == 0) {
    if (R > 0)
      ns::log::error("Aspexa: relative dynamics without an absolute dynamics mark add no points");
    curve.into(*weight);
    myDynWeight = weight;
    return myDynWeight.get();
  }
  const std::int64_t b = separatorIndex(myRelDynList.get(), myAbsDynList.get());
  const double e0 = abs.onset(0), h = levelAt(0);
  // Before the first absolute mark, shaped backwards from its level.
  for (std::int64_t j = b - 1; j >= 0; --j) {
    // Walking back in time inverts the factor. Before a level of 1 with tolerance 0.2, a mark with
    // factor 2 starts from about 0.933, and so rises to 1.
    const double k = 1 / factor[static_cast<std::size_t>(rel.index(j))];
    // The starting point is the one to the right of this mark: the first absolute mark for the
    // nearest, then the earliest point made so far.
    const auto [E0, w0] = j == b - 1 ? std::pair{e0, h} : curve.first();
    const double y = dynAdjust(h, tolerance, k, w0);
    // When the mark ends before that point, the level stays flat across the gap.
    if (E0 > rel.end(j)) curve.add(w0, rel.end(j));
    curve.add(y, rel.onset(j));
  }
  // From mark b on, onsets are at or after the first absolute mark, so s is at least 1 and s - 1
  // is the absolute mark in force.
  for (std::int64_t j = b; j < R; ++j) {
    const double onset = rel.onset(j), end = rel.end(j);
    const std::int64_t s = abs.successor(onset);
    // Plain values: clang 14 cannot capture a structured binding.
    const auto last = *curve.lastAtOrBefore(onset);
    const double po = last.first, pv = last.second;
    const double next = s < A ? abs.onset(s) : infinity;
    const std::int64_t mark = rel.index(j);
    const double y =
        dynAdjust(levelAt(s - 1), tolerance, factor[static_cast<std::size_t>(mark)], pv);
    // Carries the current level to the onset, so that the change starts there and not at the
    // previous point.
    if (onset > po) curve.add(pv, onset);
    if (s == A || next > end) {
      curve.add(y, end);
      // If no further relative mark starts before the next absolute one, the reached level is held
      // until just before it. Otherwise the next relative mark carries the level on itself.
      if (s < A && (j == R - 1 || rel.onset(j + 1) >= next)) curve.add(y, next - eps);
    } else if ((mark <= 1 && abs.index(s) >= abs.index(s - 1)) ||
               (mark >= 2 && abs.index(s) <= abs.index(s - 1))) {
      // A diminuendo into a mark not softer, a crescendo into one not louder.
      curve.add(y, end - eps);
    }
  }
  curve.into(*weight);
  // The member keeps the weight alive; the returned pointer is borrowed, so a caller that needs it
  // past the next call must hold its own reference.
  myDynWeight = weight;
  return myDynWeight.get();
}

Weight* Aspexa::makeTpoWeight() {
  const AspexaPreferences& prefs = preferences();
  cleanAXAgogics();
  const Marks abs(myAbsTpoList.get()), rel(myRelTpoList.get());
  const auto factor = valuesOf(prefs, AspexaPreferences::RelTpo);
  const std::int64_t A = abs.count(), R = rel.count();
  Ref<Weight> weight = newWeight("AX Tempo", 1);
  recordValues(*weight, prefs, AspexaPreferences::RelTpo);
  Curve curve;
  for (std::int64_t i = 0; i < A; ++i) curve.add(abs.value(i), abs.onset(i));
  // A fermata scales the tempo by its own factor while it lasts, and by the factor at index 5 for
  // the tempo reached at its end.
  constexpr std::int64_t fermata = 4, fermataShift = 5;
  std::int64_t early = 0;
  for (std::int64_t j = 0; j < R; ++j) {
    const double onset = rel.onset(j), end = rel.end(j);
    const std::int64_t s = abs.successor(onset);
    // A relative mark before every tempo has no tempo to change.
    if (s == 0) {
      ++early;
      continue;
    }
    // Plain values: clang 14 cannot capture a structured binding.
    const auto last = *curve.lastAtOrBefore(onset);
    // The tempo just before the mark is the base for its factor, so successive marks multiply: 120
    // with 0.5 and then 0.5 again gives 30. There is no band around the absolute tempo as there is
    // for dynamics.
    const double po = last.first, pv = last.second;
    const double next = s < A ? abs.onset(s) : infinity;
    const std::int64_t k = rel.index(j);
    const auto scaled = [&](std::int64_t i) { return pv * factor[static_cast<std::size_t>(i)]; };
    if (onset > po) curve.add(pv, onset);
    if (s == A || next > end) {
      const double v = scaled(k == fermata ? fermataShift : k);
      curve.add(v, end);
      if (s < A && (j == R - 1 || rel.onset(j + 1) >= next)) curve.add(v, next - eps);
    } else if (k != fermata && ((k < 2 && abs.value(s) >= pv) || (k > 1 && abs.value(s) <= pv))) {
      // Unlike dynamics, the direction is judged by the next tempo against the current one, not by
      // indexes. A fermata is left out, as its points follow below.
      curve.add(scaled(k), end - eps);
    }
    if (k == fermata) {
      const double u = scaled(fermata), d = factor[AspexaPreferences::fermataDelay];
      // The delay is a share of the span. From 8 to 10 with a delay of 0.25, the held tempo is
      // reached at 8.5 and left at about 9.5; the curve sorts these before the end point added
      // above.
      curve.add(u, onset + (end - onset) * d);
      curve.add(u, onset + (end - eps - onset) * (1 - d));
    }
  }
  if (early)
    ns::log::error("Aspexa: " + std::to_string(early) +
                   " relative tempo marks before the first tempo add no points");
  curve.into(*weight);
  myTpoWeight = weight;
  return myTpoWeight.get();
}

Weight* Aspexa::makeArtiWeight() {
  const AspexaPreferences& prefs = preferences();
  const auto level = valuesOf(prefs, AspexaPreferences::Arti);
  const std::int64_t count = static_cast<std::int64_t>(level.size());
  Ref<Weight> weight = newWeight("AX Articulation", 3);
  recordValues(*weight, prefs, AspexaPreferences::Arti);
  // The list is read in whatever order it has, and a missing list gives a weight with parameters
  // but no points.
  const Marks notes(myArtiList.get());
  std::size_t skipped = 0;
  // The points as plain records first, handed to the weight in its order.
  struct Point {
    double e, h, w;
  };
  std::vector<Point> points;
  // A starting capacity, not a limit: a note gives 1 point, 2 with durations, 5 with spikes and 8
  // with both.
  points.reserve(static_cast<std::size_t>(notes.count()) * (makeArtiSpikes_ ? 5 : 1));
  const auto add = [&](double w, double e, double h) {
    if (std::isfinite(e) && std::isfinite(h))
      points.push_back({e, h, w});
    else
      ++skipped;  // an end beyond the reals
  };
  for (std::int64_t i = 0; i < notes.count(); ++i) {
    const MatrixEvent& n = notes.at(i);
    // This method does not run the cleaning, so it tests the notes itself.
    if (!isFinite(n)) {
      ++skipped;
      continue;
    }
    const double e = onsetOf(n), h = n.doubleValueAtIndex(1), v = n.doubleValue();
    // An unmarked note (the not-found index among them) keeps its length.
    const double w = isIndex(v, count) ? level[static_cast<std::size_t>(v)] : 1.0;
    // With durations off, the end falls on the note's own point, which lets the spike code below
    // serve both cases.
    const double endE = makeArtiDuration_ ? e + spanOf(n) : e;
    const double endH = makeArtiDuration_ ? h + n.doubleValueAtIndex(4) : h;
    add(w, e, h);
    if (makeArtiDuration_) add(w, endE, endH);
    if (makeArtiSpikes_) {
      // Neutral points just around the note confine its level to it. A level of 1.5 at onset 2 and
      // pitch 60 gets points of 1 at onsets 1.9999 and 2.0001, and at pitches 59.9999 and 60.0001.
      add(1.0, e - eps, h);
      add(1.0, e, h - eps);
      add(1.0, e, h + eps);
      add(1.0, endE + eps, endH);
      // The end point has a level of its own here, so it needs its own neutral neighbours in
      // pitch.
      if (makeArtiDuration_) {
        add(1.0, endE, endH - eps);
        add(1.0, endE, endH + eps);
      }
    }
  }
  logLeftOut(skipped, "articulated notes");
  // Spikes of one note can fall among the points of its neighbours, so order is made once over all
  // of them. Points with equal onset and pitch keep the order in which they were added.
  std::stable_sort(points.begin(), points.end(), [](const Point& a, const Point& b) {
    return a.e != b.e ? a.e < b.e : a.h < b.h;
  });
  for (const Point& p : points) weight->addWeightAtEHLDGC(p.w, p.e, p.h, 0, 0, 0, 0);
  weight->sort();
  myArtiWeight = weight;
  return myArtiWeight.get();
}
