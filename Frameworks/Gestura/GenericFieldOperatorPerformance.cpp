// GenericFieldOperator: the performance of an event over the initial set,
// and performing the kernel with the progress panel.
#include <chrono>
#include <unordered_set>

#include "Frameworks/Gestura/GenericFieldOperator.h"
#include "Frameworks/Gestura/PerformanceProgress.h"
#include "Platform/AppKit/KeyDownPoll.h"
#include "Platform/Foundation/ScopeExit.h"

using ns::Ref;

namespace {

using Clock = std::chrono::steady_clock;
// Least spacing of the stop questions asked inside an event; the question doPerform asks between
// events ignores it.
constexpr auto PollInterval = std::chrono::milliseconds(20);

// The run under way (runs do not overlap, but a daughter's run reaches her
// mother's searches) and when it last asked whether to stop.
struct Run {
  int depth = 0;
  Clock::time_point lastPoll;
} run;

// The time is noted at each question, so one asked between events also holds back the next one
// within an event by PollInterval.
bool shouldStopNow() {
  run.lastPoll = Clock::now();
  return ns::calculationShouldStop();
}

// Bits 3 to 5 of a space. Bit i + 3 is treated below as the partner of bit i: 8 goes with 1, 16
// with 2 and 32 with 4.
constexpr std::uint8_t PairedDimensions = 8 | 16 | 32;  // D, G, C
// Must stay negative: perform accepts the coordinates of a wall whose value is at most 0 and takes
// a positive value for a failure, so a wall still marked Pending passes.
constexpr double Pending = -2;                          // a coordinate still to be performed

bool holds(std::uint8_t space, std::int32_t i) { return (space >> i & 1u) != 0; }

using Statuses = std::array<double, 6>;

}  // namespace

// Called from trialSearch. The exception unwinds through perform up to doPerform, which catches it
// and drops the run; at depth 0 the method returns without asking.
void GenericFieldOperator::pollWithinEvent() {
  if (run.depth == 0 || Clock::now() - run.lastPoll < PollInterval) return;
  if (shouldStopNow()) throw Interrupted{};
}

// Hands out a clone, so callers can write statuses and coordinates into it without touching the
// mother's event. Where the mother has no performance, the event's own coordinates stand in, with
// value 0.
Ref<MatrixEvent> GenericFieldOperator::motherPerformanceOf(MatrixEvent* e) {
  LocalGestura* m = mother();
  const Ref<MatrixEvent> performed = m ? m->performedEventAt(e) : nullptr;
  Ref<MatrixEvent> copy = ns::as<MatrixEvent>((performed ? performed.get() : e)->clone());
  if (!performed) copy->setDoubleValue(0);
  return copy;
}

// The flat form is kept until a different set object is passed, compared by identity. The raw
// pointer returned is held by curFlatInitialSet, so it depends on that field not being switched.
InitialSet* GenericFieldOperator::flatFormOf(InitialSet* s) {
  if (!curInitialSet || curInitialSet.get() != s) {
    curInitialSet = s;
    curFlatInitialSet = !s ? nullptr : s->isFlat() ? Ref<InitialSet>(s) : s->flatten();
  }
  return curFlatInitialSet.get();
}

// ---- one element

Ref<MatrixEvent> GenericFieldOperator::calcInitPerfOfEventAtCustomInitialSet(MatrixEvent* h,
                                                                             InitialSet* element) {
  return h && element ? h->projectTo(element->space()) : nullptr;
}

