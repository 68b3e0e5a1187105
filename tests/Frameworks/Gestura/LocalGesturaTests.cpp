// Performance scores: hierarchy, frame, kernel, stemma, the remembered
// field, performed events and performing.
#include "Platform/Foundation/Value.h"
#include "tests/Frameworks/Gestura/GesturaFixtures.h"

using ns::Ref;

namespace {

// A space is a mask with one bit per dimension: E is 1, H 2, L 4, D 8, G 16 and C 32, so E | D is
// 9 and all six together are 63.
std::vector<int> flaggedSpaces(const LocalGestura& s) {
  std::vector<int> spaces;
  for (int i = 0; i < 64; ++i)
    if (s.hierarchyAt(i)) spaces.push_back(i);
  return spaces;
}

FrameInterval intervalOf(const LocalGestura& s, int i) { return *s.frameAt(i); }

}  // namespace

// Each of the pairs E D, H G and L C contributes nothing, its first dimension or both, which makes
// 3 x 3 x 3 = 27 spaces. 13 is flagged as E | L | D, while 8 and 10 are missing because D stands
// there without E.
TEST(LocalGesturaHierarchy, TheDefaultFlagsTwentySevenSpaces) {
  auto s = ns::make<LocalGestura>();
  EXPECT_EQ(flaggedSpaces(*s),
            (std::vector<int>{0,  1,  2,  3,  4,  5,  6,  7,  9,  11, 13, 15, 18, 19,
                              22, 23, 27, 31, 36, 37, 38, 39, 45, 47, 54, 55, 63}));
  EXPECT_EQ(s->hierarchyTop(), 63);
  // The closure is the smallest flagged space that holds the argument. D alone is 8, which is not
  // flagged, so it grows to 9; D | G is 24 and needs both E and H, which gives 27.
  EXPECT_EQ(s->hierarchyClosureOfSpace(D), E | D);
  EXPECT_EQ(s->hierarchyClosureOfSpace(G), H | G);
  EXPECT_EQ(s->hierarchyClosureOfSpace(D | G), E | H | D | G);
  EXPECT_EQ(s->fundamentOfSpace(E | D), E);
  EXPECT_EQ(s->hierarchyInteriorOfSpace(E | H | D), E | H | D);
  EXPECT_EQ(s->fundamentOfSpace(E | H | D), 0);
  std::vector<int> irreducible, fundamental, decomposable;
  // Starts at 1 to leave out the empty space, which is flagged too. The last two questions are put
  // to unflagged masks as well and must answer false for them. E | H counts as reducible, being
  // the union of the flagged E and H; E | D does not, because D is not flagged.
  for (int a = 1; a < 64; ++a) {
    if (s->hierarchyAt(a) && !s->hasReducibleSpace(a)) irreducible.push_back(a);
    if (s->isFundamentalSpace(a)) fundamental.push_back(a);
    if (s->isDecomposableSpace(a)) decomposable.push_back(a);
  }
  EXPECT_EQ(irreducible, (std::vector<int>{E, H, L, E | D, H | G, L | C}));
  EXPECT_EQ(fundamental, (std::vector<int>{E, H, L}));
  EXPECT_EQ(decomposable, (std::vector<int>{E | D, H | G, L | C}));
}

TEST(LocalGesturaHierarchy, WithoutFlagsNothingIsReadPastTheSixtyFour) {
  auto s = ns::make<LocalGestura>();
  s->setHierarchy(Hierarchy{});
  // With no flag set there is no top space, and 255 says so; it lies past 63 and must not be used
  // as a space. A closure that finds nothing gives 0, which is also the mask of the empty space.
  EXPECT_EQ(s->hierarchyTop(), 255);
  EXPECT_EQ(s->hierarchyClosureOfSpace(E), 0);
  EXPECT_FALSE(s->hierarchyAt(64));
  EXPECT_FALSE(s->hierarchyAt(-1));
  // Performing first sets the calculated state, so the next two calls can show that they leave it
  // alone: 64 is out of range and 3 is unset already. Setting 3 changes a flag and therefore
  // invalidates.
  s->doPerform();
  s->setHierarchyAtTo(64, true);
  s->setHierarchyAtTo(3, false);  // unchanged
  EXPECT_TRUE(s->isCalculated());
  s->setHierarchyAtTo(3, true);
  EXPECT_FALSE(s->isCalculated());
  EXPECT_EQ(s->hierarchyTop(), 3);
  EXPECT_EQ(s->hierarchyClosureOfSpace(E), E | H);
  EXPECT_EQ(s->hierarchyClosureOfSpace(L), 0);
}

