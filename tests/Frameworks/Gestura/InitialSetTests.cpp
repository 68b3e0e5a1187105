// Initial sets: kinds, lists, flattening, restriction to a frame, the
// neighbourhood search, the standard sets of a score and the archive.
#include "tests/Frameworks/Gestura/GesturaFixtures.h"

using ns::Ref;

namespace {

// A simplex of dimension 0 has a single point, which replacePointAtWith then fills. Give x one
// coordinate for each bit of space, because event passes on only the pointer and not the length.
Ref<LGInitialSet> pointSet(std::uint8_t space, std::vector<double> x) {
  auto s = ns::make<Simplex>();
  s->initWithSpaceAndDimension(space, 0);
  s->replacePointAtWith(0, event(space, x).get());
  auto set = ns::make<LGInitialSet>();
  set->setSimplex(s.get());
  return set;
}

// Intervals fill the frame from index 0 in the order E, H, L, D, G, C; those not given keep their
// default. There must be no more of them than the frame has places, as the index is not checked.
Ref<LocalGestura> scoreWithFrame(std::vector<FrameInterval> intervals) {
  Frame frame;
  for (std::size_t i = 0; i < intervals.size(); ++i) frame[i] = intervals[i];
  auto score = ns::make<LocalGestura>();
  score->initWithLGFrame(frame);
  return score;
}

// The set must hold a simplex. For a list simplex() is null and would be dereferenced here.
std::vector<std::vector<double>> cornersOf(const InitialSet* set) {
  std::vector<std::vector<double>> corners;
  const Simplex* s = set->simplex();
  for (std::int32_t i = 0; i < s->pointCount(); ++i)
    corners.push_back(coordinatesOf(s->pointAt(i).get()));
  return corners;
}

}  // namespace

TEST(InitialSet, KindsAndLists) {
  auto fresh = ns::make<InitialSet>();
  EXPECT_TRUE(fresh->isInitialSimplex());
  EXPECT_FALSE(fresh->isInitialList());
  EXPECT_EQ(fresh->simplex()->pointCount(), 0);
  EXPECT_EQ(fresh->space(), 0);

  auto a = pointSet(E, {1}), b = pointSet(H, {2}), c = pointSet(L, {3});
  // Called on a simplex set, makeListWith answers a new list; called on a list, as further below,
  // it extends that list and answers the receiver.
  const Ref<InitialSet> ab = a->makeListWith(b.get());
  EXPECT_NE(ab.get(), a.get());
  EXPECT_TRUE(a->isInitialSimplex());  // the receiver is not changed
  EXPECT_EQ(ab->initialSetAt(0), a.get());
  EXPECT_EQ(ab->space(), E | H);
  EXPECT_EQ(ab->listCount(), 2);
  EXPECT_EQ(ab->indexOfObject(b.get()), 1u);
  // The largest signed 64-bit value, which Foundation uses as its "not found" index.
  EXPECT_EQ(ab->indexOfObject(c.get()), 0x7FFFFFFFFFFFFFFFu);
  EXPECT_FALSE(ab->simplex());
  EXPECT_FALSE(ab->setSimplex(ns::make<Simplex>().get()));

  // A list absorbs a list argument's elements, not the list.
  const Ref<InitialSet> abc = ab->makeListWith(c->wrapSelfInList().get());
  // The wrapper around c is dissolved: the list grows from two to three elements and c itself
  // stands at index 2.
  EXPECT_EQ(abc.get(), ab.get());
  EXPECT_EQ(abc->initialSetAt(2), c.get());
  EXPECT_EQ(abc->space(), E | H | L);
  EXPECT_EQ(abc->makeListWith(nullptr), abc);

  // Elements are inserted before the index; never past the count, never a
  // list holding the receiver.
  EXPECT_FALSE(abc->setInitialSetAt(c.get(), 9));
  // Taking itself, or outer, which contains it, would close a loop that a walk through the
  // elements could never leave.
  EXPECT_FALSE(abc->setInitialSetAt(abc.get(), 0));
  auto outer = abc->wrapSelfInList();
  EXPECT_FALSE(abc->setInitialSetAt(outer.get(), 0));
  // The count is still 3, so none of the refused insertions left anything behind.
  EXPECT_FALSE(abc->initialSetAt(3));
  EXPECT_EQ(abc->lastInitialSet(), c.get());

  auto realized = pointSet(E, {4});
  Simplex* before = realized->simplex();
  // Changes the receiver in place: it becomes a list of one element, whose simplex is a different
  // object from the one held before.
  realized->realizeAsList();
  EXPECT_TRUE(realized->isInitialList());
  EXPECT_NE(realized->initialSetAt(0)->simplex(), before);
  EXPECT_EQ(realized->space(), E);
}

