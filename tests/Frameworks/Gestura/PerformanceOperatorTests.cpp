// Performance operators: settings and their refusals, the two-pass field
// with the parallel rules, texts, applying through a dialog, and the weight
// watcher that invalidates the operator's subtree only.
#include "Frameworks/Ombrette/WeightViews/WeightListManager.h"
#include "tests/Frameworks/Gestura/GesturaFixtures.h"

using ns::Ref;

namespace {

// A weight over E with the value v wherever the tests' events lie.
Ref<Weight> flatWeight(double v) {
  auto w = ns::make<Weight>();
  w->setSpaceTo(E);
  w->addEvent(event(E, {-100}, 1).get());
  w->addEvent(event(E, {100}, 1).get());
  w->sort();
  w->setStartNorm(v);
  return w;
}

// An operator below a mother whose field at (E, D) is (1.5 from E = 1 on,
// else 1.0; 0.25), watching a weight of value w.
struct Pair {
  Pair(double w = 2) {
    FieldMother::field = [](const std::vector<double>& x) {
      if (x.size() == 1) return std::vector<double>{0.25};
      return std::vector<double>{x[0] >= 1 ? 1.5 : 1.0, 0.25};
    };
    mother->setKernel(ns::Array::with({onset}, true).get());
    op = ns::as<PerformanceOperator>(
        mother->makeDaughterWithOperator(&PerformanceOperator::staticClass()));
    op->weightWatcher()->addWeightObject(flatWeight(1).get());
    op->weightWatcher()->setBaryWeightAt(w, 0);
  }
  double fieldAt(std::int32_t k, MatrixEvent* e = nullptr) {
    op->invalidate();
    return op->performanceFieldPointerAt(e ? e : onset.get())[static_cast<std::size_t>(k)];
  }
  Ref<FieldMother> mother = ns::make<FieldMother>();
  Ref<MatrixEvent> onset = event(E | D, {0, 1});
  PerformanceOperator* op = nullptr;
};

}  // namespace

TEST(PerformanceOperator, ANewOperatorLeavesItsMothersField) {
  Pair p;
  EXPECT_STREQ(p.op->nameString(), "PerformanceOperator");
  EXPECT_EQ(p.op->calcDirection(), 63);
  EXPECT_EQ(p.op->space(), 0);
  EXPECT_EQ(p.op->fieldDilatationAt(0), 1.0);
  EXPECT_EQ(p.op->fieldTranslationAt(5), 0.0);
  EXPECT_FALSE(p.op->fieldIsParallelAt(3));
  EXPECT_EQ(p.op->scoreOperator(), &PerformanceOperator::staticClass());
  EXPECT_EQ(p.op->weightWatcher()->ownerLG(), p.op);
  EXPECT_EQ(p.fieldAt(0), 1.0);
  EXPECT_EQ(p.fieldAt(1), 0.25);
  EXPECT_STREQ(ns::make<GenericSplitter>()->nameString(), "GenericSplitter");
}

TEST(PerformanceOperator, SettingsTakeAbsoluteValuesAndRefuseAConstantZeroField) {
  auto op = ns::make<PerformanceOperator>();
  op->setFieldDilatationAtTo(0, -2.5);
  op->setFieldTranslationAtTo(0, -0.3);
  EXPECT_EQ(op->fieldDilatationAt(0), 2.5);
  EXPECT_EQ(op->fieldTranslationAt(0), 0.3);
  op->setFieldDilatationAtTo(1, 0);  // the translation is 0 too
  EXPECT_EQ(op->fieldDilatationAt(1), 1.0);
  op->setFieldTranslationAtTo(1, 0.5);
  op->setFieldDilatationAtTo(1, 0);
  EXPECT_EQ(op->fieldDilatationAt(1), 0.0);
  op->setFieldTranslationAtTo(1, 0);  // now the dilatation is 0
  EXPECT_EQ(op->fieldTranslationAt(1), 0.5);
  op->setFieldDilatationAtTo(2, NAN);
  op->setFieldTranslationAtTo(2, INFINITY);
  op->setFieldDilatationAtTo(6, 4);
  EXPECT_EQ(op->fieldDilatationAt(2), 1.0);
  EXPECT_EQ(op->fieldTranslationAt(2), 0.0);
  EXPECT_EQ(op->fieldDilatationAt(6), 1.0);
  op->setFieldIsParallelAtTo(1, true);
  EXPECT_TRUE(op->fieldIsParallelAt(4));
  EXPECT_FALSE(op->fieldIsParallelAt(6));
  op->setFieldIsParallelAtTo(6, true);
  EXPECT_FALSE(op->fieldIsParallelAt(0));
  auto spare = ns::make<WeightWatcher>();
  op->setWeightWatcher(spare.get());
  EXPECT_NE(op->weightWatcher(), spare.get());
  EXPECT_FALSE(spare->ownerLG());  // refused before it was asked
}