TEST(LocalGesturaFrame, TheKernelSetsTheFrameJustAboveItsLargestCoordinates) {
  const auto s = rootOver(events(E | H, {{2, 60}, {0, 64}, {5, 62}}).get());
  EXPECT_EQ(intervalOf(*s, 0), (FrameInterval{0, 5 + 1e-6}));
  EXPECT_EQ(intervalOf(*s, 1), (FrameInterval{60, 64 + 1e-6}));
  EXPECT_EQ(intervalOf(*s, 2), (FrameInterval{0, 0}));
  EXPECT_TRUE(s->frameContains(event(E, {0}).get()));
  // The interval is half open: its origin belongs to it, its end does not. The step of 1e-6 above
  // the largest coordinate is what keeps the event at 5 inside. NaN fails because ordered
  // comparisons with it are false.
  EXPECT_FALSE(s->frameContains(event(E, {5 + 1e-6}).get()));
  EXPECT_TRUE(s->frameContains(event(E | H, {5, 64}).get()));
  EXPECT_FALSE(s->frameContains(event(E, {NAN}).get()));
  EXPECT_FALSE(s->frameContains(nullptr));
  EXPECT_FALSE(s->frameAt(6));
  EXPECT_EQ(s->frameEndAt(7), 0);
  // Where 1e-6 is lost to rounding the end still moves above the coordinate.
  const auto far = rootOver(events(E, {{1e12}}).get());
  // Doubles near 1e12 lie about 1.2e-4 apart, so 1e12 + 1e-6 rounds back to 1e12. A half-open
  // frame ending there would leave out its own event.
  EXPECT_TRUE(far->frameContains(static_cast<MatrixEvent*>(far->kernel()->objectAt(0))));
}

// Some setters invalidate merely by being called: setFrameAt and setEdgeOfFrameAtTo do so even
// with the present value. setFrameOriginAt lets an equal value pass without effect, but NaN equals
// nothing, itself included, so it invalidates.
TEST(LocalGesturaFrame, SettersInvalidateAsEachOneSays) {
  const auto s = rootOver(events(E, {{1}, {3}}).get());
  struct Case {
    const char* what;
    std::function<void()> change;
    bool invalidates;
  } cases[] = {
      {"the same interval", [&] { s->setFrameAt(intervalOf(*s, 0), 0); }, true},
      {"the same origin", [&] { s->setFrameOriginAt(s->frameOriginAt(0), 0); }, false},
      {"another end", [&] { s->setFrameEndAt(9, 0); }, true},
      {"an origin that is not a number", [&] { s->setFrameOriginAt(NAN, 1); }, true},
      {"the same edge", [&] { s->setEdgeOfFrameAtTo(0, 0, s->frameOriginAt(0)); }, true},
      {"an edge of no kind", [&] { s->setEdgeOfFrameAtTo(2, 0, 4); }, true},
      {"a seventh dimension", [&] { s->setFrameEndAt(9, 6); }, false},
      {"an extension", [&] { s->extendFrameTo(ns::String::with("nothing").get()); }, true},
      {"a reset to the kernel", [&] { s->resetFrameToKernel(s->kernel()); }, false},
  };
  // Each case performs again because the one before may have left the score invalidated. The frame
  // is not restored in between, and the lambdas read it when they run, so "the same origin" means
  // the origin at that moment.
  for (const Case& c : cases) {
    s->doPerform();
    c.change();
    EXPECT_EQ(!s->isCalculated(), c.invalidates) << c.what;
  }
  EXPECT_EQ(s->edgeOfFrameAt(2, 0), 0);
  // Coordinates are packed in the order of the dimensions present: in E | L the second number
  // belongs to L, which is index 2 of the frame. The end gets the same small step as one taken
  // from a kernel.
  s->extendFrameTo(event(E | L, {20, -1}).get());
  EXPECT_EQ(intervalOf(*s, 0).end, 20 + 1e-6);
  EXPECT_EQ(intervalOf(*s, 2).origin, -1);
  // An ordered list is no mutable array: it extends nothing.
  auto list = ns::make<OrderedList>();
  list->addObject(event(E, {50}).get());
  s->extendFrameTo(list.get());
  EXPECT_EQ(intervalOf(*s, 0).end, 20 + 1e-6);
}