TEST(InitialSet, FlattenSharesTheSimplexSets) {
  auto a = pointSet(E, {1}), b = pointSet(H, {2}), c = pointSet(L, {3});
  // Gives a list within a list, [[a, b]]. The next call extends it in place to [[a, b], c], so its
  // result can be ignored.
  const Ref<InitialSet> nested = a->makeListWith(b.get())->wrapSelfInList();
  nested->makeListWith(c.get());
  EXPECT_FALSE(nested->isFlat());
  const Ref<InitialSet> flat = nested->flatten();
  ASSERT_EQ(flat->listCount(), 3);
  EXPECT_TRUE(flat->isFlat());
  // Compares pointers: flattening builds a new list, but the sets in it are the original ones and
  // a change to them shows in both.
  EXPECT_EQ(flat->initialSetAt(0), a.get());
  EXPECT_EQ(flat->initialSetAt(2), c.get());
  auto empty = ns::make<InitialSet>();
  empty->convertToInitialList();
  EXPECT_TRUE(empty->isFlat());
  // An empty list counts as flat, yet there is nothing to flatten, and the answer is null rather
  // than an empty list. Callers have to expect that.
  EXPECT_FALSE(empty->flatten());
  // An empty first element does not hide the others.
  const Ref<InitialSet> withEmpty = empty->wrapSelfInList()->makeListWith(a.get());
  // From [[], a] only a remains, hence a count of 1.
  const Ref<InitialSet> flatWithEmpty = withEmpty->flatten();
  ASSERT_TRUE(flatWithEmpty);
  EXPECT_EQ(flatWithEmpty->listCount(), 1);
}

TEST(InitialSet, RestrictingToAFrameDropsSimplicesWithAPointOutside) {
  const auto score = scoreWithFrame({{0, 4}, {}, {}, {0, 1}});
  // The segments span E and D with widths 4 and 1. The one along E runs to (4, 0); the one along D
  // takes the larger width and runs to (0, 4), far beyond D's own end.
  const Ref<LGInitialSet> segments = LGInitialSet::newBPSetForLGAtIndex(score.get(), 0);
  ASSERT_EQ(cornersOf(segments->initialSetAt(0)),
            (std::vector<std::vector<double>>{{0, 0}, {4, 0}}));
  EXPECT_EQ(cornersOf(segments->initialSetAt(1)),
            (std::vector<std::vector<double>>{{0, 0}, {0, 4}}));
  EXPECT_EQ(segments->space(), E | D);
  // Each segment reaches its frame's end, which the half-open frame excludes.
  const auto wider = scoreWithFrame({{0, 5}, {}, {}, {0, 1}});
  // In the frame E 0 to 5, D 0 to 1, the end (4, 0) lies inside, since 4 < 5. The end (0, 4) lies
  // outside in D, so the second segment is dropped whole and not shortened.
  segments->restrictTo(wider.get());
  ASSERT_EQ(segments->listCount(), 1);
  EXPECT_EQ(cornersOf(segments->initialSetAt(0))[1], (std::vector<double>{4, 0}));
  auto alone = ns::as<InitialSet>(segments->initialSetAt(0)->copy());
  // Back in the narrower frame 4 < 4 fails, and the only simplex goes. The set is then neither a
  // simplex nor a list, and its space is 0.
  alone->restrictTo(score.get());
  EXPECT_FALSE(alone->isInitialSimplex());
  EXPECT_FALSE(alone->isInitialList());
  EXPECT_EQ(alone->space(), 0);
  // An argument that is no score leaves the set as it is; the receiver is answered so that calls
  // can be chained.
  EXPECT_EQ(alone->restrictTo(ns::String::with("no score").get()), alone.get());
  EXPECT_EQ(alone->excludeFrom(score.get()), alone.get());
}

TEST(InitialSet, TheNearElementIsAnswered) {
  auto a = pointSet(E, {1}), b = pointSet(E | D, {2, 0});
  const Ref<InitialSet> list = a->makeListWith(b.get());
  EXPECT_EQ(list->veryNearInitialSetTo(event(E | D, {2, 0.0001}).get()), b.get());
  // The event is projected to the space of each element before comparing. (1, 7) in E H becomes 1
  // in E and meets a; b cannot match, because the event has no D.
  EXPECT_EQ(list->veryNearInitialSetTo(event(E | H, {1, 7}).get()), a.get());
  EXPECT_FALSE(list->veryNearInitialSetTo(event(H | L, {1, 0}).get()));
  // The event lacks D: it has no projection to E D, so no match.
  EXPECT_FALSE(b->veryNearInitialSetTo(event(E, {2}).get()));
}

