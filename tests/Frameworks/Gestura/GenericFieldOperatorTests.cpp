// The field operator: its settings, the integration and hit points through
// the score's field, the performance over the default walls, performing
// with the progress panel and its stops, applying, and the archive.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <cmath>

#include "Frameworks/Gestura/GenericFieldOperator.h"
#include "Frameworks/Gestura/LGInitialSet.h"
#include "Platform/AppKit/KeyDownPoll.h"
#include "tests/Frameworks/Gestura/GesturaFixtures.h"

using ns::Ref;

// A root whose field at an event is given per dimension index (E H L D G C).
class EventField : public LocalGestura {
  NS_CLASS(EventField)
 public:
  using Field = std::function<double(std::int32_t index, const MatrixEvent& at)>;
  // One field serves every EventField, so the latest assignment counts for all roots. A field that
  // captures a test's locals by reference has to be replaced before any root asks for it after
  // those locals are gone.
  static inline Field field;
  PerformanceField calcPerformanceFieldAt(PerformanceField v, MatrixEvent* e) override {
    // Dimension numbers start at 1 and k at 0. For an event in H alone, k = 0 asks for the first
    // dimension, whose index is 1, so v[0] is field(1, e).
    for (std::int32_t k = 0; k < v.count; ++k)
      v[static_cast<std::size_t>(k)] =
          field(static_cast<std::int32_t>(e->indexOfDimension(k + 1)), *e);
    return v;
  }
};

NS_REGISTER_CLASS(EventField, LocalGestura, 0)

namespace {

using Field = EventField::Field;

// f[i] in dimension i, 1.0 beyond.
Field constant(std::vector<double> f) {
  // The vector is captured by copy, since the field outlives the call. With {2, 1}, onsets run at
  // 2, pitches at 1, and each index from 2 on also at 1; an empty vector gives the unit field.
  return [f](std::int32_t i, const MatrixEvent&) {
    return static_cast<std::size_t>(i) < f.size() ? f[static_cast<std::size_t>(i)] : 1.0;
  };
}

// A field operator applied to a root with the given field over the events;
// the operator gets the default walls.
struct FieldRun {
  // The default initializer of mother runs before this body, so the root exists when the kernel is
  // set. The kernel has to be there before applying, which shares it out to the daughter; that
  // daughter is the first, as the root is new.
  FieldRun(std::uint8_t space, std::vector<std::vector<double>> rows, Field field) {
    EventField::field = std::move(field);
    mother->setKernel(events(space, std::move(rows)).get());
    GenericFieldOperator::applyTo(GenericFieldOperator::staticClass(), nullptr, mother.get());
    op = ns::as<GenericFieldOperator>(mother->daughterAt(0));
  }
  // The index counts in the operator's kernel, not in the rows passed in. The rows of the tests
  // that look up notes this way ascend by onset, so both orders agree; keep them ascending in new
  // cases.
  MatrixEvent* note(std::uint64_t i) const {
    return static_cast<MatrixEvent*>(op->kernel()->objectAt(i));
  }
  Ref<MatrixEvent> performed(std::uint64_t i) const { return op->performedEventAt(note(i)); }

  Ref<EventField> mother = ns::make<EventField>();
  // A plain pointer to the mother's daughter, to be used only while mother is alive.
  GenericFieldOperator* op = nullptr;
};

// Onsets past 1 do not move, so no flow line from there reaches the onset wall.
double stuckPastOne(std::int32_t i, const MatrixEvent& e) {
  // The comparison is strict: an event at onset 1 still flows back, one at 3 stands still. Only
  // the onset is held, so the other dimensions go on at speed 1.
  return i == 0 && e.doubleValueAtIndex(0) > 1 ? 0.0 : 1.0;
}

// The columns follow the order E, H, L, D, so the last is the duration. The test that uses the
// rows expects them back by index.
const std::vector<std::vector<double>> Notes = {
    {0, 60, 64, 1}, {1, 62, 70, 0.5}, {1.5, 64, 72, 0.5}, {2, 65, 80, 2}, {4, 67, 90, 1}};

// The text and the title of the progress panel on the screen, if one is.
struct Panel {
  // The pointers belong to the panel on the screen and hold only as long as it does; a null window
  // means that no panel was found.
  QWidget* window = nullptr;
  QString title, text;
  QProgressBar* bar = nullptr;
};
Panel progressPanel() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    // Visibility is checked first, so a panel that was hidden but not yet destroyed counts as
    // gone. A window has to hold both a label and a bar, which keeps other windows out.
    auto* label = w->isVisible() ? w->findChild<QLabel*>() : nullptr;
    auto* bar = w->isVisible() ? w->findChild<QProgressBar*>() : nullptr;
    if (label && bar) return {w, w->windowTitle(), label->text(), bar};
  }
  return {};
}

}  // namespace