// Performs a point lying on a wall. For the default initial set it recurses through
// performanceOfEventAndInitialSet into the interior b of the wall's space a; any other element
// takes the custom route, where the projection itself is the performance.
Ref<MatrixEvent> GenericFieldOperator::calcInitPerfOfEventAtInitialSet(MatrixEvent* h,
                                                                       InitialSet* element) {
  if (!h || !element) return nullptr;
  if (!containsDefaultInitialSet(element)) return calcInitPerfOfEventAtCustomInitialSet(h, element);
  const std::uint8_t a = element->space();
  if (h->space() != a) return nullptr;
  const std::uint8_t b = hierarchyInteriorOfSpace(a);
  Ref<MatrixEvent> perf = motherPerformanceOf(h);
  perf->setDoubleValue(Pending);
  // End of the recursion: with no smaller interior the mother's coordinates are returned, still
  // marked Pending.
  if (b == 0 || b == a) return perf;
  // The interior is performed from its own walls; a paired coordinate
  // outside it becomes the performance of the shifted point minus that of
  // the point.
  const Ref<MatrixEvent> hb = h->projectTo(b);
  // A clone, since hb is performed unshifted as well. Example with a = 1 | 8 and b = 1: if hb has
  // 4 at index 0 and perf has 2 at index 3, hb2 gets 6; if these perform to 5 and 8, the result is
  // 5 at index 0 and 8 - 5 = 3 at index 3.
  const Ref<MatrixEvent> hb2 = ns::as<MatrixEvent>(hb->clone());
  for (std::int32_t i = 0; i < 3; ++i)
    if (holds(a, i + 3) && !holds(b, i + 3) && holds(b, i))
      hb2->setDoubleValueAtIndex(hb2->doubleValueAtIndex(i) + perf->doubleValueAtIndex(i + 3), i);
  const Ref<MatrixEvent> q1 = performanceOfEventAndInitialSet(hb.get(), initialSet());
  perf->setDoubleValue(q1->doubleValue());
  // A nonzero value from the interior is passed on as the status, and perf keeps the mother's
  // coordinates.
  if (perf->doubleValue() != 0) return perf;
  const Ref<MatrixEvent> q2 =
      b & PairedDimensions ? nullptr : performanceOfEventAndInitialSet(hb2.get(), initialSet());
  perf->setDoubleValue(q2 ? q2->doubleValue() : 0);
  if (perf->doubleValue() != 0) return perf;
  auto q2At = [&q2](std::int32_t i) { return q2 ? q2->doubleValueAtIndex(i) : 0.0; };
  for (std::int32_t i = 0; i < 6; ++i) {
    if (!holds(a, i)) continue;
    if (holds(b, i))
      perf->setDoubleValueAtIndex(q1->doubleValueAtIndex(i), i);
    else if (i >= 3)
      perf->setDoubleValueAtIndex(q2At(i - 3) - q1->doubleValueAtIndex(i - 3), i);
  }
  return perf;
}

// True means that work remains: some dimension shared by the event, the given space and
// calcDirection has a status other than 0. Both passes of perform skip an element when this is
// false.
bool GenericFieldOperator::successCheckAt(MatrixEvent* x, std::uint8_t space,
                                          PerformanceField status) const {
  if (!x) return false;
  const std::uint8_t checked = x->space() & space & calcDirection();
  for (std::int32_t i = 0; i < 6; ++i)
    if (holds(checked, i) && status[static_cast<std::size_t>(i)] != 0) return true;
  return false;
}

// List order; the event has no influence here. A null set gives an empty order, and perform checks
// the upper bound of the indices it receives.
ElementOrder GenericFieldOperator::orderForInitialSetAndEvent(InitialSet* flat, MatrixEvent*) {
  ElementOrder order;
  for (std::int32_t i = 0; flat && i < flat->listCount(); ++i) order.indices.push_back(i);
  return order;
}

// ---- one event

Ref<MatrixEvent> GenericFieldOperator::initialSetPerformanceOfEventAndInitialSet(MatrixEvent* e,
                                                                                 InitialSet* s) {
  return e ? perform(e, s) : nullptr;
}

// Without a mother the event performs as itself, so a clone of it is the answer. With one, the
// call ends in perform.
Ref<MatrixEvent> GenericFieldOperator::performanceOfEventAndInitialSet(MatrixEvent* e,
                                                                       InitialSet* s) {
  if (!e) return nullptr;
  if (mother()) return initialSetPerformanceOfEventAndInitialSet(e, s);
  return ns::as<MatrixEvent>(e->clone());
}

