// LocalGestura: the class, creation, copying, naming and the stemma.
#include "Frameworks/Gestura/LocalGestura.h"

#include "Frameworks/Gestura/GraphWalk.h"
#include "Platform/Foundation/Binding.h"

using ns::Ref;

// Binds each operation's name to its member, so that it can be called by name as well as from C++.
// The 3 is the class version. A member may be renamed freely, but its text here is what callers by
// name look up.
NS_REGISTER_CLASS_WITH(LocalGestura, TqRefCountObject, 3, [](ns::Class& c) {
  using L = LocalGestura;
  c.addProtocol("Inspectable");
  NS_OPERATION(c, "initWithLGFrame:", &L::initWithLGFrame);
  NS_OPERATION(c, "initWithLGFrame:andBPInitialSetWithBasisSpace:",
               &L::initWithLGFrameAndBPInitialSetWithBasisSpace);
  NS_OPERATION(c, "setNameString:", &L::setNameString);
  NS_OPERATION(c, "nameString", &L::nameString);
  NS_OPERATION(c, "name", &L::name);
  NS_OPERATION(c, "getNameString", &L::getNameString);
  NS_OPERATION(c, "operatorString", &L::operatorString);
  // "operator" is a C++ keyword, so the member has another name.
  c.addOperation("operator", [](ns::Object& self, ns::Args) {
    return ns::box(static_cast<L&>(self).scoreOperator());
  });
  NS_OPERATION(c, "setOperatorIndex:", &L::setOperatorIndex);
  NS_OPERATION(c, "operatorIndex", &L::operatorIndex);
  NS_CLASS_OPERATION(c, "inspectorNibFile", &L::inspectorNibFile);
  // The instance twin answers the class's, which each score class names.
  c.addOperation("inspectorNibFile", [](ns::Object& self, ns::Args) {
    // A static function is not virtual, so calling it directly would answer LocalGestura's own
    // file. Going through the object's class by name reaches the one the subclass registered.
    return self.classObject().performClassOperation("inspectorNibFile");
  });
  NS_OPERATION(c, "setMother:", &L::setMother);
  NS_OPERATION(c, "mother", &L::mother);
  NS_OPERATION(c, "daughterCount", &L::daughterCount);
  NS_OPERATION(c, "daughterAt:", &L::daughterAt);
  NS_OPERATION(c, "makeDaughterWithOperator:", &L::makeDaughterWithOperator);
  NS_OPERATION(c, "mutateWithOperator:", &L::mutateWithOperator);
  NS_OPERATION(c, "abandonDaughter:", &L::abandonDaughter);
  NS_OPERATION(c, "killDaughter:", &L::killDaughter);
  NS_OPERATION(c, "setInstrument:", &L::setInstrument);
  NS_OPERATION(c, "instrument", &L::instrument);
  NS_OPERATION(c, "setKernel:", &L::setKernel);
  NS_OPERATION(c, "kernel", &L::kernel);
  NS_OPERATION(c, "performanceKernel", &L::performanceKernel);
  NS_OPERATION(c, "setFrame:at:", &L::setFrameAt);
  NS_OPERATION(c, "frameAt:", &L::frameAt);
  NS_OPERATION(c, "frame", &L::frame);
  NS_OPERATION(c, "setFrameOrigin:at:", &L::setFrameOriginAt);
  NS_OPERATION(c, "setFrameEnd:at:", &L::setFrameEndAt);
  NS_OPERATION(c, "frameOriginAt:", &L::frameOriginAt);
  NS_OPERATION(c, "frameEndAt:", &L::frameEndAt);
  NS_OPERATION(c, "setEdge:ofFrameAt:to:", &L::setEdgeOfFrameAtTo);
  NS_OPERATION(c, "edge:ofFrameAt:", &L::edgeOfFrameAt);
  NS_OPERATION(c, "frameContains:", &L::frameContains);
  NS_OPERATION(c, "extendFrameTo:", &L::extendFrameTo);
  NS_OPERATION(c, "extendFrameToInitialSet:", &L::extendFrameToInitialSet);
  NS_OPERATION(c, "extendFrameToSimplex:", &L::extendFrameToSimplex);
  NS_OPERATION(c, "extendFrameToKernel:", &L::extendFrameToKernel);
  NS_OPERATION(c, "extendFrameToEvent:", &L::extendFrameToEvent);
  NS_OPERATION(c, "resetFrameToKernel:", &L::resetFrameToKernel);
  NS_OPERATION(c, "setInitialSet:", &L::setInitialSet);
  NS_OPERATION(c, "initialSet", &L::initialSet);
  NS_OPERATION(c, "containsDefaultInitialSet:", &L::containsDefaultInitialSet);
  NS_OPERATION(c, "setHierarchy:", &L::setHierarchy);
  NS_OPERATION(c, "hierarchy", &L::hierarchy);
  NS_OPERATION(c, "setHierarchyAt:to:", &L::setHierarchyAtTo);
  NS_OPERATION(c, "hierarchyAt:", &L::hierarchyAt);
  NS_OPERATION(c, "hierarchyTop", &L::hierarchyTop);
  NS_OPERATION(c, "hierarchyTopAt:", &L::hierarchyTopAt);
  NS_OPERATION(c, "hierarchyClosureOfSpace:", &L::hierarchyClosureOfSpace);
  NS_OPERATION(c, "hierarchyInteriorOfSpace:", &L::hierarchyInteriorOfSpace);
  NS_OPERATION(c, "fundamentOfSpace:", &L::fundamentOfSpace);
  NS_OPERATION(c, "hasReducibleSpace:", &L::hasReducibleSpace);
  NS_OPERATION(c, "isFundamentalSpace:", &L::isFundamentalSpace);
  NS_OPERATION(c, "isDecomposableSpace:", &L::isDecomposableSpace);
  NS_OPERATION(c, "setPerformanceDepth:", &L::setPerformanceDepth);
  NS_OPERATION(c, "performanceDepth", &L::performanceDepth);
  NS_OPERATION(c, "calculateForEvent:", &L::calculateForEvent);
  NS_OPERATION(c, "performanceFieldPointerAt:", &L::performanceFieldPointerAt);
  NS_OPERATION(c, "calcPerformanceField:at:", &L::calcPerformanceFieldAt);
  NS_OPERATION(c, "performanceFieldAt:", &L::performanceFieldAt);
  NS_OPERATION(c, "calcFieldComponent:at:", &L::calcFieldComponentAt);
  NS_OPERATION(c, "performedEventAt:", &L::performedEventAt);
  NS_OPERATION(c, "calcEventComponent:at:", &L::calcEventComponentAt);
  NS_OPERATION(c, "initialSetPerformanceOfEvent:andInitialSet:",
               &L::initialSetPerformanceOfEventAndInitialSet);
  NS_OPERATION(c, "insertKeyEvent:andPerformance:", &L::insertKeyEventAndPerformance);
  NS_OPERATION(c, "hashTableSize", &L::hashTableSize);
  NS_OPERATION(c, "invalidate", &L::invalidate);
  NS_OPERATION(c, "validate", &L::validate);
  NS_OPERATION(c, "isCalculated", &L::isCalculated);
  NS_OPERATION(c, "doPerform", &L::doPerform);
  NS_OPERATION(c, "collectLeavesAt:", &L::collectLeavesAt);
  NS_OPERATION(c, "collectLeaves", &L::collectLeaves);
  NS_OPERATION(c, "makePerformedLGList", &L::makePerformedLGList);
})