TEST(GenericFieldOperator, SettingsTakeAbsoluteFiniteValuesAndInvalidateWhenTheyChange) {
  FieldRun run(E, {{0}, {1}}, constant({1}));
  GenericFieldOperator& op = *run.op;
  EXPECT_EQ(op.absIntegrationError(), 1e-5);
  EXPECT_EQ(op.relIntegrationError(), 1e-9);
  EXPECT_EQ(op.machEpsilon(), 2e-15);
  EXPECT_EQ(op.Cmax(), 1000u);
  EXPECT_EQ(op.limit(), 1000u);
  EXPECT_EQ(op.mesh(), 0.01);
  EXPECT_TRUE(op.doBackwardTimeGuess());
  EXPECT_TRUE(op.doForwardTimeGuess());
  struct Case {
    const char* what;
    // The cases share one operator and build on each other: "mesh not finite" expects 0.02 because
    // the case before it stored the absolute value of -0.02. Moving a case can change what the
    // next one has to expect.
    std::function<void()> set;
    std::function<double()> get;
    double expected;
    // True where the call has to leave the operator uncalculated. Ignored values, an unchanged
    // budget and the guess switch leave the calculation standing.
    bool invalidates;
  } cases[] = {
      {"absolute error", [&] { op.setAbsIntegrationError(-1e-4); },
       [&] { return op.absIntegrationError(); }, 1e-4, true},
      {"relative error not finite", [&] { op.setRelIntegrationError(NAN); },
       [&] { return op.relIntegrationError(); }, 1e-9, false},
      {"epsilon", [&] { op.setMachepsilon(-1e-14); }, [&] { return op.machEpsilon(); }, 1e-14,
       true},
      {"the same budget", [&] { op.setCmax(1000); }, [&] { return double(op.Cmax()); }, 1000,
       false},
      {"limit", [&] { op.setLimit(5); }, [&] { return double(op.limit()); }, 5, true},
      {"mesh 0 is ignored", [&] { op.setMesh(0); }, [&] { return op.mesh(); }, 0.01, false},
      {"mesh", [&] { op.setMesh(-0.02); }, [&] { return op.mesh(); }, 0.02, true},
      {"mesh not finite", [&] { op.setMesh(INFINITY); }, [&] { return op.mesh(); }, 0.02, false},
      {"guess switch", [&] { op.setDoForwardTimeGuess(false); },
       [&] { return double(op.doForwardTimeGuess()); }, 0, false},
  };
  for (const Case& c : cases) {
    // Performing again before each setter makes isCalculated true, so a false afterwards can come
    // only from the setter under test.
    op.doPerform();
    ASSERT_TRUE(op.isCalculated()) << c.what;
    c.set();
    EXPECT_EQ(c.get(), c.expected) << c.what;
    EXPECT_EQ(!op.isCalculated(), c.invalidates) << c.what;
  }
  EXPECT_EQ(op.space(), op.hierarchyTop());
}

TEST(GenericFieldOperator, IntegratesTheScoresFieldAndCountsEachIntegration) {
  FieldRun run(E | H, {{0, 60}, {2, 64}}, constant({1, 1}));
  auto x = event(E | H, {1, 62});
  // At speed 1 in both dimensions a time of -0.5 moves each coordinate by -0.5: 1 to 0.5 and 62 to
  // 61.5. The row holds one value more than the space has dimensions.
  const NumberRow back = run.op->integrateFieldFromAt(x.get(), -0.5);
  ASSERT_EQ(back.count, 3);
  EXPECT_DOUBLE_EQ(back.values[0], 0.5);
  EXPECT_DOUBLE_EQ(back.values[1], 61.5);
  EXPECT_EQ(back.values[2], 0);
  const NumberRow still = run.op->integrateFieldFromAt(x.get(), 0);
  EXPECT_EQ(still.values[0], 1);
  // The integration over a time of 0 counts as well, although it moves nothing.
  EXPECT_EQ(run.op->calcCount(), 2u);
  // One step by name: the fifth-order point, the error, the time.
  const NumberRow step = run.op->rKF_IntegrateWithErrorAndTime(
      2, 0.25, -0.1, PerformanceField{{1, 62}, 2}, E | H, PerformanceField{{1, 1}, 2});
  // Two coordinates, two errors and one time make 5 values. In a constant field both orders agree,
  // so the error is 0 up to rounding; the time is 0.25 - 0.1 = 0.15.
  ASSERT_EQ(step.count, 5);
  EXPECT_DOUBLE_EQ(step.values[0], 0.9);
  EXPECT_NEAR(step.values[2], 0, 1e-15);
  EXPECT_DOUBLE_EQ(step.values[4], 0.15);
}