TEST(InitialSet, WallsAndBasisSegmentsOfAFrame) {
  const auto score = scoreWithFrame({{0, 1}, {10, 20}, {100, 200}, {0, 3}});
  // The position counts from 1 within the space, so 2 means H. H is held at its start of 10 while
  // E and L run through their starts and ends, E fastest, which gives 2 * 2 = 4 corners.
  const Ref<LGInitialSet> wall = LGInitialSet::newWallForLGInSpaceAt(score.get(), E | H | L, 2);
  EXPECT_EQ(cornersOf(wall.get()), (std::vector<std::vector<double>>{
                                       {0, 10, 100}, {1, 10, 100}, {0, 10, 200}, {1, 10, 200}}));
  EXPECT_TRUE(wall->simplex()->regularity());
  // E H has only the positions 1 and 2, so 3 and 0 are both refused with null.
  EXPECT_FALSE(LGInitialSet::newWallForLGInSpaceAt(score.get(), E | H, 3));
  EXPECT_FALSE(LGInitialSet::newWallForLGInSpaceAt(score.get(), E | H, 0));
  EXPECT_FALSE(LGInitialSet::newWallSystemForLGInSpace(score.get(), 0));
  const Ref<LGInitialSet> system = LGInitialSet::newWallSystemForLGInSpace(score.get(), E | D);
  // One wall for each dimension of the space: the first holds E at 0 and spans D, the second holds
  // D at 0 and spans E.
  ASSERT_EQ(system->listCount(), 2);
  EXPECT_EQ(cornersOf(system->initialSetAt(0)), (std::vector<std::vector<double>>{{0, 0}, {0, 3}}));
  EXPECT_EQ(cornersOf(system->initialSetAt(1)), (std::vector<std::vector<double>>{{0, 0}, {1, 0}}));

  // The segments of E D: along E over its width, along D over the larger one.
  const Ref<LGInitialSet> basis = LGInitialSet::newBPListForLGWithSpace(score.get(), E | L);
  // Each basis dimension brings two segments in the plane with its partner, E with D and L with C,
  // so two dimensions give four.
  ASSERT_EQ(basis->listCount(), 4);
  EXPECT_EQ(cornersOf(basis->initialSetAt(1)), (std::vector<std::vector<double>>{{0, 0}, {0, 3}}));
  EXPECT_EQ(basis->initialSetAt(2)->space(), L | C);
  // C has no width in this frame, so the segment along C takes the width of L: 200 - 100 = 100.
  EXPECT_EQ(cornersOf(basis->initialSetAt(3)),
            (std::vector<std::vector<double>>{{100, 0}, {100, 100}}));
  // Only E, H and L can serve as basis. A space that includes D is refused as a whole, and so are
  // the empty space and index 3.
  EXPECT_FALSE(LGInitialSet::newBPListForLGWithSpace(score.get(), E | D));
  EXPECT_FALSE(LGInitialSet::newBPListForLGWithSpace(score.get(), 0));
  EXPECT_FALSE(LGInitialSet::newBPSetForLGAtIndex(score.get(), 3));
}

TEST(InitialSet, TheDefaultSetHoldsTheWallsOfTheIrreducibleSpaces) {
  const auto mother = scoreWithFrame({{0, 1}, {10, 20}, {100, 200}, {0, 3}, {0, 4}, {0, 5}});
  // A root gets no default set; the same call for a daughter does give one.
  EXPECT_FALSE(LGInitialSet::newDefaultInitialSetForLG(mother.get()));
  LocalGestura* daughter = mother->makeDaughterWithOperator(&LocalGestura::staticClass());
  const Ref<LGInitialSet> walls = LGInitialSet::newDefaultInitialSetForLG(daughter);
  // E, H and L alone have one wall each, and the pairs E D, H G and L C have two each: 3 + 3 * 2 =
  // 9.
  ASSERT_EQ(walls->listCount(), 9);
  EXPECT_TRUE(walls->isFlat());
  const std::uint8_t spaces[] = {E, H, L, E | D, E | D, H | G, H | G, L | C, L | C};
  for (std::int32_t i = 0; i < 9; ++i) EXPECT_EQ(walls->initialSetAt(i)->space(), spaces[i]) << i;
  // In a space of one dimension a wall shrinks to a single point, here the start of H.
  EXPECT_EQ(cornersOf(walls->initialSetAt(1)), (std::vector<std::vector<double>>{{10}}));
  EXPECT_EQ(cornersOf(walls->initialSetAt(6)),
            (std::vector<std::vector<double>>{{10, 0}, {20, 0}}));
  EXPECT_EQ(walls->space(), 63);
}

