// GenericFieldOperator: settings, applying, copies and the archive.
#include "Frameworks/Gestura/GenericFieldOperator.h"

#include <cmath>
#include <string>

#include "Frameworks/Gestura/LGInitialSet.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Dictionary.h"
#include "Platform/Foundation/Exception.h"

using ns::Ref;

// Each selector has one colon per argument of the method bound to it, so changing a signature
// means changing its string too. The 3 is the class version of the archive and has to rise
// together with Version below, since initWithCoder refuses anything higher.
NS_REGISTER_CLASS_WITH(GenericFieldOperator, GenericSplitter, 3, [](ns::Class& c) {
  using F = GenericFieldOperator;
  bindApplyTo(c, &F::applyTo);
  NS_CLASS_OPERATION(c, "inspectorNibFile", &F::inspectorNibFile);
  NS_OPERATION(c, "setAbsIntegrationError:", &F::setAbsIntegrationError);
  NS_OPERATION(c, "absIntegrationError", &F::absIntegrationError);
  NS_OPERATION(c, "setRelIntegrationError:", &F::setRelIntegrationError);
  NS_OPERATION(c, "relIntegrationError", &F::relIntegrationError);
  NS_OPERATION(c, "setMachepsilon:", &F::setMachepsilon);
  NS_OPERATION(c, "machEpsilon", &F::machEpsilon);
  NS_OPERATION(c, "setCmax:", &F::setCmax);
  NS_OPERATION(c, "Cmax", &F::Cmax);
  NS_OPERATION(c, "setLimit:", &F::setLimit);
  NS_OPERATION(c, "limit", &F::limit);
  NS_OPERATION(c, "setMesh:", &F::setMesh);
  NS_OPERATION(c, "mesh", &F::mesh);
  NS_OPERATION(c, "setDoBackwardTimeGuess:", &F::setDoBackwardTimeGuess);
  NS_OPERATION(c, "doBackwardTimeGuess", &F::doBackwardTimeGuess);
  NS_OPERATION(c, "setDoForwardTimeGuess:", &F::setDoForwardTimeGuess);
  NS_OPERATION(c, "doForwardTimeGuess", &F::doForwardTimeGuess);
  NS_OPERATION(c, "abortedKernel", &F::abortedKernel);
  NS_OPERATION(c, "hashHits", &F::hashHits);
  NS_OPERATION(c, "calcCount", &F::calcCount);
  NS_OPERATION(c, "hitPointCalls", &F::hitPointCalls);
  NS_OPERATION(c, "space", &F::space);
  NS_OPERATION(c, "performanceFieldPointerAt:on:", &F::performanceFieldPointerAtOn);
  NS_OPERATION(c, "rKF_IntegrateWithErrorAndTime::::::", &F::rKF_IntegrateWithErrorAndTime);
  NS_OPERATION(c, "integrateFieldFrom:at:", &F::integrateFieldFromAt);
  NS_OPERATION(c, "guessTimeFrom:to:with:", &F::guessTimeFromToWith);
  NS_OPERATION(c, "splineFrom:::To:::at:", &F::splineFromToAt);
  NS_OPERATION(c, "hitPointFromEvent:onSimplex:", &F::hitPointFromEventOnSimplex);
  NS_OPERATION(c, "hitPointFromEvent:projection:closure:onSimplex:atTime:iterations:",
               &F::hitPointFromEventProjectionClosureOnSimplexAtTimeIterations);
  NS_OPERATION(c, "calcInitPerfOfEvent:atInitialSet:", &F::calcInitPerfOfEventAtInitialSet);
  NS_OPERATION(
      c, "calcInitPerfOfEvent:atCustomInitialSet:", &F::calcInitPerfOfEventAtCustomInitialSet);
  NS_OPERATION(c, "successCheckAt:::", &F::successCheckAt);
  NS_OPERATION(c, "orderForInitialSet:andEvent:", &F::orderForInitialSetAndEvent);
  NS_OPERATION(c, "performanceOfEvent:andInitialSet:", &F::performanceOfEventAndInitialSet);
})

namespace {

// The highest archive version initWithCoder reads. The performance table is present from version 2
// and the guess switches from version 3; version 0 may hold the aborted kernel as a plain array.
constexpr std::int64_t Version = 3;

// Being noreturn, it lets the decoding code use a pointer right after the check that refuses null.
[[noreturn]] void refuse(const std::string& why) {
  ns::Exception::raise(ns::ArchiverArchiveInconsistency, "field operator: " + why);
}

ns::Ref<ns::Array> numbers(const double* values, std::size_t count) {
  auto a = ns::Array::mutableArray(count);
  for (std::size_t i = 0; i < count; ++i) a->addObject(ns::Number::withDouble(values[i]));
  return a;
}

}  // namespace

// Only the first count slots are boxed, the rest being unused room. A step on 2 coordinates fills
// 5 of the 13: two of the solution, two of the error and the time.
Ref<ns::Object> box(const NumberRow& row) {
  return numbers(row.values.data(), static_cast<std::size_t>(row.count));
}