TEST(GenericFieldOperator, AWallIsHitWithoutASearchWhenTheFieldLeadsStraightToIt) {
  FieldRun run(E | H, {{0, 60}, {4, 64}}, constant({2, 1}));
  // The default walls are a list within a list, and the first of the inner one is the onset wall.
  // The assertion on its space guards the numbers below, which hold for that wall alone.
  Simplex* wall = run.op->initialSet()->lastInitialSet()->initialSetAt(0)->simplex();
  ASSERT_EQ(wall->space(), E);
  auto x = event(E | H, {3, 62});
  const Ref<ns::Array> r = run.op->hitPointFromEventOnSimplex(x.get(), wall);
  ASSERT_TRUE(r);
  // The record is a pair: the point reached, then a matrix whose entry 0 measures what is left to
  // the wall, whose entry 1 is the code and whose own value is the time.
  auto* entries = ns::as<MathMatrix>(r->objectAt(1));
  EXPECT_NEAR(ns::as<MatrixEvent>(r->objectAt(0))->coordinate(0), 0, 1e-9);
  EXPECT_LT(entries->doubleValueAt(0u), 1e-6);
  EXPECT_EQ(entries->doubleValueAt(1u), 0);
  // Onset 3 at speed 2 needs a time of 3 / 2 to get back to the wall at 0, hence -1.5. As the
  // field is constant, one integration is enough, which the two counters below confirm.
  EXPECT_NEAR(entries->doubleValue(), -1.5, 1e-9);
  EXPECT_EQ(run.op->hitPointCalls(), 1u);
  EXPECT_EQ(run.op->calcCount(), 1u);
  // Spaces that do not nest give no record.
  EXPECT_FALSE(run.op->hitPointFromEventOnSimplex(event(H, {62}).get(), wall));
  // A search without trials fails with code 3, at the event's projection
  // and the time +inf.
  const Ref<ns::Array> failed = run.op->hitPointFromEventProjectionClosureOnSimplexAtTimeIterations(
      x.get(), event(E, {3}).get(), event(E, {3}).get(), wall, -1.5, 0);
  ASSERT_TRUE(failed);
  auto* failure = ns::as<MathMatrix>(failed->objectAt(1));
  // The projection stays at onset 3 and the wall lies at 0, so the remaining measure is 3 squared,
  // 9, not the plain distance.
  EXPECT_EQ(failure->doubleValueAt(0u), 9);
  EXPECT_EQ(failure->doubleValueAt(1u), GenericFieldOperator::Code::BudgetUsedUp);
  EXPECT_EQ(failure->doubleValue(), INFINITY);
  EXPECT_EQ(ns::as<MatrixEvent>(failed->objectAt(0))->coordinate(0), 3);
}

TEST(GenericFieldOperator, EventsFlowBackToTheWallsAndKeepTheTimeItTook) {
  struct Case {
    const char* what;
    Field field;
    // Gives the first three coordinates only, and the comparison runs as far as this vector does.
    // Durations are therefore left out of the table and checked after it.
    std::function<std::vector<double>(const std::vector<double>&)> expected;
  } cases[] = {
      {"the unit field performs each note as it is", constant({1, 1, 1, 1}),
       [](const std::vector<double>& n) { return std::vector<double>(n.begin(), n.begin() + 3); }},
      {"onsets at twice the speed come back half as far", constant({2, 1, 1, 1}),
       [](const std::vector<double>& n) {
         // An onset n at speed 2 reaches the wall at 0 after a time of n / 2, so the note at 4 is
         // performed at 2. Pitch and loudness have speed 1 and come back unchanged.
         return std::vector<double>{n[0] / 2, n[1], n[2]};
       }},
  };
  for (const Case& c : cases) {
    FieldRun run(E | H | L | D, Notes, c.field);
    for (std::uint64_t i = 0; i < Notes.size(); ++i) {
      const Ref<MatrixEvent> p = run.performed(i);
      const std::vector<double> want = c.expected(coordinatesOf(run.note(i)));
      for (std::size_t k = 0; k < want.size(); ++k)
        EXPECT_NEAR(p->coordinate(static_cast<std::uint32_t>(k)), want[k], 1e-3)
            << c.what << " note " << i << " coordinate " << k;
      // A performed event carries its exit code as its value, and 0 means that no search failed.
      EXPECT_EQ(p->doubleValue(), 0) << c.what;
    }
  }
  // The unit field keeps durations too, and a second request is a table hit.
  FieldRun run(E | H | L | D, Notes, constant({1, 1, 1, 1}));
  // Note 3 has onset 2 and the longest duration, 2. This first request fills the table.
  const Ref<MatrixEvent> first = run.performed(3);
  EXPECT_NEAR(first->coordinate(3), 2, 1e-3);
  // Read after the first request, so that only the later ones can raise the count. The last check
  // asks for growth, not for an exact number of hits.
  const std::uint32_t hits = run.op->hashHits();
  EXPECT_TRUE(run.performed(3)->isEqual(first.get()));
  EXPECT_EQ(run.op->initialSetPerformanceOfEventAndInitialSet(run.note(3), run.op->initialSet())
                ->doubleValue(),
            0);
  EXPECT_GT(run.op->hashHits(), hits);
}

