// Archives of stemmas: everything read back, older versions, mothers read
// without a holder, and the refusals of the stemma reader.
#include "tests/Frameworks/Gestura/GesturaFixtures.h"

using ns::Ref;

namespace {

// The items of a score as a test writes them, in their order.
struct ScoreItems {
  Ref<ns::Object> name = [] {
    auto n = ns::make<StringConverter>();
    n->setCStringValue("Old");
    return n;
  }();
  Ref<ns::Object> mother;
  Ref<ns::Object> daughters = ns::Array::mutableArray();
  Ref<ns::Object> instrument;
  Ref<ns::Object> initialSet;
  Ref<ns::Object> kernel = ns::make<OrderedList>();
  Ref<ns::Object> performed = ns::make<OrderedList>();
  // This number only picks the layout in write. The class version recorded in the archive is set
  // separately through archiveOfLayout, so a test of an older layout must give both the same
  // number.
  int version = 3;

  // Encodes the seven objects first, null ones included, then the hierarchy, the frame and the
  // flag. Items carry no names, so they must go out in exactly the order the reader takes them. A
  // version of 4 follows the same path as 3, which leaves the version number as its only
  // difference.
  void write(ns::Coder& coder) const {
    for (const auto& o : {name, mother, daughters, instrument, initialSet, kernel, performed})
      coder.encodeObject(o.get());
    // Version 0 has one more object at this place. A reader that did not take it would meet a text
    // where the bytes of the hierarchy should start.
    if (version == 0) coder.encodeObject(ns::String::with("dropped").get());
    Hierarchy flags = LocalGestura::defaultHierarchy();
    // Cleared here, as the frame's first interval is set below, to give the tests something to
    // recognise: hierarchyAt(1) must come back false and frameEndAt(0) as 2.
    flags[1] = 0;
    Frame frame;
    frame[0] = {1, 2};
    coder.encodeArrayOfObjCType("c", flags.size(), flags.data());
    coder.encodeArrayOfObjCType("{dd}", frame.size(), frame.data());
    // Only version 3 and later end with this byte. Scores read from the older layouts are expected
    // to come back as not calculated.
    if (version >= 3) coder.encodeValue("c", std::int8_t{1});
  }
};

// The operator's items after the score's, in the layout of a version.
void writeOperatorItems(ns::Coder& coder, int version, WeightWatcher* watcher) {
  // Must follow a ScoreItems::write into the same coder. Versions 0 and 1 end after the
  // dilatations, version 2 adds the direction byte, and version 3 puts three parallel flags in
  // front of that byte.
  coder.encodeObject(watcher);
  const std::int32_t index = 2;
  const std::int8_t space = E;
  coder.encodeValues("ic", &index, &space);
  const std::array<double, 6> translations{0.5}, dilatations{2, 1, 1, 1, 1, 1};
  coder.encodeArrayOfObjCType("d", 6, translations.data());
  coder.encodeArrayOfObjCType("d", 6, dilatations.data());
  const std::array<std::int8_t, 3> parallel{1, 0, 1};
  if (version >= 3) coder.encodeArrayOfObjCType("c", 3, parallel.data());
  // E | H is 1 | 2 = 3, which a test can tell from the 63 answered by an operator whose layout
  // lacks this byte.
  if (version >= 2) coder.encodeValue("c", std::int8_t{E | H});
}

Ref<ns::Data> archiveOf(const ns::Object* root) {
  return ns::Archiver::archivedDataWithRootObject(root);
}

// A writer of a score's layout, for stemmas a test draws by hand.
Ref<LayoutWriter> scoreWriter(std::function<void(ns::Coder&, const ns::Object*)> write) {
  // The writer passes for a LocalGestura in the archive. The class version stays as registered, so
  // the callback has to write the version 3 layout, which is what ScoreItems does by default.
  auto w = ns::make<LayoutWriter>();
  w->as = &LocalGestura::staticClass();
  w->write = std::move(write);
  return w;
}

}  // namespace