LocalGestura::LocalGestura()
    : myName(ns::make<StringConverter>()),
      myDaughters(ns::Array::mutableArray()),
      myHierarchy(defaultHierarchy()),
      myKernel(ns::make<OrderedList>()),
      myPerformanceKernel(ns::make<OrderedList>()),
      curField(PerformanceField::ones(6)) {
  myName->setCStringValue("Mother LG");
}

LocalGestura::~LocalGestura() = default;

// ---- creation and copying

LocalGestura* LocalGestura::initWithLGFrame(const Frame& frame) {
  // Each dimension goes through setFrameAt instead of a plain assignment to myFrame, so its
  // handling applies here too.
  for (std::int32_t i = 0; i < 6; ++i) setFrameAt(frame[static_cast<std::size_t>(i)], i);
  return this;
}

LocalGestura* LocalGestura::initWithLGFrameAndBPInitialSetWithBasisSpace(const Frame& frame,
                                                                         std::uint8_t space) {
  initWithLGFrame(frame);
  // The segments are computed from the frame just set, and the second of each pair can reach past
  // it, as it takes the larger of two widths. The frame is therefore extended before the set is
  // installed. A space that is 0 or has bits above 7 gives no segments, and both calls below then
  // receive null.
  const Ref<LGInitialSet> segments = LGInitialSet::newBPListForLGWithSpace(this, space);
  extendFrameTo(segments.get());
  setInitialSet(segments.get());
  return this;
}

Ref<ns::Object> LocalGestura::copy() const {
  // The object's own class is instantiated, so a subclass copies to its own kind. What a subclass
  // adds has to be carried over in its override of assignCopyOf.
  Ref<LocalGestura> c = ns::as<LocalGestura>(classObject().instantiate());
  c->assignCopyOf(*this);
  return c;
}

void LocalGestura::assignCopyOf(const LocalGestura& source) {
  // The name, the initial set and both kernels are copied, while the instrument is shared. The
  // daughters array is new but lists the same daughters, whose mother links are left alone. The
  // copy names the source's mother without being entered among her daughters.
  myName = ns::as<StringConverter>(source.myName->copy());
  myMother = source.myMother.get();
  myDaughters = ns::as<ns::Array>(source.myDaughters->mutableCopy());
  myInstrument = source.myInstrument;
  myInitialSet = nullptr;
  if (source.myInitialSet) {
    // The copied set comes without an owner, which is what lets setOwnerLG accept this score.
    myInitialSet = ns::as<LGInitialSet>(source.myInitialSet->copy());
    myInitialSet->setOwnerLG(this);
  }
  myHierarchy = source.myHierarchy;
  myFrame = source.myFrame;
  myKernel = source.myKernel->sortedCopy();
  myPerformanceKernel = source.myPerformanceKernel->sortedCopy();
  table_ = source.table_;
  // A copy of a calculated score counts as calculated too.
  isCalculated_ = source.isCalculated_;
  myPerformanceDepth = source.myPerformanceDepth;
  // The current event and field belong to a calculation under way, so the copy starts with the
  // same field value as a new score.
  curEvent = nullptr;
  curField = PerformanceField::ones(6);
}