TEST(GenericFieldOperator, AFailedSearchAbortsItsEventWithTheCode) {
  // From onsets past 1 no flow line reaches the onset wall: the search runs
  // into its limit. The mother flags onsets alone, so no other wall follows.
  EventField::field = stuckPastOne;
  auto mother = ns::make<EventField>();
  // Flags are indexed by space. All start at 0, then the empty space and E are set, the only ones
  // this mother allows.
  Hierarchy onsets{};
  onsets[0] = onsets[E] = 1;
  // The flags have to be set before applying, because the default walls of the daughter are made
  // then.
  mother->setHierarchy(onsets);
  mother->setKernel(events(E, {{0}, {1}, {3}}).get());
  GenericFieldOperator::applyTo(GenericFieldOperator::staticClass(), nullptr, mother.get());
  auto* op = ns::as<GenericFieldOperator>(mother->daughterAt(0));
  // The search for the stuck event cannot succeed, so a limit of 20 in place of 1000 only shortens
  // the way to the same code.
  op->setLimit(20);
  op->doPerform();
  EXPECT_TRUE(op->isCalculated());
  // Of the onsets 0, 1 and 3 only 3 stands still, since the field still moves at exactly 1. An
  // event that fails does not fail the run: the operator counts as calculated and the other two
  // events are in the performance kernel.
  ASSERT_EQ(op->abortedKernel()->count(), 1u);
  auto* aborted = static_cast<MatrixEvent*>(op->abortedKernel()->objectAt(0));
  // The aborted event keeps its own coordinates, here the onset 3, and takes the exit code as its
  // value.
  EXPECT_EQ(aborted->doubleValue(), GenericFieldOperator::Code::BudgetUsedUp);
  EXPECT_EQ(aborted->coordinate(0), 3);
  EXPECT_EQ(op->performanceKernel()->count(), 2u);
  // With the default flags the onset's failure goes on to the walls of
  // onsets and durations, which events without durations cannot search.
  FieldRun pitches(E | H, {{0, 60}, {3, 64}}, stuckPastOne);
  pitches.op->setLimit(20);
  EXPECT_EQ(pitches.performed(1)->doubleValue(), GenericFieldOperator::Code::NoSearch);
  // A note from 1 to 2 has its onset but not its end: the duration's wall,
  // performed from the end's onset, leaves the duration as it was.
  FieldRun notes(E | D, {{0, 1}, {1, 1}}, stuckPastOne);
  notes.op->setLimit(20);
  const Ref<MatrixEvent> p = notes.performed(1);
  EXPECT_EQ(p->doubleValue(), 0);
  EXPECT_EQ(p->coordinate(1), 1);
}

TEST(GenericFieldOperator, TheTimeGuessStopsWhereTheFieldVanishesOrTurnsRound) {
  struct Case {
    const char* what;
    Field field;
    int mostEvaluations;  // of the field, in both walks
  } cases[] = {
      {"no field", constant({0, 0}), 2 * 2},
      {"a rotation that never leaves the frame",
       [](std::int32_t i, const MatrixEvent& e) {
         // The field turns about onset 2 and pitch 62. From (3, 62) the flow line is a circle of
         // radius 1, with onsets between 1 and 3: it neither meets the wall at 0 nor leaves the
         // frame, so only a bound on the steps can end the walk.
         return i == 0 ? -(e.doubleValueAtIndex(1) - 62) : e.doubleValueAtIndex(0) - 2;
       },
       2 * 2 * 801},
  };
  for (const Case& c : cases) {
    int evaluations = 0;
    FieldRun run(E | H, {{0, 60}, {4, 64}}, [&](std::int32_t i, const MatrixEvent& e) {
      // The field is asked once per dimension, so one point in E H adds 2. With two walks, a limit
      // of 2 * 2 allows one point in each, and 2 * 2 * 801 allows 801.
      ++evaluations;
      return c.field(i, e);
    });
    Simplex* wall = run.op->initialSet()->lastInitialSet()->initialSetAt(0)->simplex();
    const double t = run.op->guessTimeFromToWith(event(E | H, {3, 62}).get(), wall, 0.01);
    // A walk that never meets the wall still has to answer a finite time, since it serves as the
    // start of a search.
    EXPECT_TRUE(std::isfinite(t)) << c.what;
    EXPECT_LE(evaluations, c.mostEvaluations) << c.what;
  }
  // Along the unit field the walk passes the wall at the time it takes.
  FieldRun run(E | H, {{0, 60}, {4, 64}}, constant({1, 1}));
  Simplex* wall = run.op->initialSet()->lastInitialSet()->initialSetAt(0)->simplex();
  // Onset 3 is a time of 3 away from the wall at 0, backwards. The walk goes in steps of the mesh,
  // so the answer may be off by one step, 0.25.
  EXPECT_NEAR(run.op->guessTimeFromToWith(event(E | H, {3, 62}).get(), wall, 0.25), -3, 0.25);
}