TEST(PerformanceOperator, SettingsInvalidateOnlyWhenTheyChange) {
  auto root = rootOver(events(E, {{0}}).get());
  auto* op = ns::as<PerformanceOperator>(
      root->makeDaughterWithOperator(&PerformanceOperator::staticClass()));
  struct Case {
    const char* what;
    std::function<void()> change;
    bool invalidates;
  } cases[] = {
      {"the same dilatation", [&] { op->setFieldDilatationAtTo(0, -1); }, false},
      {"another dilatation", [&] { op->setFieldDilatationAtTo(0, 2); }, true},
      {"the same parallel flag", [&] { op->setFieldIsParallelAtTo(3, false); }, false},
      {"a parallel pair", [&] { op->setFieldIsParallelAtTo(3, true); }, true},
      {"the same direction", [&] { op->setSpaceTo(0); }, false},
      {"a direction bit", [&] { op->setSpaceAtTo(0, true); }, true},
      {"the same bit", [&] { op->setSpaceAtTo(0, true); }, false},
      {"a seventh bit", [&] { op->setSpaceAtTo(6, true); }, false},
      {"a weight", [&] { op->weightWatcher()->addWeightObject(flatWeight(1).get()); }, true},
  };
  for (const Case& c : cases) {
    op->doPerform();
    c.change();
    EXPECT_EQ(!op->isCalculated(), c.invalidates) << c.what;
  }
}

TEST(PerformanceOperator, TheDirectedFieldIsWeightedDilatedAndTranslated) {
  Pair p;
  p.op->setSpaceTo(E);
  p.op->setFieldDilatationAtTo(0, 3);
  p.op->setFieldTranslationAtTo(0, 1);
  EXPECT_EQ(p.fieldAt(0), 7);  // 1 * 2 * 3 + 1
  EXPECT_EQ(p.fieldAt(1), 0.25);
  p.op->setSpaceTo(E | D);
  p.op->setFieldTranslationAtTo(3, 0.5);
  p.op->setFieldDilatationAtTo(3, 0);
  EXPECT_EQ(p.fieldAt(1), 0.5);
  // Outside the hierarchy's top a dimension keeps its field.
  Hierarchy onlyE{};
  onlyE[E] = 1;
  p.op->setHierarchy(onlyE);
  EXPECT_EQ(p.fieldAt(0), 7);
  EXPECT_EQ(p.fieldAt(1), 0.25);
}