// Builds a chain of root, operator and splitter, performs it and checks each level after reading.
// All settings are made before doPerform, because a later change, such as one of a weight, would
// leave scores marked as not calculated.
TEST(GesturaArchive, AStemmaIsReadBackWhole) {
  auto root = rootOver(events(E | H, {{0, 60}, {2, 62}, {4, 64}}).get());
  root->setInstrument(ns::String::with("viola").get());
  root->setHierarchyAtTo(5, false);
  auto* op = ns::as<PerformanceOperator>(
      root->makeDaughterWithOperator(&PerformanceOperator::staticClass()));
  op->setSpaceTo(E | H);
  op->setFieldDilatationAtTo(1, 1.5);
  op->setFieldTranslationAtTo(0, 0.25);
  // Set through index 5 but checked below through index 2. An operator archives three parallel
  // flags for six dimensions, and these two indices reach the same one.
  op->setFieldIsParallelAtTo(5, true);
  op->setOperatorIndex(3);
  auto weight = ns::make<Weight>();
  weight->setSpaceTo(E);
  weight->addEvent(event(E, {0}, 1).get());
  op->weightWatcher()->addWeightObject(weight.get());
  // Puts a splitter below op, so op is no longer a leaf. Performing then fills the splitter, while
  // op keeps an empty performance kernel.
  GenericSplitter::applyTo(GenericSplitter::staticClass(), nullptr, op);
  root->setPerformanceDepth(-1);
  root->makePerformedLGList();
  root->doPerform();

  const Ref<LocalGestura> read = readStemma(*archiveOf(root.get()));
  ASSERT_TRUE(read);
  EXPECT_STREQ(read->nameString(), "Mother LG");
  EXPECT_EQ(ns::as<ns::String>(read->instrument())->str(), "viola");
  EXPECT_FALSE(read->hierarchyAt(5));
  EXPECT_EQ(read->frame(), root->frame());
  EXPECT_TRUE(read->isCalculated());
  EXPECT_EQ(read->performanceKernel()->count(), 3u);
  // The performed events come back, but the hash table of the score read starts empty.
  EXPECT_EQ(read->hashTableSize(), 0);
  ASSERT_EQ(read->daughterCount(), 1);
  auto* readOp = ns::as<PerformanceOperator>(read->daughterAt(0));
  ASSERT_TRUE(readOp);
  EXPECT_EQ(readOp->mother(), read.get());
  EXPECT_EQ(readOp->kernel()->objectAt(1), read->kernel()->objectAt(1));  // shared events
  EXPECT_EQ(readOp->space(), E | H);
  EXPECT_EQ(readOp->fieldDilatationAt(1), 1.5);
  EXPECT_EQ(readOp->fieldTranslationAt(0), 0.25);
  EXPECT_TRUE(readOp->fieldIsParallelAt(2));
  EXPECT_EQ(readOp->operatorIndex(), 3);
  // The test never sets a direction, so this is the default: 1 + 2 + 4 + 8 + 16 + 32 = 63, all six
  // dimensions.
  EXPECT_EQ(readOp->calcDirection(), 63);
  EXPECT_FALSE(readOp->isCalculated());  // it was no leaf, so never performed
  EXPECT_EQ(readOp->performanceKernel()->count(), 0u);
  // The owner must be the operator just read, since a change in the watcher has to find its way
  // from there to the daughters, as the last check shows.
  EXPECT_EQ(readOp->weightWatcher()->ownerLG(), readOp);
  EXPECT_EQ(readOp->weightWatcher()->count(), 1u);
  ASSERT_EQ(readOp->daughterCount(), 1);
  LocalGestura* split = readOp->daughterAt(0);
  EXPECT_EQ(split->scoreOperator(), &GenericSplitter::staticClass());
  EXPECT_STREQ(split->nameString(), "GenericSplitter 1");
  EXPECT_TRUE(split->isCalculated());
  // A change of the weight read reaches the operator read.
  readOp->weightWatcher()->setBaryWeightAt(2, 0);
  EXPECT_FALSE(split->isCalculated());
}

TEST(GesturaArchive, ADaughterReadAloneOutlivesHerMotherAsARoot) {
  auto root = rootOver(events(E, {{1}, {2}}).get());
  auto* mother = ns::as<PerformanceOperator>(
      root->makeDaughterWithOperator(&PerformanceOperator::staticClass()));
  mother->setSpaceTo(E);
  // Makes the mother's influence measurable: with her translation of 3 the first field component
  // below her is 4, without her it is 1.
  mother->setFieldTranslationAtTo(0, 3);
  LocalGestura* d = mother->makeDaughterWithOperator(&PerformanceOperator::staticClass());
  ASSERT_EQ(d->calcFieldComponentAt(0, static_cast<MatrixEvent*>(d->kernel()->objectAt(0))), 4);
  // Only the daughter is archived as the root object. The Ref returned holds her alone, so her
  // mother link must be cleared by then rather than left dangling.
  const Ref<LocalGestura> read = readStemma(*archiveOf(d));
  ASSERT_TRUE(read);
  EXPECT_FALSE(read->mother());  // read whole, held by nobody
  auto* e = static_cast<MatrixEvent*>(read->kernel()->objectAt(0));
  // 1.0 instead of the 4 asserted before archiving shows that the daughter now computes as a root.
  // Her performed event accordingly keeps the coordinate 1.
  EXPECT_EQ(read->performanceFieldPointerAt(e)[0], 1.0);
  EXPECT_EQ(read->performedEventAt(e)->coordinate(0), 1);
}