TEST(GenericFieldOperator, TheSplineRunsThroughBothEndsWithTheirSlopes) {
  FieldRun run(E, {{0}}, constant({1}));
  auto p = event(E | H, {0, 1}), q = event(E | H, {2, 1});
  auto vp = event(E | H, {1, 0}), vq = event(E | H, {1, 0});
  // The ends lie 2 apart in onset and in time, and both slopes are 1, so the cubic is a straight
  // line and is at 1 halfway.
  EXPECT_DOUBLE_EQ(
      run.op->splineFromToAt(p.get(), vp.get(), 0, q.get(), vq.get(), 2, 1)->coordinate(0), 1);
  EXPECT_DOUBLE_EQ(
      run.op->splineFromToAt(p.get(), vp.get(), 0, q.get(), vq.get(), 2, 2)->coordinate(0), 2);
  // Both ends have time 1, so the interval has no length to divide by. The pitch still comes back
  // as 1, the value at both ends, although time 5 lies outside.
  EXPECT_DOUBLE_EQ(
      run.op->splineFromToAt(p.get(), vp.get(), 1, q.get(), vq.get(), 1, 5)->coordinate(1), 1);
}

TEST(GenericFieldOperatorPerforming, ThePanelCountsTheEventsAndClosesAtTheEnd) {
  std::vector<QString> texts;
  QString title;
  FieldRun run(E | H, {{0, 60}, {1, 62}, {2, 64}}, [&](std::int32_t, const MatrixEvent&) {
    // The field is called from within doPerform, which makes it a probe: each call sees the panel
    // as it stands at that moment of the run.
    const Panel p = progressPanel();
    title = p.title;
    // Many calls fall within one event, so a text is kept only when it differs from the last. The
    // list then shows each change once and in order.
    if (texts.empty() || texts.back() != p.text) texts.push_back(p.text);
    return 1.0;
  });
  run.op->doPerform();
  EXPECT_TRUE(run.op->isCalculated());
  EXPECT_EQ(title, "GenericFieldOperator");
  EXPECT_EQ(texts, (std::vector<QString>{"Calculation Progress: 1 of 3 Events",
                                         "Calculation Progress: 2 of 3 Events",
                                         "Calculation Progress: 3 of 3 Events"}));
  EXPECT_FALSE(progressPanel().window);
  EXPECT_EQ(run.op->performanceKernel()->count(), 3u);
}