TEST(PerformanceOperator, AParallelPairDerivesItsFieldAtTheNotesEnd) {
  // Mother: E 1.0 at the onset (E = 0), 1.5 at the end (E = 1); D 0.25.
  // The weight steps between onset and end, so w at the event and w(q) at
  // the end differ.
  auto step = ns::make<Weight>();
  step->setSpaceTo(E);
  for (auto [x, v] : {std::pair{-100.0, 1.0}, {0.4, 1.0}, {0.6, 3.0}, {100.0, 3.0}})
    step->addEvent(event(E, {x}, v).get());
  step->sort();
  auto wAt = [&](double x) {
    auto watcher = ns::make<WeightWatcher>();
    watcher->addWeightObject(step.get());
    return watcher->weightSumAt(event(E | D, {x, 1}).get());
  };
  const double w = wAt(0), wq = wAt(1);
  ASSERT_NE(w, wq);
  struct Case {
    std::uint8_t direction;
    double e, d;
  } cases[] = {
      {0, 1.0, 2 * 1.5 - 1.0},            // neither directed
      {E, w, 2 * wq * 1.5 - w},           // the base: 2 w(q) m' - v_c
      {D, 1.0, 2 * w * 1.5 - 1.0},        // the paired one alone: 2 w m' - v_c
      {E | D, w, (1.0 + 0.25) * wq - w},  // both: (m + v) w(q) - v_c
  };
  for (const Case& c : cases) {
    Pair p(1);
    p.op->weightWatcher()->removeWeightObjectAt(0);
    p.op->weightWatcher()->addWeightObject(step.get());
    p.op->setFieldIsParallelAtTo(0, true);
    p.op->setSpaceTo(c.direction);
    EXPECT_DOUBLE_EQ(p.fieldAt(0), c.e) << int(c.direction);
    EXPECT_DOUBLE_EQ(p.fieldAt(1), c.d) << int(c.direction);
  }
  // Without its base the paired dimension keeps its field.
  Pair p;
  p.op->setFieldIsParallelAtTo(3, true);
  auto durationOnly = event(D, {1});
  EXPECT_EQ(p.fieldAt(0, durationOnly.get()), 0.25);
}

TEST(PerformanceOperator, TextsNameTheOperatorsAbove) {
  auto root = rootOver(events(E, {{0}}).get());
  LocalGestura* a = root->makeDaughterWithOperator(&PerformanceOperator::staticClass());
  auto* b =
      ns::as<PerformanceOperator>(a->makeDaughterWithOperator(&PerformanceOperator::staticClass()));
  EXPECT_STREQ(b->operatorString(), "((Generic LG))");
  EXPECT_STREQ(b->stringValue(), "(x)");
  EXPECT_STREQ(b->versionString(), "3");
  EXPECT_STREQ(ns::make<GenericSplitter>()->versionString(), "0");
  const Ref<ns::Object> nib = b->perform("inspectorNibFile");
  EXPECT_EQ(ns::as<ns::String>(nib.get())->str(), "PerformanceOperatorInspector.nib");
  EXPECT_EQ(ns::as<ns::String>(root->perform("inspectorNibFile").get())->str(), "LGInspector.nib");
}

TEST(PerformanceOperatorApplying, TheDialogsValuesMakeTheDaughter) {
  StandInDialog::reset();
  Frame frame;
  frame[0] = {0, 8};
  frame[3] = {0, 2};
  auto root = ns::make<LocalGestura>();
  root->initWithLGFrameAndBPInitialSetWithBasisSpace(frame, E);
  root->setKernel(events(E, {{1}, {3}}).get());
  root->setFrameEndAt(8, 0);
  StandInDialog::name = "Agogik";
  StandInDialog::direction = E;
  StandInDialog::translation[0] = 0.5;
  StandInDialog::dilatation[0] = 0;  // taken: the translation comes first
  StandInDialog::dilatation[1] = -2;
  ns::Class& cls = DialogOperator::staticClass();
  const Ref<ns::Object> root_[] = {root};
  EXPECT_EQ(ns::as<ns::String>(cls.performClassOperation("applyTo:", root_).get())->str(),
            "DialogOperator");
  EXPECT_EQ(StandInDialog::score, root.get());
  ASSERT_EQ(root->daughterCount(), 1);
  auto* d = ns::as<PerformanceOperator>(root->daughterAt(0));
  EXPECT_STREQ(d->nameString(), "Agogik");
  EXPECT_EQ(d->operatorIndex(), 1);
  EXPECT_EQ(d->space(), E);
  EXPECT_EQ(d->fieldTranslationAt(0), 0.5);
  EXPECT_EQ(d->fieldDilatationAt(0), 0.0);
  EXPECT_EQ(d->fieldDilatationAt(1), 2.0);
  EXPECT_EQ(d->frameEndAt(0), 8);  // the mother's frame, not the kernel's extent
  ASSERT_TRUE(d->initialSet());
  EXPECT_NE(d->initialSet(), root->initialSet());
  EXPECT_EQ(d->initialSet()->ownerLG(), d);

  // A second application of the class is refused without a dialog.
  EXPECT_FALSE(PerformanceOperator::applyTo(cls, root.get()));
  EXPECT_EQ(StandInDialog::runs, 1);
  // A cancelled dialog makes nothing; a daughter of another class does not count.
  auto other = rootOver(events(E, {{1}}).get());
  PerformanceOperator::applyTo(PerformanceOperator::staticClass(), nullptr, other.get());
  StandInDialog::code = 0;
  EXPECT_FALSE(PerformanceOperator::applyTo(cls, other.get()));
  EXPECT_EQ(StandInDialog::runs, 2);
  EXPECT_EQ(other->daughterCount(), 1);
  // Without a dialog: the class name and the neutral settings.
  auto* plain = ns::as<PerformanceOperator>(other->daughterAt(0));
  EXPECT_STREQ(plain->nameString(), "PerformanceOperator");
  EXPECT_EQ(plain->space(), 0);
  EXPECT_THROW(PerformanceOperator::applyTo(cls, ns::String::with("no dialog").get(), other.get()),
               ns::Exception);
}