TEST(InitialSet, OwnersAreSetOnceAndCopiesAreFree) {
  // Both frames run from -1 to 1, so the point at 0 survives the restriction that setInitialSet
  // applies.
  auto first = scoreWithFrame({{-1, 1}}), second = scoreWithFrame({{-1, 1}});
  const Ref<LGInitialSet> set = pointSet(E, {0});
  EXPECT_FALSE(set->setOwnerLG(ns::String::with("no").get()));
  first->setInitialSet(set.get());
  EXPECT_EQ(first->initialSet(), set.get());
  EXPECT_EQ(set->ownerLG(), first.get());
  // The set already belongs to first, so a second owner is refused. setInitialSet gets round this
  // by giving second a copy with its own simplex, leaving the set of first untouched.
  EXPECT_FALSE(set->setOwnerLG(second.get()));
  second->setInitialSet(set.get());
  ASSERT_TRUE(second->initialSet());
  EXPECT_NE(second->initialSet(), set.get());
  EXPECT_EQ(second->initialSet()->ownerLG(), second.get());
  ASSERT_TRUE(second->initialSet()->simplex());
  EXPECT_NE(second->initialSet()->simplex(), set->simplex());
  // Restricted to the frame, where the point lies outside: an empty set.
  auto third = ns::make<LocalGestura>();
  third->setInitialSet(set.get());
  EXPECT_FALSE(third->initialSet()->simplex());
}

TEST(InitialSetArchive, ListsKeepTheirElementsAndOwner) {
  auto score = ns::make<LocalGestura>();
  Frame frame;
  frame[0] = {0, 2};
  frame[3] = {0, 1};
  // The basis space E yields segments in E D, which is why the set read back must have the space E
  // | D.
  score->initWithLGFrameAndBPInitialSetWithBasisSpace(frame, E);
  const Ref<LocalGestura> read = roundTrip<LocalGestura>(score.get());
  LGInitialSet* set = read->initialSet();
  ASSERT_TRUE(set);
  // The owner has to be the score just read, so the link is restored within the archive and does
  // not point to the original.
  EXPECT_EQ(set->ownerLG(), read.get());
  ASSERT_EQ(set->listCount(), score->initialSet()->listCount());
  EXPECT_EQ(cornersOf(set->initialSetAt(0)), cornersOf(score->initialSet()->initialSetAt(0)));
  EXPECT_EQ(set->space(), E | D);
  // Alone, the owner is not written.
  const Ref<LGInitialSet> alone = roundTrip<LGInitialSet>(score->initialSet());
  EXPECT_FALSE(alone->ownerLG());
  EXPECT_TRUE(alone->isFlat());
}

TEST(InitialSetArchive, ReadsVersionZeroAndRefusesLoops) {
  auto element = pointSet(E, {1});
  auto write = [&](ns::Object* list) {
    // Captures the list as a bare pointer. This holds because the temporary Ref at each call lives
    // until archiveOfLayout has finished writing.
    return [=](ns::Coder& coder, const ns::Object*) {
      coder.encodeObject(list);
      coder.encodeObject(ns::make<Simplex>().get());
      coder.encodeValue("c", std::int8_t{1});
    };
  };
  // Version 0 kept an immutable list.
  const auto old = archiveOfLayout(InitialSet::staticClass(), {{&InitialSet::staticClass(), 0}},
                                   write(ns::Array::with({element}).get()));
  const Ref<InitialSet> read = ns::as<InitialSet>(readBack(*old));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->listCount(), 1);
  // Index 1 equals the count and is therefore allowed. The insertion succeeds only if the reader
  // replaced the immutable list by a mutable one.
  EXPECT_TRUE(read->setInitialSetAt(pointSet(H, {2}).get(), 1));

  // The content is an ordinary empty list, which leaves the version number as the reason for the
  // refusal.
  const auto newer = archiveOfLayout(InitialSet::staticClass(), {{&InitialSet::staticClass(), 2}},
                                     write(ns::Array::mutableArray().get()));
  EXPECT_THROW(readBack(*newer), ns::Exception);
  const auto strange = archiveOfLayout(InitialSet::staticClass(), {},
                                       write(ns::Array::with({ns::String::with("x")}, true).get()));
  EXPECT_THROW(readBack(*strange), ns::Exception);
  // A list that holds itself.
  const auto loop =
      archiveOfLayout(InitialSet::staticClass(), {}, [](ns::Coder& coder, const ns::Object* self) {
        // self is the writer that stands for the set in the archive, so the element becomes a
        // reference back to the set still being read. The cast is needed because a Ref takes a
        // non-const pointer.
        coder.encodeObject(
            ns::Array::with({ns::Ref<ns::Object>(const_cast<ns::Object*>(self))}, true).get());
        coder.encodeObject(ns::make<Simplex>().get());
        coder.encodeValue("c", std::int8_t{1});
      });
  EXPECT_THROW(readBack(*loop), ns::Exception);
}