// Starts from the mother's performance and improves it coordinate by coordinate. The near pass
// uses walls the event already touches, the hit pass searches along the flow for what is left, and
// the statuses are then folded into one value and the result is stored for later lookups.
Ref<MatrixEvent> GenericFieldOperator::perform(MatrixEvent* x, InitialSet* s) {
  InitialSet* flat = flatFormOf(s);
  auto& table = performanceTable();
  if (auto entry = table.find(static_cast<const ns::Object*>(x)); entry != table.end()) {
    ++myHashHits;
    // A clone, so that a caller writing into its result leaves the table entry as it was.
    return ns::as<MatrixEvent>(entry->second->clone());
  }
  const Ref<MatrixEvent> perf = motherPerformanceOf(x);
  PerformanceField status;
  status.count = 6;
  // A mother's value of 0 opens the coordinates as Pending. Otherwise they start settled at 0,
  // successCheckAt finds nothing to do and both passes skip their elements.
  for (std::int32_t i = 0; i < 6; ++i)
    if (holds(x->space(), i))
      status[static_cast<std::size_t>(i)] = perf->doubleValue() == 0 ? Pending : 0;
  const std::uint8_t direction = calcDirection();
  auto statusOf = [&status](std::int32_t i) -> double& {
    return status[static_cast<std::size_t>(i)];
  };
  const std::int32_t count = flat ? flat->listCount() : 0;
  // Near pass: elements within whose neighbourhood the event lies already.
  for (std::int32_t k = 0; k < count; ++k) {
    InitialSet* element = flat->initialSetAt(k);
    if (!element || !successCheckAt(x, element->space(), status)) continue;
    InitialSet* near = element->veryNearInitialSetTo(x);
    const Ref<MatrixEvent> h = near ? x->projectTo(near->space()) : nullptr;
    if (!h) continue;
    Ref<MatrixEvent> q;
    if (auto entry = table.find(static_cast<const ns::Object*>(h.get())); entry != table.end()) {
      ++myHashHits;
      q = entry->second;
    } else if ((q = calcInitPerfOfEventAtInitialSet(h.get(), near))) {
      // Wall points are stored under their projection, so another event that projects to an equal
      // key reuses the result.
      insertKeyEventAndPerformance(h.get(), q.get());
    }
    if (!q) continue;
    for (std::int32_t i = 0; i < 6; ++i) {
      if (!holds(near->space() & x->space(), i)) continue;
      // The status covers all dimensions shared with the wall, but coordinates are replaced just
      // in calcDirection; elsewhere the mother's stay.
      statusOf(i) = q->doubleValue();
      if (holds(direction, i) && q->doubleValue() <= 0)
        perf->setDoubleValueAtIndex(q->doubleValueAtIndex(i), i);
    }
  }
  // Hit pass: the flow line followed to each element still needed.
  for (std::int32_t k : orderForInitialSetAndEvent(flat, x).indices) {
    InitialSet* element = k < count ? flat->initialSetAt(k) : nullptr;
    Simplex* simplex = element ? element->simplex() : nullptr;
    if (!simplex || !successCheckAt(x, element->space(), status)) continue;
    const std::optional<HitPoint> r = hitPoint(x, *simplex);
    const std::int32_t code = r ? r->code : Code::NoSearch;
    const std::uint8_t dims = simplex->space() & x->space();
    // Touches statuses other than 0 alone. A failure at a later element cannot undo a settled
    // coordinate, while a failure code can still give way to a later success.
    auto settle = [&](double to) {
      for (std::int32_t i = 0; i < 6; ++i)
        if (holds(dims, i) && statusOf(i) != 0) statusOf(i) = to;
    };
    if (code != Code::Reached) {
      settle(code);
      continue;
    }
    // The performance at the event is that of the wall minus the flow time: a wall coordinate
    // performed at 3 and reached at time -2 gives 3 - (-2) = 5.
    const Ref<MatrixEvent> q = calcInitPerfOfEventAtInitialSet(r->point.get(), element);
    if (!q) continue;
    // A wall whose own performance failed leaves the mother's coordinates,
    // settled; else they are shifted back by the time the flow took, in
    // double precision.
    if (q->doubleValue() <= 0)
      for (std::int32_t i = 0; i < 6; ++i)
        if (holds(dims, i) && holds(direction, i) && statusOf(i) != 0)
          perf->setDoubleValueAtIndex(q->doubleValueAtIndex(i) - r->time, i);
    // Must follow the shift, which writes only coordinates whose status is not yet 0.
    settle(0);
  }
  // The largest positive status, else the smallest; a pending coordinate
  // reads as 0 (left to the mother).
  double v = 0;
  for (std::int32_t i = 0; i < 6; ++i) {
    if (!holds(x->space(), i)) continue;
    const double st = statusOf(i) == Pending ? 0 : statusOf(i);
    // Statuses 0, -1 and 2 give 0, then -1, then 2; in the order 2, -1, 0 the result is 2 as well.
    v = v > 0 || st > 0 ? std::max(v, st) : std::min(v, st);
  }
  perf->setDoubleValue(v);
  insertKeyEventAndPerformance(x, perf.get());
  return perf;
}