TEST(GenericFieldOperatorPerforming, StopsLeaveNoPartialKernelsAndTheNextRunStartsAgain) {
  struct Case {
    const char* what;
    // Given the field's calls so far and the panel, may stop the run.
    std::function<void(int, const Panel&)> during;
    // True where the run ends with an exception passed on to the caller; a stop by key returns
    // normally.
    bool raises;
    int finished;  // the events of the table (-1: not known)
  } cases[] = {
      {"Ctrl+period after the third event",
       [](int calls, const Panel& p) {
         // The panel does not exist before the run, so the connection is made at the first call of
         // the field, and only then, to have the key sent once.
         if (calls != 1) return;
         QObject::connect(p.bar, &QProgressBar::valueChanged, p.bar, [p](int v) {
           // With 5 events the bar is at three fifths of its maximum when the third is done. The
           // key is posted, not handled on the spot, so the run meets it at its next poll.
           if (v == p.bar->maximum() * 3 / 5)
             QCoreApplication::postEvent(p.window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Period,
                                                                 Qt::ControlModifier, "."));
         });
       },
       false, 3},
      {"Esc within the second event",
       [](int, const Panel& p) {
         // The text names the event in work, so this waits until the first event is finished and
         // the second has begun. The stop then falls inside an event, and only 1 is in the table.
         if (p.text != "Calculation Progress: 2 of 5 Events") return;
         QCoreApplication::postEvent(
             p.window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, "\x1b"));
         QTest::qSleep(30);  // the poll within an event looks every few milliseconds
       },
       false, 1},
      {"a field that raises",
       [](int calls, const Panel&) {
         if (calls == 40) ns::Exception::raise("FieldError", "no field here");
       },
       true, -1},
  };
  for (const Case& c : cases) {
    int calls = 0;
    // The field refers to this switch and to the counter, so both are declared before the run that
    // uses them. Turned off below, it lets the same operator perform undisturbed.
    bool stopping = true;
    FieldRun run(E | H, {{0, 60}, {1, 62}, {2, 64}, {3, 65}, {4, 67}},
                 [&](std::int32_t, const MatrixEvent&) {
                   if (stopping) c.during(++calls, progressPanel());
                   return 1.0;
                 });
    if (c.raises)
      EXPECT_THROW(run.op->doPerform(), ns::Exception) << c.what;
    else
      run.op->doPerform();
    // A stop and an exception have to leave the same state: not calculated, both kernels empty,
    // the panel closed.
    EXPECT_FALSE(run.op->isCalculated()) << c.what;
    EXPECT_EQ(run.op->performanceKernel()->count(), 0u) << c.what;
    EXPECT_EQ(run.op->abortedKernel()->count(), 0u) << c.what;
    EXPECT_FALSE(progressPanel().window) << c.what;
    // A request left standing would stop the next calculation before it did any work.
    EXPECT_FALSE(ns::calculationShouldStop()) << c.what;
    // The finished events stay in the table, the interrupted one is not
    // there; the next run does them all.
    stopping = false;
    // With finished = 3, events 0 to 2 are found in the table and leave its size alone, while
    // event 3 is computed now and adds to it. With -1 the loop does not run at all.
    for (int i = 0; i <= c.finished; ++i) {
      const std::int32_t entries = run.op->hashTableSize();
      run.op->initialSetPerformanceOfEventAndInitialSet(run.note(i), run.op->initialSet());
      EXPECT_EQ(run.op->hashTableSize() > entries, i == c.finished) << c.what << " event " << i;
    }
    run.op->doPerform();
    EXPECT_TRUE(run.op->isCalculated()) << c.what;
    EXPECT_EQ(run.op->performanceKernel()->count(), 5u) << c.what;
  }
}

TEST(GenericFieldOperatorPerforming, AStoppedLeafEndsTheListOfLeaves) {
  EventField::field = constant({});
  auto mother = ns::make<EventField>();
  mother->setKernel(events(E | H, {{0, 60}, {1, 62}, {3, 64}}).get());
  // The dialog's answers are static and outlast each test, so they are reset before new ones are
  // set.
  StandInDialog::reset();
  StandInDialog::finalOn = E;
  // The box ends at onset 2: the events at 0 and 1 go to the first daughter, the one at 3 to the
  // second. Two leaves are needed to see whether the list goes on after a stop.
  StandInDialog::end[0] = 2;
  GenericFieldOperator::applyTo(GenericFieldOperator::staticClass(),
                                ns::make<StandInDialog>().get(), mother.get());
  ASSERT_EQ(mother->daughterCount(), 2);
  mother->setPerformanceDepth(-1);
  // Requested before the list is made, so the first leaf already meets the stop.
  ns::requestCalculationStop();
  mother->makePerformedLGList();
  EXPECT_FALSE(mother->daughterAt(0)->isCalculated());
  // An empty table shows that the second leaf was not even begun, not just left unfinished.
  EXPECT_EQ(mother->daughterAt(1)->hashTableSize(), 0);
  // The stop was used up by the first attempt, so the same call now gets through to the second
  // leaf.
  mother->makePerformedLGList();
  EXPECT_TRUE(mother->daughterAt(1)->isCalculated());
}

TEST(GenericFieldOperatorApplying, OnlyTheDaughtersMadeGetTheDefaultWalls) {
  EventField::field = constant({});
  auto mother = ns::make<EventField>();
  mother->setKernel(events(E | H, {{0, 60}, {2, 64}}).get());
  auto* sibling = ns::as<PerformanceOperator>(
      mother->makeDaughterWithOperator(&PerformanceOperator::staticClass()));
  // Performed before the operator is applied, so that new walls or a reset given to it by mistake
  // would show as a lost calculation or another initial set.
  sibling->doPerform();
  ASSERT_TRUE(sibling->isCalculated());
  LGInitialSet* kept = sibling->initialSet();
  GenericFieldOperator::applyTo(GenericFieldOperator::staticClass(), nullptr, mother.get());
  ASSERT_EQ(mother->daughterCount(), 2);
  EXPECT_TRUE(sibling->isCalculated());
  EXPECT_EQ(sibling->initialSet(), kept);
  LocalGestura* made = mother->daughterAt(1);
  // The number comes from the split, not from the place among the daughters: this one is second
  // under its mother and still has number 1.
  EXPECT_STREQ(made->nameString(), "GenericFieldOperator 1");
  ASSERT_TRUE(made->initialSet());
  // The walls of E, H and E H's pairs, wrapped once.
  EXPECT_EQ(made->initialSet()->listCount(), 1);
  EXPECT_TRUE(
      made->containsDefaultInitialSet(made->initialSet()->lastInitialSet()->initialSetAt(0)));
}