TEST(LocalGesturaKernel, EventsAreTakenOnceSortedAndPassedDown) {
  auto kernel = events(E, {{3}, {1}, {3}});
  kernel->addObject(ns::String::with("no event"));
  auto s = rootOver(kernel.get());
  ASSERT_EQ(s->kernel()->count(), 2u);
  EXPECT_EQ(static_cast<MatrixEvent*>(s->kernel()->objectAt(0))->coordinate(0), 1);
  EXPECT_TRUE(s->kernel()->isSorted());
  s->setKernel(ns::Array::with({event(E, {7})}).get());  // immutable: refused
  s->setKernel(ns::String::with("x").get());
  EXPECT_EQ(s->kernel()->count(), 2u);
  // Its own kernel keeps its events.
  s->setKernel(s->kernel());
  EXPECT_EQ(s->kernel()->count(), 2u);

  LocalGestura* d = s->makeDaughterWithOperator(&LocalGestura::staticClass());
  // A new kernel goes down to the daughters as well. The lists differ but share their event
  // objects, so an event changed in place changes for both scores. The frame of d is taken from
  // the new events too.
  s->setKernel(events(E, {{8}, {9}}).get());
  EXPECT_EQ(d->kernel()->count(), 2u);
  EXPECT_EQ(d->kernel()->objectAt(0), s->kernel()->objectAt(0));  // the same event objects
  EXPECT_EQ(intervalOf(*d, 0), (FrameInterval{8, 9 + 1e-6}));
}

TEST(LocalGesturaStemma, DaughtersAreMadeHeldAndLetGo) {
  auto root = rootOver(events(E | H, {{0, 60}, {4, 67}}).get());
  // Unflags E in the mother so that the check further down can tell a daughter that starts from
  // the default hierarchy from one that inherits it.
  root->setHierarchyAtTo(1, false);
  auto instrument = ns::String::with("viola");
  root->setInstrument(instrument.get());
  LocalGestura* d = root->makeDaughterWithOperator(&LocalGestura::staticClass());
  EXPECT_FALSE(root->makeDaughterWithOperator(&WeightWatcher::staticClass()));
  EXPECT_FALSE(root->makeDaughterWithOperator(nullptr));
  ASSERT_EQ(root->daughterCount(), 1);
  EXPECT_EQ(root->daughterAt(0), d);
  EXPECT_FALSE(root->daughterAt(1));
  EXPECT_EQ(d->mother(), root.get());
  EXPECT_EQ(d->instrument(), instrument.get());
  EXPECT_TRUE(d->hierarchyAt(1));  // the default, not the mother's
  EXPECT_STREQ(d->operatorString(), "Generic LG");

  // No second mother, no loop.
  auto other = ns::make<LocalGestura>();
  d->setMother(other.get());
  EXPECT_EQ(d->mother(), root.get());
  // d is already below root, so accepting it as root's mother would close a ring, and a walk up
  // the mothers would not end. The refusals are silent and leave the mother as it was.
  root->setMother(d);
  root->setMother(root.get());
  root->setMother(ns::String::with("x").get());
  EXPECT_FALSE(root->mother());

  // The answered Ref keeps the daughter alive after root has let go of it. From then on root no
  // longer knows it: a second abandon answers null, and killDaughter still answers root.
  Ref<LocalGestura> kept = root->abandonDaughter(d);
  EXPECT_EQ(kept.get(), d);
  EXPECT_FALSE(kept->mother());
  EXPECT_FALSE(root->abandonDaughter(kept.get()));
  EXPECT_EQ(root->killDaughter(kept.get()), root.get());
  kept->setMother(other.get());
  EXPECT_EQ(kept->mother(), other.get());
}

TEST(LocalGesturaStemma, AMutationPutsACopyBetweenTheScoreAndItsDaughters) {
  auto root = rootOver(events(E, {{0}, {1}}).get());
  LocalGestura* a = root->makeDaughterWithOperator(&LocalGestura::staticClass());
  LocalGestura* b = root->makeDaughterWithOperator(&LocalGestura::staticClass());
  // The copy becomes root's one daughter and takes a and b over in their order. The mother pointer
  // of a is not moved along: it still names root, so climbing from a passes c by.
  LocalGestura* c = root->mutateWithOperator(nullptr);
  ASSERT_EQ(root->daughterCount(), 1);
  EXPECT_EQ(root->daughterAt(0), c);
  EXPECT_EQ(c->mother(), root.get());
  ASSERT_EQ(c->daughterCount(), 2);
  EXPECT_EQ(c->daughterAt(0), a);
  EXPECT_EQ(c->daughterAt(1), b);
  EXPECT_EQ(a->mother(), root.get());
  EXPECT_NE(c->kernel(), root->kernel());
  EXPECT_EQ(c->kernel()->objectAt(1), root->kernel()->objectAt(1));
  EXPECT_STREQ(c->nameString(), "Mother LG");
}

