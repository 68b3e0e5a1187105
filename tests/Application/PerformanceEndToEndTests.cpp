// The example score performed from end to end, as a user does it offscreen:
// its harmonic weight made by the plug-in, a root over its notes, an
// operator directed along the onsets watching the weight and a field
// operator on it, each applied through its dialog, and the leaves
// performed. The performed onsets are held to an integration of the test's
// own; what the operators do not direct stays.
#include <gtest/gtest.h>

#include <cmath>

#include "Frameworks/Gestura/GenericFieldOperator.h"
#include "Frameworks/Gestura/OperatorApplicators.h"
#include "Frameworks/Gestura/StemmaArchive.h"
#include "Platform/AppKit/ActionFunnel.h"
#include "Platform/AppKit/Application.h"
#include "Platform/Foundation/Archiver.h"
#include "tests/Application/HarmonicExample.h"
#include "tests/Platform/AppKit/ScriptedPanels.h"
#include "tests/Platform/Foundation/PrivateDefaults.h"

namespace {

using ns::Ref;

constexpr std::uint8_t E = 1, H = 2, L = 4, D = 8;

// The onset a note takes where the flow E' = w(E, H), H' = 1 followed back
// from it first meets the onset wall E = e0 or the pitch wall H = h0: the
// onset there minus the time it took. Fixed steps of the classic
// Runge-Kutta rule, the last one cut at the wall.
double performedOnset(const MatrixEvent& note, const WeightWatcher& w, double e0, double h0) {
  const double e = note.doubleValueAtIndex(0), h = note.doubleValueAtIndex(1);
  auto field = [&](double onset, double t) {
    const double at[2] = {onset, h + t};
    return w.weightSumAt(MatrixEvent::newFromPointerWithSpace(at, E | H).get());
  };
  auto step = [&](double y, double t, double dt) {
    const double k1 = field(y, t), k2 = field(y + dt / 2 * k1, t + dt / 2);
    const double k3 = field(y + dt / 2 * k2, t + dt / 2), k4 = field(y + dt * k3, t + dt);
    return y + dt / 6 * (k1 + 2 * k2 + 2 * k3 + k4);
  };
  const double pitchWall = -(h - h0);  // H' = 1 reaches h0 then
  constexpr double dt = -0.01;
  double y = e, t = 0;
  while (t > pitchWall) {
    const double span = std::max(dt, pitchWall - t);
    const double next = step(y, t, span);
    if (next > e0) {
      y = next;
      t += span;
      continue;
    }
    // The onset wall within this step: bisect its length.
    double lo = 0, hi = span;
    for (int i = 0; i < 50; ++i) {
      const double mid = (lo + hi) / 2;
      (step(y, t, mid) > e0 ? lo : hi) = mid;
    }
    return e0 - (t + hi);
  }
  return y - t;
}

class PerformanceEndToEnd : public ::testing::Test {
 protected:
  // A root over the notes the plug-in found: onset, pitch, velocity and
  // duration, values 0.
  Ref<LocalGestura> rootOverNotes() const {
    auto root = ns::make<LocalGestura>();
    root->setKernel(example.noteEvents().get());
    root->setPerformanceDepth(-1);
    return root;
  }
  // Applies the operator class through its dialog, with these direction
  // switches ticked, and answers the daughter made.
  static LocalGestura* apply(ns::Class& cls, LocalGestura* score,
                             std::vector<std::int64_t> direction = {}) {
    ns::ScopedModalAnswer answer([&](ns::Window& window) {
      auto* dialog = ns::as<GenericOperatorApplicator>(window.delegate());
      auto* p = dynamic_cast<PerformanceOperatorApplicator*>(dialog);
      for (std::int64_t tag : direction) p->directionMatrix()->cellWithTag(tag)->setState(1);
      ns::sendAction(dialog, "ok:", nullptr);
    });
    EXPECT_EQ(PerformanceOperator::applyTo(cls, score), &cls);
    return score->daughterCount() ? score->daughterAt(score->daughterCount() - 1) : nullptr;
  }
  // The stemma performed: root, operator (with the harmonic weight when
  // weighted), field operator; before it is applied, clearFlags clears the
  // operator's flags of these spaces. Answers the field operator.
  GenericFieldOperator* perform(bool weighted, std::vector<std::int32_t> clearFlags) {
    root = rootOverNotes();
    op = ns::as<PerformanceOperator>(apply(PerformanceOperator::staticClass(), root.get(), {0}));
    EXPECT_TRUE(op);
    EXPECT_EQ(op->space(), E);
    if (weighted) op->weightWatcher()->addWeightObject(example.driver().weight());
    for (std::int32_t space : clearFlags) op->setHierarchyAtTo(space, false);
    auto* field = ns::as<GenericFieldOperator>(apply(GenericFieldOperator::staticClass(), op));
    EXPECT_TRUE(field);
    // The weight's spline bends at every note, where the integration's
    // error estimate falls short: a tighter tolerance (and the budget it
    // takes) keeps the integration error below the neighbourhood of the
    // walls, which then bounds the difference.
    if (field) field->setAbsIntegrationError(1e-8)->setCmax(1000000);
    const Ref<ns::Array> leaves = root->makePerformedLGList();
    EXPECT_EQ(leaves->count(), 1u);
    EXPECT_TRUE(field && field->isCalculated());
    return field;
  }
  static MatrixEvent* eventAt(const LocalGestura& score, std::uint64_t i) {
    return static_cast<MatrixEvent*>(score.kernel()->objectAt(i));
  }
  // Every performed event keeps the note's pitch, velocity and duration;
  // onsetOf gives the onset it must have.
  static void expectPerformed(LocalGestura& field,
                              const std::function<double(const MatrixEvent&)>& onsetOf) {
    ASSERT_GT(field.kernel()->count(), 50u);
    for (std::uint64_t i = 0; i < field.kernel()->count(); ++i) {
      MatrixEvent* note = eventAt(field, i);
      const Ref<MatrixEvent> p = field.performedEventAt(note);
      EXPECT_EQ(p->doubleValue(), 0) << i;
      EXPECT_NEAR(p->doubleValueAtIndex(0), onsetOf(*note), 2e-3) << i;
      for (std::int32_t d = 1; d < 4; ++d)
        EXPECT_NEAR(p->doubleValueAtIndex(d), note->doubleValueAtIndex(d), 2e-3) << i << " " << d;
    }
  }