TEST(GesturaArchive, OlderVersionsAreRead) {
  // Deliberately out of order, 3 before 1, so that finding 1 at position 0 after reading proves
  // that the list was sorted.
  const auto kernelEvents = ns::Array::with({event(E, {3}), event(E, {1})}, true);
  for (int version : {0, 1, 2}) {
    ScoreItems items;
    items.version = version;
    if (version < 2) {  // plain lists, copied and sorted
      items.kernel = kernelEvents;
      items.performed = ns::Array::with({event(E, {5})}, true);
      items.daughters = ns::Array::with({});
    } else {
      // Version 2 already stores an OrderedList, so the sorting is done here by the writer's side
      // and not left to the reader.
      items.kernel = ns::make<OrderedList>();
      static_cast<OrderedList&>(*items.kernel).appendList(kernelEvents.get());
      static_cast<OrderedList&>(*items.kernel).sort();
    }
    const auto data =
        archiveOfLayout(LocalGestura::staticClass(), {{&LocalGestura::staticClass(), version}},
                        [&](ns::Coder& c, const ns::Object*) { items.write(c); });
    const Ref<LocalGestura> read = readStemma(*data);
    ASSERT_TRUE(read) << version;
    EXPECT_STREQ(read->nameString(), "Old");
    EXPECT_FALSE(read->isCalculated()) << version;
    EXPECT_TRUE(read->kernel()->isSorted());
    EXPECT_EQ(static_cast<MatrixEvent*>(read->kernel()->objectAt(0))->coordinate(0), 1);
    EXPECT_FALSE(read->hierarchyAt(1));
    EXPECT_EQ(read->frameEndAt(0), 2);
    read->makeDaughterWithOperator(&LocalGestura::staticClass());  // the list is mutable
    EXPECT_EQ(read->daughterCount(), 1);
  }
  // Version 2 kept ordered lists already.
  ScoreItems plainList;
  // The same plain array that versions 0 and 1 may carry is refused when the archive says version
  // 2.
  plainList.version = 2;
  plainList.kernel = kernelEvents;
  EXPECT_THROW(
      readStemma(*archiveOfLayout(LocalGestura::staticClass(), {{&LocalGestura::staticClass(), 2}},
                                  [&](ns::Coder& c, const ns::Object*) { plainList.write(c); })),
      ns::Exception);
}

TEST(GesturaArchive, OlderOperatorsAreReadAndTakeTheirWatcher) {
  struct Case {
    int version;
    bool parallel;
    std::uint8_t calcDirection;
  } cases[] = {{3, true, E | H}, {2, false, E | H}, {1, false, 63}, {0, false, 63}};
  // Each missing item must fall back to its default: no flag is parallel below version 3, and the
  // direction is 63 below version 2.
  for (const Case& c : cases) {
    auto watcher = ns::make<WeightWatcher>();
    const auto data = archiveOfLayout(PerformanceOperator::staticClass(),
                                      {{&PerformanceOperator::staticClass(), c.version}},
                                      [&](ns::Coder& coder, const ns::Object*) {
                                        // Only PerformanceOperator gets an older version.
                                        // LocalGestura keeps its own, so the score's part is
                                        // written in the version 3 layout in all four cases.
                                        ScoreItems().write(coder);
                                        writeOperatorItems(coder, c.version, watcher.get());
                                      });
    const auto op = ns::as<PerformanceOperator>(readStemma(*data));
    ASSERT_TRUE(op) << c.version;
    EXPECT_EQ(op->operatorIndex(), 2);
    EXPECT_EQ(op->space(), E);
    EXPECT_EQ(op->fieldTranslationAt(0), 0.5);
    EXPECT_EQ(op->fieldDilatationAt(0), 2);
    EXPECT_EQ(op->fieldIsParallelAt(2), c.parallel) << c.version;
    EXPECT_EQ(op->calcDirection(), c.calcDirection) << c.version;
    // The watcher was written without an owner, so the link can only have been made while reading.
    EXPECT_EQ(op->weightWatcher()->ownerLG(), op.get());
    EXPECT_STREQ(op->nameString(), "Old");
  }
}