TEST(LocalGesturaStemma, ADaughterWhoseMotherWentFirstIsARoot) {
  Ref<LocalGestura> daughter;
  auto e = event(E | H, {2, 60});
  {
    auto mother = ns::make<FieldMother>();
    FieldMother::field = [](const std::vector<double>&) { return std::vector<double>{3, 3}; };
    mother->setKernel(ns::Array::with({e}, true).get());
    daughter = mother->makeDaughterWithOperator(&PerformanceOperator::staticClass());
    EXPECT_EQ(daughter->performanceFieldPointerAt(e.get())[0], 3);
  }
  EXPECT_FALSE(daughter->mother());
  // The field {3, 3} was remembered while the mother lived, so it has to be dropped first. Without
  // a mother the daughter then acts as a root, with 1 as field and the event's own coordinates as
  // performance. Its operator string puts parentheses around the mother's, which leaves them empty
  // here.
  daughter->invalidate();
  const PerformanceField field = daughter->performanceFieldPointerAt(e.get());
  EXPECT_EQ(field.count, 2);
  EXPECT_EQ(field[0], 1.0);
  EXPECT_EQ(coordinatesOf(daughter->performedEventAt(e.get()).get()), (std::vector<double>{2, 60}));
  EXPECT_STREQ(daughter->operatorString(), "()");
}

TEST(LocalGesturaField, TheFieldIsRememberedForOneEventObjectUntilInvalidated) {
  int evaluations = 0;
  FieldMother::field = [&](const std::vector<double>& x) {
    ++evaluations;
    return std::vector<double>{x[0], 2};
  };
  auto mother = ns::make<FieldMother>();
  auto e = event(E | H, {5, 60});
  mother->setKernel(ns::Array::with({e}, true).get());
  LocalGestura* d = mother->makeDaughterWithOperator(&LocalGestura::staticClass());
  // The first component asked for evaluates the whole field, and the others read the remembered
  // one, so the counter stays at 1. A dimension that the event lacks gives 1 without any look at
  // the field function's result.
  EXPECT_EQ(d->calcFieldComponentAt(0, e.get()), 5);
  EXPECT_EQ(d->calcFieldComponentAt(1, e.get()), 2);
  EXPECT_EQ(d->calcFieldComponentAt(2, e.get()), 1);  // e has no L
  EXPECT_EQ(evaluations, 1);
  EXPECT_EQ(coordinatesOf(d->performanceFieldAt(e.get()).get()), (std::vector<double>{5, 2}));
  // The memory goes by the identity of the event object, so equal coordinates do not spare an
  // evaluation.
  d->performanceFieldPointerAt(event(E | H, {5, 60}).get());  // an equal event, another object
  EXPECT_EQ(evaluations, 2);
  d->calculateForEvent(nullptr);
  d->performanceFieldPointerAt(e.get());
  EXPECT_EQ(evaluations, 3);
  // Changed in place: the remembered field stays until the score is invalidated.
  e->setDoubleValueAtIndex(7, 0);
  EXPECT_EQ(d->calcFieldComponentAt(0, e.get()), 5);
  // Invalidating the mother reaches d and drops what d remembered; the next request reads the
  // changed coordinate and gives 7.
  mother->invalidate();
  EXPECT_EQ(d->calcFieldComponentAt(0, e.get()), 7);
  EXPECT_EQ(d->performanceFieldPointerAt(nullptr).count, 0);
}