// ---- naming

LocalGestura* LocalGestura::setNameString(const char* name) {
  // A null name is stored as an empty one.
  myName->setCStringValue(name ? name : "");
  return this;
}

Ref<ns::String> LocalGestura::name() const { return ns::String::with(nameString()); }

const char* LocalGestura::operatorString() { return "Generic LG"; }

// ---- the stemma

const ns::Array& LocalGestura::daughtersOf(const LocalGestura& score) { return *score.myDaughters; }

bool LocalGestura::holdsInSubtree(const LocalGestura* s) const {
  bool found = false;
  // The walk begins with the receiver itself, so a score counts as lying in its own subtree. That
  // is how setMother refuses a score as its own mother.
  walkOnce<LocalGestura>({this}, daughtersOf,
                         [&](const LocalGestura* score) { return found = score == s; });
  return found;
}

// Answers the receiver whether or not the mother was accepted; only mother() tells. A score that
// has a mother keeps her until forgetMother clears the link. The daughter is not entered in the
// mother's array here; makeDaughterWithOperator does that itself.
LocalGestura* LocalGestura::setMother(ns::Object* mother) {
  auto* m = ns::as<LocalGestura>(mother);
  if (!m || myMother.get() || holdsInSubtree(m)) return this;
  // The subtree test follows daughter arrays, this loop follows mother links, and the two can
  // differ because setMother fills no array. After B takes A as mother, A's array still lacks B,
  // so A taking B passes the first test and is stopped here when the loop climbs from B to A.
  for (const LocalGestura* a = m; a; a = a->mother())
    if (a == this) return this;
  myMother = m;
  return this;
}

LocalGestura* LocalGestura::daughterAt(std::int32_t i) const {
  return static_cast<LocalGestura*>(myDaughters->objectAt(static_cast<std::uint64_t>(i)));
}

LocalGestura* LocalGestura::makeDaughterWithOperator(ns::Class* op) {
  // Only LocalGestura and its subclasses can make daughters.
  if (!op || !op->isSubclassOf(staticClass())) return nullptr;
  Ref<LocalGestura> d = ns::as<LocalGestura>(op->instantiate());
  if (!d) return nullptr;
  // The frame must be set before the kernel: a GenericSplitter keeps only the events inside its
  // own frame when setKernel runs, so with the order reversed it would filter by the wrong box.
  d->initWithLGFrame(myFrame);
  d->setMother(this);
  d->setInstrument(myInstrument.get());
  d->setKernel(myKernel.get());
  // Looked up by identity, so a daughter already listed by one of the steps above is not entered
  // twice.
  if (myDaughters->indexOfObjectIdenticalTo(d.get()) == ns::NotFound) myDaughters->addObject(d);
  // The array holds the daughter; the plain pointer gives the caller no ownership, so it has to
  // take a reference before the daughter is abandoned or killed.
  return d.get();
}

LocalGestura* LocalGestura::mutateWithOperator(ns::Object*) {
  // Puts a copy between this score and its daughters. The copy is made first and has its own
  // array, so clearing this one afterwards leaves it the former daughters: a score with daughters
  // A and B ends with the copy as its single daughter, and the copy lists A and B.
  Ref<LocalGestura> c = ns::as<LocalGestura>(copy());
  // Set directly because the copy already carries this score's mother, if there is one, and
  // setMother refuses a second.
  c->myMother = this;
  myDaughters->removeAllObjects();
  myDaughters->addObject(c);
  return c.get();
}

// Clears the link directly, since setMother ignores a null argument.
void LocalGestura::forgetMother(LocalGestura& daughter) { daughter.myMother = nullptr; }

Ref<LocalGestura> LocalGestura::abandonDaughter(LocalGestura* daughter) {
  const std::uint64_t i = myDaughters->indexOfObjectIdenticalTo(daughter);
  if (i == ns::NotFound) return nullptr;
  // Taken before the removal, because the array may hold the last reference and the daughter is
  // still used below. The caller receives this reference; with the mother link cleared, the
  // daughter can be given a new mother.
  Ref<LocalGestura> kept(daughter);
  myDaughters->removeObjectAtIndex(static_cast<std::size_t>(i));
  forgetMother(*daughter);
  return kept;
}

LocalGestura* LocalGestura::killDaughter(LocalGestura* daughter) {
  // The answered reference is dropped at once, so the daughter is destroyed unless something else
  // holds her. A score that is not a daughter changes nothing.
  abandonDaughter(daughter);
  return this;
}

LocalGestura* LocalGestura::setInstrument(ns::Object* instrument) {
  // Only this score changes. Daughters take over the instrument when makeDaughterWithOperator
  // creates them, so those already made keep the former one.
  myInstrument = instrument;
  return this;
}