Ref<ns::Object> box(const ElementOrder& order) {
  auto a = ns::Array::mutableArray(order.indices.size());
  for (std::int32_t i : order.indices) a->addObject(ns::Number::withInt(i));
  return a;
}

// The aborted kernel exists from construction on, and copying or decoding replaces it with another
// list, so validate and encodeWithCoder use it without a null check.
GenericFieldOperator::GenericFieldOperator()
    : GenericSplitter(staticClass()), myAbortedKernel(ns::make<OrderedList>()) {}

// ---- applying

ns::Class* GenericFieldOperator::applyTo(ns::Class& cls, ns::Object* dialog, LocalGestura* score) {
  // Only the daughters made here start from the default set; the others
  // keep theirs, and stay calculated.
  for (const Ref<LocalGestura>& d : split(cls, dialogOf<SplitterDialog>(dialog), score)) {
    // Where no default set comes back, the daughter is skipped and keeps the frame and set that
    // split left her with.
    const Ref<LGInitialSet> walls = LGInitialSet::newDefaultInitialSetForLG(d.get());
    if (!walls) continue;
    const Ref<InitialSet> wrapped = walls->wrapSelfInList();
    d->extendFrameToInitialSet(wrapped.get());
    d->setInitialSet(wrapped.get());
  }
  return &cls;
}

// ---- settings

GenericFieldOperator* GenericFieldOperator::setSetting(double& field, double x) {
  // Compares the absolute value with the stored one, so setting -0.01 where 0.01 is held changes
  // nothing and does not cost the calculated performances. A NaN or an infinity leaves the old
  // value in place.
  if (!std::isfinite(x) || std::fabs(x) == field) return this;
  field = std::fabs(x);
  invalidate();
  return this;
}

GenericFieldOperator* GenericFieldOperator::setAbsIntegrationError(double x) {
  return setSetting(myAbsIntegrationError, x);
}

GenericFieldOperator* GenericFieldOperator::setRelIntegrationError(double x) {
  return setSetting(myRelIntegrationError, x);
}

GenericFieldOperator* GenericFieldOperator::setMachepsilon(double x) {
  return setSetting(myMachineEpsilon, x);
}

GenericFieldOperator* GenericFieldOperator::setMesh(double x) {
  // Refuses 0 here because setSetting would accept it; the tolerances and the epsilon may be 0.
  return x == 0 ? this : setSetting(myMesh, x);
}

GenericFieldOperator* GenericFieldOperator::setCmax(std::uint32_t n) {
  // Invalidates only on a real change, so setting the same number again keeps results and
  // statistics.
  if (n != myCmax) {
    myCmax = n;
    invalidate();
  }
  return this;
}

GenericFieldOperator* GenericFieldOperator::setLimit(std::uint32_t n) {
  if (n != myLimit) {
    myLimit = n;
    invalidate();
  }
  return this;
}

GenericFieldOperator* GenericFieldOperator::setDoBackwardTimeGuess(bool flag) {
  // No invalidate follows for either guess switch, so performances already calculated remain as
  // they are.
  myDoBackwardTimeGuess = flag;
  return this;
}

GenericFieldOperator* GenericFieldOperator::setDoForwardTimeGuess(bool flag) {
  myDoForwardTimeGuess = flag;
  return this;
}

field_integration::Settings GenericFieldOperator::settings() const {
  // Filled by position, so the order must stay that of field_integration::Settings: absolute
  // error, relative error, epsilon, budget. Swapping two of the doubles would still compile.
  // myLimit is not part of it.
  return {myAbsIntegrationError, myRelIntegrationError, myMachineEpsilon, myCmax};
}

// ---- performing

void GenericFieldOperator::invalidate() {
  GenericSplitter::invalidate();
  myHashHits = myCalcCount = myHitPointCalls = 0;
  // A set changed in place is flattened again at the next run.
  curInitialSet = nullptr;
  // Cleared together with curInitialSet, so that no flat form is left without the set it was
  // cached for.
  curFlatInitialSet = nullptr;
}

// The base class validates first and the hierarchy is adjusted next; the aborted kernel and the
// counters are emptied last, so they start the new run at zero. Unlike invalidate, this keeps the
// cached flat set.
void GenericFieldOperator::validate() {
  GenericSplitter::validate();
  adjustHierarchy();
  myAbortedKernel->empty();
  myHashHits = myCalcCount = myHitPointCalls = 0;
}

// ---- copies and archives

void GenericFieldOperator::assignCopyOf(const LocalGestura& source) {
  GenericSplitter::assignCopyOf(source);
  // The cast is unchecked: the source must itself be a GenericFieldOperator.
  const auto& f = static_cast<const GenericFieldOperator&>(source);
  myAbsIntegrationError = f.myAbsIntegrationError;
  myRelIntegrationError = f.myRelIntegrationError;
  myMachineEpsilon = f.myMachineEpsilon;
  myCmax = f.myCmax;
  myLimit = f.myLimit;
  // The copy gets a list of its own, because validate empties the list in place and would
  // otherwise empty the source's as well.
  myAbortedKernel = ns::make<OrderedList>();
  for (const auto& e : f.myAbortedKernel->myArray()->items()) myAbortedKernel->addObject(e.get());
  myHashHits = f.myHashHits;
  myCalcCount = f.myCalcCount;
  myHitPointCalls = f.myHitPointCalls;
  myMesh = f.myMesh;
  myDoBackwardTimeGuess = f.myDoBackwardTimeGuess;
  myDoForwardTimeGuess = f.myDoForwardTimeGuess;
}