TEST(LocalGesturaPerforming, ARootPerformsItsOwnCoordinatesAsSettled) {
  auto kernel = ns::Array::mutableArray();
  kernel->addObject(event(E | H, {0, 60}, 0.7));
  kernel->addObject(event(E | H, {1, 62}, 0.2));
  auto root = rootOver(kernel.get());
  const auto field = root->performanceFieldPointerAt(event(E | H, {0, 60}).get());
  EXPECT_EQ(field[0], 1.0);
  EXPECT_EQ(field[1], 1.0);
  root->doPerform();
  EXPECT_TRUE(root->isCalculated());
  ASSERT_EQ(root->performanceKernel()->count(), 2u);
  auto* first = static_cast<MatrixEvent*>(root->performanceKernel()->objectAt(0));
  EXPECT_EQ(coordinatesOf(first), (std::vector<double>{0, 60}));
  EXPECT_EQ(first->doubleValue(), 0);  // a status, not the weight the event carried
  EXPECT_EQ(root->hashTableSize(), 2);

  auto empty = ns::make<LocalGestura>();
  empty->doPerform();
  EXPECT_TRUE(empty->isCalculated());
  EXPECT_EQ(empty->performanceKernel()->count(), 0u);
}

TEST(LocalGesturaPerforming, EqualPerformancesCountOnceAndOutsideEventsAreCopied) {
  // Two events whose values differ perform alike.
  auto kernel = ns::Array::mutableArray();
  // The values 1 and 2 keep these events apart in the kernel. A performed event carries a status
  // in place of that value, so both become the same event at 2 and one is left.
  kernel->addObject(event(E, {2}, 1));
  kernel->addObject(event(E, {2}, 2));
  auto root = rootOver(kernel.get());
  root->doPerform();
  EXPECT_EQ(root->kernel()->count(), 2u);
  EXPECT_EQ(root->performanceKernel()->count(), 1u);

  auto outside = event(E, {9});
  auto performed = event(E, {10});
  root->insertKeyEventAndPerformance(outside.get(), performed.get());
  // Both events are changed after the insertion, and a third event at 9 still finds 10. So the key
  // and the performance were copied, and the lookup goes by equality, unlike the remembered field.
  outside->setDoubleValueAtIndex(11, 0);
  performed->setDoubleValueAtIndex(12, 0);
  EXPECT_EQ(coordinatesOf(root->performedEventAt(event(E, {9}).get()).get()),
            (std::vector<double>{10}));
  // A kernel event is stored as it is.
  auto* inside = static_cast<MatrixEvent*>(root->kernel()->objectAt(0));
  root->insertKeyEventAndPerformance(inside, performed.get());
  EXPECT_EQ(root->performedEventAt(inside).get(), performed.get());
}

TEST(LocalGesturaPerforming, LeavesAreCollectedDepthFirst) {
  // The tree is root over a and b, with a1 and a2 under a. Depth 0 stops at root and 1 at its
  // daughters. A negative depth goes down to the scores without daughters, so b is listed beside
  // a1 and a2 though it stands a level higher.
  auto root = rootOver(events(E, {{0}}).get());
  LocalGestura* a = root->makeDaughterWithOperator(&LocalGestura::staticClass());
  LocalGestura* b = root->makeDaughterWithOperator(&LocalGestura::staticClass());
  LocalGestura* a1 = a->makeDaughterWithOperator(&LocalGestura::staticClass());
  LocalGestura* a2 = a->makeDaughterWithOperator(&LocalGestura::staticClass());
  auto leaves = [](const Ref<ns::Array>& list) {
    std::vector<ns::Object*> out;
    for (const auto& o : list->items()) out.push_back(o.get());
    return out;
  };
  EXPECT_EQ(leaves(root->collectLeavesAt(0)), (std::vector<ns::Object*>{root.get()}));
  EXPECT_EQ(leaves(root->collectLeavesAt(1)), (std::vector<ns::Object*>{a, b}));
  EXPECT_EQ(leaves(root->collectLeavesAt(-1)), (std::vector<ns::Object*>{a1, a2, b}));
  // INT32_MIN has no positive counterpart in 32 bits, so a negative depth has to be recognised by
  // its sign and not by negating it.
  EXPECT_EQ(leaves(root->collectLeavesAt(INT32_MIN)), (std::vector<ns::Object*>{a1, a2, b}));
  EXPECT_EQ(leaves(root->collectLeaves()), (std::vector<ns::Object*>{root.get()}));
  root->setPerformanceDepth(-1);
  const Ref<ns::Array> performed = root->makePerformedLGList();
  EXPECT_EQ(leaves(performed), (std::vector<ns::Object*>{a1, a2, b}));
  EXPECT_TRUE(a1->isCalculated() && a2->isCalculated() && b->isCalculated());
  EXPECT_FALSE(a->isCalculated());
}