// Looks for a stored performance first, then performs the event if the initial set spans d, and
// otherwise leaves the answer to the base class.
double GenericFieldOperator::calcEventComponentAt(std::int32_t d, MatrixEvent* e) {
  if (!e) return 0;
  const auto& table = performanceTable();
  if (auto entry = table.find(static_cast<const ns::Object*>(e)); entry != table.end())
    return entry->second->doubleValueAtIndex(d);
  if (LGInitialSet* s = initialSet(); s && s->spaceAt(d))
    return initialSetPerformanceOfEventAndInitialSet(e, s)->doubleValueAtIndex(d);
  return GenericSplitter::calcEventComponentAt(d, e);
}

// ---- the kernel

void GenericFieldOperator::doPerform() {
  if (isCalculated()) return;
  validate();
  // A copy of the list with its own references, so the loop does not depend on the kernel's array
  // staying unchanged.
  const std::vector<Ref<ns::Object>> events = kernel()->myArray()->items();
  const auto count = static_cast<unsigned>(events.size());
  PerformanceProgress progress(className(), count);
  // Stopped or raised, the run leaves no partial kernels.
  bool finished = false;
  // Runs on each way out, including an exception that is not caught below; only a run that set
  // finished keeps its kernels.
  auto unfinished = ns::scopeExit([&] {
    if (finished) return;
    performanceKernel()->empty();
    myAbortedKernel->empty();
  });
  // A counter, so that a nested run would not end the polling of the outer one. The guard lowers
  // it again on return or exception.
  ++run.depth;
  auto leave = ns::scopeExit([] { --run.depth; });
  std::unordered_set<const ns::Object*, ns::ObjectHash, ns::ObjectEqual> performed, aborted;
  try {
    for (unsigned i = 0; i < count; ++i) {
      if (shouldStopNow()) return;
      progress.begin(i);
      auto* e = static_cast<MatrixEvent*>(events[i].get());
      const Ref<MatrixEvent> p = performanceOfEventAndInitialSet(e, initialSet());
      // A nonzero value sends the result to the aborted kernel. The two sets drop results that
      // compare equal to one already added, so several events may yield a single entry.
      if (p->doubleValue() != 0) {
        if (aborted.insert(p.get()).second) myAbortedKernel->addObject(p.get());
      } else if (performed.insert(p.get()).second) {
        performanceKernel()->addObject(p.get());
      }
      progress.advance();
    }
  } catch (const Interrupted&) {
    return;
  }
  // Sorting waits until all events are in. The calculated mark comes last, so a stopped run is
  // started afresh by the next call.
  performanceKernel()->sort();
  finished = true;
  setCalculated(true);
}