// The order of the items written here is the format: initWithCoder reads them back in the same
// sequence and with the same type strings, so a change in one needs the same change in the other
// and a new version.
void GenericFieldOperator::encodeWithCoder(ns::Coder& coder) const {
  GenericSplitter::encodeWithCoder(coder);
  // A table grown far beyond the kernel keeps only the kernel's entries.
  const bool prune = performanceTable().size() > 3 * performanceKernel()->count();
  auto table = ns::Dictionary::mutableDictionary();
  for (const auto& [e, p] : performanceTable())
    if (!prune || kernelHolds(e.get())) table->setObjectForKey(p.get(), e.get());
  coder.encodeObject(table.get());
  coder.encodeObject(myAbortedKernel.get());
  coder.encodeValues("dddd", &myAbsIntegrationError, &myRelIntegrationError, &myMachineEpsilon,
                     &myMesh);
  coder.encodeValues("IIIII", &myCmax, &myLimit, &myHashHits, &myCalcCount, &myHitPointCalls);
  // The "cc" items are passed as pointers to single signed bytes, so the bools are first converted
  // to int8 variables.
  const std::int8_t backward = myDoBackwardTimeGuess ? 1 : 0;
  const std::int8_t forward = myDoForwardTimeGuess ? 1 : 0;
  coder.encodeValues("cc", &backward, &forward);
}

Ref<ns::Object> GenericFieldOperator::initWithCoder(ns::Coder& coder) {
  const std::int64_t version = coder.versionForClassName("GenericFieldOperator");
  // Stops before the base class reads anything, since the layout of a later version is unknown
  // here.
  if (version > Version) refuse("a version above 3");
  GenericSplitter::initWithCoder(coder);
  if (version >= 2) {
    const Ref<ns::Object> read = coder.decodeObject();
    auto* table = ns::as<ns::Dictionary>(read.get());
    // An archived null passes and adds no entries; only an object of another class is refused.
    if (read && !table) refuse("a performance table that is no dictionary");
    for (std::size_t i = 0; table && i < table->count(); ++i) {
      const auto& [k, v] = table->entries()[i];
      auto* e = ns::as<MatrixEvent>(k.get());
      auto* p = ns::as<MatrixEvent>(v.get());
      // The null tests stand first, so space() is called only on two events. An event and its
      // performance must lie in the same space.
      if (!e || !p || e->space() != p->space())
        refuse("a performance table entry that is no event of its event's space");
      performanceTable().emplace(e, p);
    }
  }
  const Ref<ns::Object> aborted = coder.decodeObject();
  const std::vector<Ref<ns::Object>>* items = nullptr;
  auto* ordered = ns::as<OrderedList>(aborted.get());
  auto* plain = ns::as<ns::Array>(aborted.get());
  if (ordered) items = &ordered->myArray()->items();
  // Only version 0 may hold a plain array. In later versions items stays null for one, as it does
  // for a missing list, and the next line refuses both.
  if (plain && version == 0) items = &plain->items();
  if (!items) refuse("an aborted kernel that is no ordered list");
  myAbortedKernel = ns::make<OrderedList>();
  for (const auto& e : *items) {
    if (!ns::as<MatrixEvent>(e.get())) refuse("an aborted kernel holding no event");
    myAbortedKernel->addObject(e.get());
  }
  // Items were added in the order the archive gave them, which for a plain array need not be
  // sorted, so the list is sorted once it is full.
  myAbortedKernel->sort();
  coder.decodeValues("dddd", &myAbsIntegrationError, &myRelIntegrationError, &myMachineEpsilon,
                     &myMesh);
  // A NaN tolerance would make the error scale in integrate NaN and every comparison with it
  // false, so a whole span would pass as one unchecked step.
  for (double x : {myAbsIntegrationError, myRelIntegrationError, myMachineEpsilon, myMesh})
    if (!std::isfinite(x)) refuse("a setting that is not finite");
  // Keeps the rule of setMesh, which decoding bypasses by writing straight into the member.
  if (myMesh == 0) refuse("a mesh of 0");
  coder.decodeValues("IIIII", &myCmax, &myLimit, &myHashHits, &myCalcCount, &myHitPointCalls);
  // Archives before version 3 lack these switches, so both stay on, as in a newly made operator.
  std::int8_t backward = 1, forward = 1;
  if (version >= 3) coder.decodeValues("cc", &backward, &forward);
  myDoBackwardTimeGuess = backward != 0;
  myDoForwardTimeGuess = forward != 0;
  return Ref<ns::Object>(this);
}
