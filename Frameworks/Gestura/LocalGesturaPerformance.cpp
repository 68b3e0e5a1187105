// LocalGestura: the field, performed events and performing.
#include <unordered_set>

#include "Frameworks/Gestura/LocalGestura.h"
#include "Platform/Foundation/ScopeExit.h"

using ns::Ref;

LocalGestura* LocalGestura::setPerformanceDepth(std::int32_t depth) {
  myPerformanceDepth = depth;
  return this;
}

// ---- the field

bool LocalGestura::calculateForEvent(MatrixEvent* e) {
  // The same event object, compared by address, means the remembered field can be used, so false
  // tells the caller to skip the evaluation. A null event clears the memory and leaves curField as
  // it was.
  if (e && e == curEvent.get()) return false;
  curEvent = e;
  if (e) curField = PerformanceField::ones(e->dimension());
  return true;
}

// Walks up to the outermost mother, which starts from a field of ones, and on the way back each
// level passes the field through its own calcPerformanceFieldAt. The result is remembered for one
// event at a time.
PerformanceField LocalGestura::performanceFieldPointerAt(MatrixEvent* e) {
  if (!e) return {};
  if (!calculateForEvent(e)) return curField;
  // A failed evaluation leaves nothing remembered.
  auto forget = ns::scopeExit([this] { curEvent = nullptr; });
  LocalGestura* m = mother();
  PerformanceField field =
      m ? m->performanceFieldPointerAt(e) : PerformanceField::ones(e->dimension());
  field = calcPerformanceFieldAt(field, e);
  forget.release();
  curField = field;
  return field;
}

PerformanceField LocalGestura::calcPerformanceFieldAt(PerformanceField v, MatrixEvent*) {
  return v;
}

Ref<MatrixEvent> LocalGestura::performanceFieldAt(MatrixEvent* e) {
  if (!e) return nullptr;
  const PerformanceField field = performanceFieldPointerAt(e);
  return MatrixEvent::newFromPointerWithSpace(field.values.data(), e->space());
}

double LocalGestura::calcFieldComponentAt(std::int32_t d, MatrixEvent* e) {
  if (!e || !e->spaceAt(d)) return 1.0;
  // The field is packed: it has a slot for each dimension the event has, not for each index. If
  // index d is the event's second dimension, slot 1 is read.
  return performanceFieldPointerAt(e)[static_cast<std::size_t>(e->dimensionOfIndex(d) - 1)];
}

// ---- performed events

Ref<MatrixEvent> LocalGestura::performedEventAt(MatrixEvent* e) {
  if (!e) return nullptr;
  if (auto entry = table_.find(static_cast<const ns::Object*>(e)); entry != table_.end())
    return entry->second;
  return initialSetPerformanceOfEventAndInitialSet(e, myInitialSet.get());
}

double LocalGestura::calcEventComponentAt(std::int32_t d, MatrixEvent* e) {
  // The request climbs to the outermost mother, which answers with the event's own unperformed
  // coordinate.
  if (LocalGestura* m = mother()) return m->calcEventComponentAt(d, e);
  return e ? e->doubleValueAtIndex(d) : 0;
}

Ref<MatrixEvent> LocalGestura::initialSetPerformanceOfEventAndInitialSet(MatrixEvent* e,
                                                                         InitialSet*) {
  if (!e) return nullptr;
  Ref<MatrixEvent> r = ns::as<MatrixEvent>(e->clone());
  for (std::int32_t k = 1; k <= e->dimension(); ++k) {
    const auto d = static_cast<std::int32_t>(e->indexOfDimension(k));
    // The components are computed from e and written to r, so a coordinate already replaced cannot
    // influence the next one.
    r->setDoubleValueAtIndex(calcEventComponentAt(d, e), d);
  }
  // The value of a performed event is its status: performed.
  r->setDoubleValue(0);
  insertKeyEventAndPerformance(e, r.get());
  return r;
}

LocalGestura* LocalGestura::insertKeyEventAndPerformance(MatrixEvent* e, MatrixEvent* r) {
  if (!e || !r) return this;
  if (auto entry = table_.find(static_cast<const ns::Object*>(e)); entry != table_.end()) {
    entry->second = r;
    return this;
  }
  if (kernelHolds(e))
    table_.emplace(e, r);
  else  // later changes to the caller's events must not reach the table
    table_.emplace(ns::as<MatrixEvent>(e->clone()), ns::as<MatrixEvent>(r->clone()));
  return this;
}

// ---- performing

void LocalGestura::invalidate() {
  isCalculated_ = false;
  table_.clear();
  curEvent = nullptr;
  // A daughter's fields and components are derived through its mother, so its results are stale as
  // soon as the mother's are.
  for (const auto& d : myDaughters->items()) static_cast<LocalGestura&>(*d).invalidate();
}

void LocalGestura::validate() {
  myPerformanceKernel->empty();
  myKernel->sort();
}

void LocalGestura::doPerform() {
  if (isCalculated_) return;
  validate();
  std::unordered_set<const ns::Object*, ns::ObjectHash, ns::ObjectEqual> performed;
  const std::vector<Ref<ns::Object>> events = myKernel->myArray()->items();
  table_.reserve(table_.size() + events.size());
  for (const auto& o : events) {
    auto* e = static_cast<MatrixEvent*>(o.get());
    const Ref<MatrixEvent> r = performedEventAt(e);
    // Events whose performances compare equal enter the performance kernel once, while the table
    // still gets an entry for each of them.
    if (performed.insert(r.get()).second) myPerformanceKernel->addObject(r.get());
    insertKeyEventAndPerformance(e, r.get());
  }
  myPerformanceKernel->sort();
  // Set last, so that an exception in the loop leaves the score uncalculated and the next call
  // starts again from an emptied performance kernel.
  isCalculated_ = true;
}

Ref<ns::Array> LocalGestura::collectLeavesAt(std::int32_t k) {
  auto leaves = ns::Array::mutableArray();
  // A branch that ends before the depth is used up counts as a leaf itself: with k = 2, a daughter
  // without daughters is returned in place of her missing ones.
  if (k == 0 || daughterCount() == 0) {
    leaves->addObject(this);
    return leaves;
  }
  // A negative depth stays negative: every leaf.
  const std::int32_t next = k < 0 ? k : k - 1;
  for (const auto& d : myDaughters->items())
    leaves->addObjectsFromArray(*static_cast<LocalGestura&>(*d).collectLeavesAt(next));
  return leaves;
}

Ref<ns::Array> LocalGestura::makePerformedLGList() {
  Ref<ns::Array> leaves = collectLeaves();
  for (const auto& leaf : leaves->items()) {
    auto& score = static_cast<LocalGestura&>(*leaf);
    score.doPerform();
    // Stops performing at the first score left uncalculated, but the list returned still holds all
    // the leaves.
    if (!score.isCalculated()) break;
  }
  return leaves;
}