TEST(LocalGesturaCopy, ACopySharesMotherDaughtersAndEventsButNotItsLists) {
  auto root = rootOver(events(E, {{0}, {2}}).get());
  Frame frame = root->frame();
  // Index 3 is D, which the events lack. The interval could not be rebuilt from the kernel, so the
  // copy has to carry it over.
  frame[3] = {0, 1};
  LocalGestura* d = root->makeDaughterWithOperator(&LocalGestura::staticClass());
  d->initWithLGFrameAndBPInitialSetWithBasisSpace(frame, E);
  d->makeDaughterWithOperator(&LocalGestura::staticClass());
  d->doPerform();
  d->performanceFieldPointerAt(static_cast<MatrixEvent*>(d->kernel()->objectAt(0)));
  const Ref<LocalGestura> c = ns::as<LocalGestura>(d->copy());
  EXPECT_EQ(c->mother(), root.get());
  EXPECT_EQ(c->daughterAt(0), d->daughterAt(0));
  EXPECT_NE(c->kernel(), d->kernel());
  EXPECT_EQ(c->kernel()->objectAt(0), d->kernel()->objectAt(0));
  EXPECT_TRUE(c->isCalculated());
  EXPECT_EQ(c->hashTableSize(), d->hashTableSize());
  ASSERT_TRUE(c->initialSet());
  EXPECT_NE(c->initialSet(), d->initialSet());
  EXPECT_EQ(c->initialSet()->ownerLG(), c.get());
  EXPECT_EQ(c->frame()[3], d->frame()[3]);
  EXPECT_TRUE(c->calculateForEvent(static_cast<MatrixEvent*>(d->kernel()->objectAt(0))));
}

TEST(LocalGesturaByName, FramesFieldsFlagsAndClassesTravelBoxed) {
  auto root = rootOver(events(E | H, {{0, 60}, {4, 62}}).get());
  auto number = [](double x) { return Ref<ns::Object>(ns::Number::withDouble(x)); };
  // Calls by name box what they pass. The interval comes back as a value object whose bytes are
  // read with their size, and it goes in as an array of origin and end. An index outside the six
  // dimensions gives null, whereas an argument of the wrong kind throws.
  const Ref<ns::Object> interval = root->perform("frameAt:", {number(1)});
  FrameInterval f{};
  ns::as<ns::Value>(interval.get())->getValue(&f, sizeof f);
  EXPECT_EQ(f, (FrameInterval{60, 62 + 1e-6}));
  EXPECT_FALSE(root->perform("frameAt:", {number(6)}));
  root->perform("setFrame:at:", {ns::Array::with({number(-1), number(9)}), number(0)});
  EXPECT_EQ(root->frameEndAt(0), 9);
  EXPECT_THROW(root->perform("setFrame:at:", {ns::String::with("x"), number(0)}), ns::Exception);
  EXPECT_EQ(ns::as<ns::Array>(root->perform("frame").get())->count(), 6u);
  EXPECT_EQ(ns::as<ns::Array>(root->perform("hierarchy").get())->count(), 64u);

  const Ref<ns::Object> daughter =
      root->perform("makeDaughterWithOperator:", {ns::String::with("PerformanceOperator")});
  ASSERT_TRUE(ns::as<PerformanceOperator>(daughter.get()));
  EXPECT_EQ(ns::as<ns::String>(daughter->perform("operator").get())->str(), "PerformanceOperator");
  EXPECT_FALSE(root->perform("operator"));
  EXPECT_FALSE(root->perform("makeDaughterWithOperator:", {ns::String::with("NoSuchClass")}));
  const Ref<ns::Object> field =
      daughter->perform("performanceFieldPointerAt:", {event(E | H, {0, 60})});
  EXPECT_EQ(ns::as<ns::Array>(field.get())->count(), 2u);
  const Ref<ns::Object> reshaped = daughter->perform(
      "calcPerformanceField:at:", {ns::Array::with({number(2), number(3)}), event(E | H, {0, 60})});
  EXPECT_EQ(ns::as<ns::Number>(ns::as<ns::Array>(reshaped.get())->objectAtIndex(1))->doubleValue(),
            3);
  EXPECT_EQ(ns::as<ns::String>(
                DialogOperator::staticClass().performClassOperation("applicatorClass").get())
                ->str(),
            "StandInDialog");
}