TEST(GenericFieldOperatorArchive, SettingsTableAndAbortedKernelComeBack) {
  // A pitch segment in H G: the search never starts for events without G.
  auto root = rootOver(events(E | H, {{0, 60}, {1, 62}, {3, 64}}).get());
  auto* op = ns::as<GenericFieldOperator>(
      root->makeDaughterWithOperator(&GenericFieldOperator::staticClass()));
  auto segment = ns::make<Simplex>();
  segment->setSpaceTo(H | G);
  segment->addPoint(event(H | G, {60, 0}).get());
  segment->addPoint(event(H | G, {64, 1}).get());
  op->extendFrameToSimplex(segment.get());
  auto set = ns::make<LGInitialSet>();
  set->setSimplex(segment.get());
  op->setInitialSet(set->wrapSelfInList().get());
  // Each value differs from its default, so a setting that was lost in the archive would show.
  // They are set before performing because a change makes the calculation invalid.
  op->setLimit(7)->setCmax(123)->setMesh(0.5)->setAbsIntegrationError(1e-6);
  // Only one of the two switches is turned off; if they were read in the wrong order, both checks
  // below would fail.
  op->setDoBackwardTimeGuess(false);
  op->doPerform();
  // The events have E and H but the wall needs G, so all three are aborted before any search, with
  // NoSearch as their value.
  ASSERT_EQ(op->abortedKernel()->count(), 3u);
  EXPECT_EQ(static_cast<MatrixEvent*>(op->abortedKernel()->objectAt(0))->doubleValue(),
            GenericFieldOperator::Code::NoSearch);
  // The root is written, not the operator, so the operator comes back as a daughter with its
  // mother above it.
  const auto back = roundTrip<LocalGestura>(root.get());
  auto* read = ns::as<GenericFieldOperator>(back->daughterAt(0));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->limit(), 7u);
  EXPECT_EQ(read->Cmax(), 123u);
  EXPECT_EQ(read->mesh(), 0.5);
  EXPECT_EQ(read->absIntegrationError(), 1e-6);
  EXPECT_FALSE(read->doBackwardTimeGuess());
  EXPECT_TRUE(read->doForwardTimeGuess());
  // Compared before the loop below, whose requests for performances can raise the hits on either
  // side.
  EXPECT_EQ(read->hashHits(), op->hashHits());
  EXPECT_EQ(read->hashTableSize(), op->hashTableSize());
  ASSERT_EQ(read->abortedKernel()->count(), 3u);
  for (std::uint64_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(read->abortedKernel()->objectAt(i)->isEqual(op->abortedKernel()->objectAt(i)));
    auto* e = static_cast<MatrixEvent*>(read->kernel()->objectAt(i));
    EXPECT_TRUE(read->performedEventAt(e)->isEqual(
        op->performedEventAt(static_cast<MatrixEvent*>(op->kernel()->objectAt(i))).get()));
  }
}

TEST(GenericFieldOperatorArchive, ATableThreeTimesTheKernelIsPrunedToIt) {
  // Pairs of extra entries and the size after reading. With 3 events in the kernel, 3 + 7 = 10
  // exceeds three times the kernel and is cut to 3, while 3 + 6 = 9 only equals it and stays
  // whole.
  for (const auto& [extra, kept] : {std::pair{7, 3}, std::pair{6, 9}}) {
    auto op = ns::make<GenericFieldOperator>();
    const auto kernel = events(E, {{0}, {1}, {2}});
    op->resetFrameToKernel(kernel.get());  // a splitter keeps what lies in its frame
    op->setKernel(kernel.get());
    op->doPerform();  // without a mother: each event its own performance
    ASSERT_EQ(op->performanceKernel()->count(), 3u);
    for (std::uint64_t i = 0; i < 3; ++i) {
      auto* e = static_cast<MatrixEvent*>(op->kernel()->objectAt(i));
      // Entries for the kernel's own events, the ones that have to survive the pruning. The extra
      // keys start at onset 10, far from the kernel's 0 to 2, so they can be told apart.
      op->insertKeyEventAndPerformance(e, e);
    }
    for (int i = 0; i < extra; ++i)
      op->insertKeyEventAndPerformance(event(E, {10.0 + i}).get(), event(E, {20.0 + i}).get());
    ASSERT_EQ(op->hashTableSize(), 3 + extra);
    EXPECT_EQ(roundTrip<GenericFieldOperator>(op.get())->hashTableSize(), kept) << extra;
  }
}