  PrivateDefaults defaults;
  ScriptedPanels panels;
  ns::ScopedPanelService scope{panels};
  HarmonicExample example{std::string(TQ_SOURCE_DIR) + "/examples/minuet-in-g.mid"};
  Ref<LocalGestura> root;
  PerformanceOperator* op = nullptr;
};

}  // namespace

TEST_F(PerformanceEndToEnd, WithTheDefaultHierarchyTheOnsetsStay) {
  ASSERT_EQ(example.failure(), "");
  // Onsets are integrated in E alone, where the watcher passes over a
  // weight of E and H.
  GenericFieldOperator* field = perform(true, {});
  ASSERT_TRUE(field);
  expectPerformed(*field, [](const MatrixEvent& n) { return n.doubleValueAtIndex(0); });
  EXPECT_EQ(field->abortedKernel()->count(), 0u);
  EXPECT_TRUE(panels.alerts.empty());
}

TEST_F(PerformanceEndToEnd, OnsetsFlowBackAlongTheWeightToTheWallsOfOnsetAndPitch) {
  ASSERT_EQ(example.failure(), "");
  // Without the flags of E and H, the walls of E H enter the default set.
  GenericFieldOperator* field = perform(true, {E, H});
  ASSERT_TRUE(field);
  const double e0 = op->frameOriginAt(0), h0 = op->frameOriginAt(1);
  const WeightWatcher& w = *op->weightWatcher();
  expectPerformed(*field, [&](const MatrixEvent& n) { return performedOnset(n, w, e0, h0); });
  EXPECT_EQ(field->abortedKernel()->count(), 0u);
  // The weight moved onsets.
  double moved = 0;
  for (std::uint64_t i = 0; i < field->kernel()->count(); ++i)
    moved = std::max(moved,
                     std::fabs(field->performedEventAt(eventAt(*field, i))->doubleValueAtIndex(0) -
                               eventAt(*field, i)->doubleValueAtIndex(0)));
  EXPECT_GT(moved, 0.1);

  // Archived and read back, the stemma performs the same.
  const Ref<LocalGestura> back = readStemma(*ns::Archiver::archivedDataWithRootObject(root.get()));
  auto* read = ns::as<GenericFieldOperator>(back->daughterAt(0)->daughterAt(0));
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->isCalculated());
  ASSERT_EQ(read->kernel()->count(), field->kernel()->count());
  for (std::uint64_t i = 0; i < field->kernel()->count(); ++i)
    EXPECT_TRUE(read->performedEventAt(eventAt(*read, i))
                    ->isEqual(field->performedEventAt(eventAt(*field, i)).get()))
        << i;
}

TEST_F(PerformanceEndToEnd, WithoutTheWeightEachPerformedEventIsItsNote) {
  ASSERT_EQ(example.failure(), "");
  GenericFieldOperator* field = perform(false, {E, H});
  ASSERT_TRUE(field);
  expectPerformed(*field, [](const MatrixEvent& n) { return n.doubleValueAtIndex(0); });
}