TEST(PerformanceOperatorWatcher, AWeightChangeRecomputesItsSubtreeOnly) {
  auto root = rootOver(events(E | H, {{0, 60}, {1, 62}, {2, 64}}).get());
  auto* changed = ns::as<PerformanceOperator>(
      root->makeDaughterWithOperator(&PerformanceOperator::staticClass()));
  auto* sibling = ns::as<PerformanceOperator>(
      root->makeDaughterWithOperator(&PerformanceOperator::staticClass()));
  LocalGestura* below = changed->makeDaughterWithOperator(&PerformanceOperator::staticClass());
  changed->setSpaceTo(E);
  auto shared = flatWeight(1);
  changed->weightWatcher()->addWeightObject(shared.get());
  sibling->weightWatcher()->addWeightObject(shared.get());
  root->setPerformanceDepth(-1);
  root->makePerformedLGList();
  ASSERT_TRUE(below->isCalculated() && sibling->isCalculated());
  const std::int32_t siblingTable = sibling->hashTableSize();

  changed->weightWatcher()->addWeightObject(flatWeight(2).get());
  EXPECT_FALSE(changed->isCalculated());
  EXPECT_FALSE(below->isCalculated());
  EXPECT_EQ(below->hashTableSize(), 0);
  EXPECT_TRUE(sibling->isCalculated());
  EXPECT_EQ(sibling->hashTableSize(), siblingTable);
  root->makePerformedLGList();
  EXPECT_TRUE(below->isCalculated());
  EXPECT_EQ(below->performanceFieldPointerAt(event(E | H, {1, 62}).get())[0], 3.0);

  // The weight list gathers every operator's weights, the shared one once.
  auto list = ns::make<WeightListManager>();
  list->updateWeightListFromLG(root.get());
  EXPECT_EQ(list->count(), 2u);
}

TEST(PerformanceOperatorWatcher, ACopySharesTheWatcherWhoseChangesReachTheOriginalsSubtree) {
  auto root = rootOver(events(E, {{0}, {1}}).get());
  auto* op = ns::as<PerformanceOperator>(
      root->makeDaughterWithOperator(&PerformanceOperator::staticClass()));
  op->setSpaceTo(E);
  op->setFieldTranslationAtTo(0, 0.25);
  auto* copy = ns::as<PerformanceOperator>(op->mutateWithOperator(nullptr));
  EXPECT_EQ(copy->weightWatcher(), op->weightWatcher());
  EXPECT_EQ(copy->weightWatcher()->ownerLG(), op);
  EXPECT_EQ(copy->space(), E);
  EXPECT_EQ(copy->fieldTranslationAt(0), 0.25);
  copy->doPerform();
  op->weightWatcher()->addWeightObject(flatWeight(1).get());
  EXPECT_FALSE(copy->isCalculated());
}