TEST(GesturaArchive, TheReaderRefusesWhatNoStemmaWrites) {
  auto kernelOf = [](Ref<ns::Object> element) {
    auto list = ns::make<OrderedList>();
    // Adds to the underlying array directly, so that an element of a foreign class gets into the
    // list without passing through the methods of OrderedList.
    list->myArray()->addObject(element.get());
    return list;
  };
  struct Case {
    const char* what;
    std::function<void(ScoreItems&)> damage;
  } cases[] = {
      {"a version above 3", [](ScoreItems& s) { s.version = 4; }},
      {"a kernel holding a text",
       [&](ScoreItems& s) { s.kernel = kernelOf(ns::String::with("x")); }},
      {"a mother that is no score", [](ScoreItems& s) { s.mother = event(E, {1}); }},
      {"a daughter that is no score",
       [](ScoreItems& s) { s.daughters = ns::Array::with({event(E, {1})}, true); }},
      {"an initial set that is a simplex",
       [](ScoreItems& s) { s.initialSet = ns::make<Simplex>(); }},
      {"an instrument of a class no stemma holds",
       [](ScoreItems& s) { s.instrument = ns::make<StandInDialog>(); }},
      {"no daughters list", [](ScoreItems& s) { s.daughters = nullptr; }},
  };
  // Each case starts from fresh, valid items and spoils one of them, so a missing exception points
  // at the check named by what.
  for (const Case& c : cases) {
    ScoreItems items;
    c.damage(items);
    // Taken after the damage, because the first case changes the version itself.
    const int version = items.version;
    const auto data =
        archiveOfLayout(LocalGestura::staticClass(), {{&LocalGestura::staticClass(), version}},
                        [&](ns::Coder& coder, const ns::Object*) { items.write(coder); });
    EXPECT_THROW(readStemma(*data), ns::Exception) << c.what;
  }
  // A well-formed archive is not enough: its root object must be a score. The next line passes ten
  // bytes that are no archive at all.
  EXPECT_THROW(readStemma(*archiveOf(event(E, {1}).get())), ns::Exception);
  EXPECT_THROW(readStemma(*ns::Data::with("no archive", 10)), ns::Exception);
}

TEST(GesturaArchive, TheReaderRefusesLoopsAndScoresListedTwice) {
  // A daughter listed twice.
  auto twice = scoreWriter({});
  auto child = scoreWriter([](ns::Coder& c, const ns::Object*) { ScoreItems().write(c); });
  // The archive keeps object identity, so the second entry refers back to the child already read
  // and the reader meets one score in two places.
  twice->write = [&](ns::Coder& c, const ns::Object*) {
    ScoreItems s;
    s.daughters = ns::Array::with({Ref<ns::Object>(child), Ref<ns::Object>(child)}, true);
    s.write(c);
  };
  // A score below itself: the root is its daughter's daughter.
  auto top = scoreWriter({});
  // The two writers need each other, so top exists first with an empty function and gets its real
  // one below. Capturing by reference keeps them from owning each other; both must outlive the
  // archiving at the end of the test.
  auto middle = scoreWriter([&](ns::Coder& c, const ns::Object*) {
    ScoreItems s;
    s.daughters = ns::Array::with({Ref<ns::Object>(top)}, true);
    s.write(c);
  });
  top->write = [&](ns::Coder& c, const ns::Object*) {
    ScoreItems s;
    s.daughters = ns::Array::with({Ref<ns::Object>(middle)}, true);
    s.write(c);
  };
  // Mothers of each other.
  auto first = scoreWriter({});
  auto second = scoreWriter([&](ns::Coder& c, const ns::Object*) {
    ScoreItems s;
    s.mother = first;
    s.write(c);
  });
  first->write = [&](ns::Coder& c, const ns::Object*) {
    ScoreItems s;
    s.mother = second;
    s.write(c);
  };
  for (const Ref<LayoutWriter>& w : {twice, top, first})
    EXPECT_THROW(readStemma(*archiveOf(w.get())), ns::Exception);
}

TEST(GesturaArchive, AScoreNotCalculatedKeepsNoPerformanceKernel) {
  auto root = rootOver(events(E, {{1}, {2}}).get());
  root->doPerform();
  // Changing the frame after performing leaves the two performed events in memory, as asserted
  // next, but makes them outdated. The score read back has neither the events nor the calculated
  // state.
  root->setFrameEndAt(5, 0);
  ASSERT_EQ(root->performanceKernel()->count(), 2u);
  const Ref<LocalGestura> read = readStemma(*archiveOf(root.get()));
  EXPECT_EQ(read->performanceKernel()->count(), 0u);
  EXPECT_FALSE(read->isCalculated());
}