TEST(GenericFieldOperatorArchive, OlderVersionsAndRefusals) {
  auto kernelEvent = event(E, {1});
  // Writes the operator by hand in the layout of the given version. The order of the calls is the
  // format: the splitter's part, the table from version 2 on, the aborted kernel, four doubles,
  // five integers, and the two switches from version 3 on.
  auto write = [&](int version, ns::Object* table, ns::Object* aborted) {
    auto op = ns::make<GenericFieldOperator>();
    op->setKernel(ns::Array::with({kernelEvent}, true).get());
    return archiveOfLayout(GenericFieldOperator::staticClass(),
                           {{&GenericFieldOperator::staticClass(), version}},
                           [&, op](ns::Coder& coder, const ns::Object*) {
                             op->GenericSplitter::encodeWithCoder(coder);
                             if (version >= 2) coder.encodeObject(table);
                             coder.encodeObject(aborted);
                             const double dddd[4] = {1e-5, 1e-9, 2e-15, 0.01};
                             coder.encodeValues("dddd", &dddd[0], &dddd[1], &dddd[2], &dddd[3]);
                             // The second integer is the limit, which is why 20 is expected after
                             // reading. All five differ, so a shift by one place would show.
                             const std::uint32_t n[5] = {10, 20, 1, 2, 3};
                             coder.encodeValues("IIIII", &n[0], &n[1], &n[2], &n[3], &n[4]);
                             // Written as off, so that a version 3 archive can be told from an
                             // older one, where the missing switches default to on.
                             const std::int8_t off = 0;
                             if (version >= 3) coder.encodeValues("cc", &off, &off);
                           });
  };
  auto sameSpace = ns::Dictionary::mutableDictionary();
  sameSpace->setObjectForKey(event(E, {2}).get(), kernelEvent.get());
  // The key lies in E and its performance in E H. An entry has to stay within one space, so
  // reading refuses this table.
  auto otherSpace = ns::Dictionary::mutableDictionary();
  otherSpace->setObjectForKey(event(E | H, {2, 60}).get(), kernelEvent.get());
  // The onsets 3 and 1 stand in descending order on purpose: the old plain list has to come back
  // sorted, with 1 first.
  auto unsorted = events(E, {{3, 3}, {1, 1}});
  auto ordered = ns::make<OrderedList>();
  ordered->addObject(event(E, {5}, 3).get());
  auto texts = ns::Array::with({ns::String::with("x")}, true);
  struct Case {
    const char* what;
    int version;
    ns::Object *table, *aborted;
    bool reads;
  } cases[] = {
      {"version 3", 3, sameSpace.get(), ordered.get(), true},
      {"version 2: the switches on", 2, sameSpace.get(), ordered.get(), true},
      {"version 0: a plain aborted list, sorted", 0, nullptr, unsorted.get(), true},
      {"a table into another space", 3, otherSpace.get(), ordered.get(), false},
      {"an aborted kernel that is a plain list", 3, sameSpace.get(), texts.get(), false},
      {"an aborted kernel of non-events", 0, nullptr, texts.get(), false},
      {"version 4", 4, sameSpace.get(), ordered.get(), false},
  };
  // Each refusal has to raise while reading, before an operator is handed back, so such a case
  // ends there and the value checks are for the accepted archives only.
  for (const Case& c : cases) {
    const Ref<ns::Data> data = write(c.version, c.table, c.aborted);
    if (!c.reads) {
      EXPECT_THROW(readBack(*data), ns::Exception) << c.what;
      continue;
    }
    const auto op = ns::as<GenericFieldOperator>(readBack(*data));
    ASSERT_TRUE(op) << c.what;
    EXPECT_EQ(op->doBackwardTimeGuess(), c.version < 3) << c.what;
    EXPECT_EQ(op->limit(), 20u) << c.what;
    // Before version 2 there was no table to read, so it starts empty; afterwards it holds the one
    // entry written.
    EXPECT_EQ(op->hashTableSize(), c.version >= 2 ? 1 : 0) << c.what;
    if (c.version == 0) {
      ASSERT_EQ(op->abortedKernel()->count(), 2u);
      EXPECT_EQ(static_cast<MatrixEvent*>(op->abortedKernel()->objectAt(0))->coordinate(0), 1);
    }
  }
}
