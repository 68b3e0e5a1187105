/*
 * Checks how a WeightWatcher gathers weights, combines their values at an event and keeps settings
 * for each entry. The events, weights and archive round trips come from the helpers in
 * WeightFixtures.h. A watcher is filled by addWeightObject, and each entry is then reached by its
 * index, with setters taking the value first and the index second. LocalGestura acts as the owner
 * and counts the change notices the watcher sends. An index out of range raises no error: setters
 * do nothing and getters answer neutral values.
 */
#include <gtest/gtest.h>

#include "Frameworks/Ombrette/Weight/WeightWatcher.h"
#include "Platform/Foundation/Binding.h"
#include "WeightFixtures.h"

using ns::Ref;

// Stands in for the performance-score library's class, found by name.
class LocalGestura : public ns::Object {
  NS_CLASS(LocalGestura)
 public:
  // One step for each notice, so a test can tell how many calls really changed the watcher.
  int changes = 0;
  void weightWatcherChanged() { ++changes; }
  void encodeWithCoder(ns::Coder&) const override {}
  Ref<ns::Object> initWithCoder(ns::Coder&) override { return Ref<ns::Object>(this); }
};
// The method is registered under its name, so it can be called by that string without knowing this
// type.
NS_REGISTER_CLASS_WITH(LocalGestura, ns::Object, 0, [](ns::Class& c) {
  NS_OPERATION(c, "weightWatcherChanged", &LocalGestura::weightWatcherChanged);
})

namespace {
// A one-dimensional weight whose normalised value at 0.5 is v (a flat weight).
Ref<Weight> flatAt(double v) {
  // Both events carry the value 1, so the weight has no spread of its own and the start norm alone
  // fixes the level.
  auto w = weightOf(1, {{0, 1}, {1, 1}});
  w->setStartNorm(v);
  return w;
}
}  // namespace

TEST(WeightWatcher, OwnerIsALocalGesturaAndHearsOfChanges) {
  auto watcher = ns::make<WeightWatcher>();
  // setOwnerLG answers the watcher itself on success and null on refusal; a string is no
  // LocalGestura.
  EXPECT_FALSE(watcher->setOwnerLG(ns::String::with("no").get()));
  auto owner = ns::make<LocalGestura>();
  EXPECT_EQ(watcher->setOwnerLG(owner.get()), watcher.get());
  // While one owner is set, a second is refused, even one of the right class.
  EXPECT_FALSE(watcher->setOwnerLG(ns::make<LocalGestura>().get()));
  auto w = flatAt(0.9);
  watcher->addWeightObject(w.get());
  EXPECT_EQ(owner->changes, 1);
  watcher->setProduct(false);  // unchanged: no notice
  EXPECT_EQ(owner->changes, 1);
  watcher->setProduct(true);
  watcher->setBaryWeightAt(0.5, 0);
  watcher->setBaryWeightAt(0.5, 7);  // past the end: nothing
  // One notice each from the adding, the change to product and the bary weight at index 0. The
  // repeated setProduct(false) and the index 7 add none.
  EXPECT_EQ(owner->changes, 3);
  EXPECT_THROW(watcher->copy(), ns::Exception);
}

TEST(WeightWatcher, SumsAndProducts) {
  auto empty = ns::make<WeightWatcher>();
  const auto p = point(1, {0.5});
  // With no weights the answer is 1 in both modes, the neutral factor, not an empty sum of 0.
  EXPECT_EQ(empty->weightSumAt(p.get()), 1);
  empty->setProduct(true);
  EXPECT_EQ(empty->weightSumAt(p.get()), 1);
  EXPECT_EQ(empty->space(), 0);
  EXPECT_EQ(empty->partialOfWeightSumAt(1, p.get()), 0);

  auto watcher = ns::make<WeightWatcher>();
  watcher->addWeightObject(flatAt(0.9).get());
  watcher->setBaryWeightAt(0.5, 0);
  // 0.5 * 0.9 = 0.45: the sum is not divided by the total of the bary weights, which would give
  // 0.9 again.
  EXPECT_DOUBLE_EQ(watcher->weightSumAt(p.get()), 0.45);
  watcher->setProduct(true);
  EXPECT_DOUBLE_EQ(watcher->weightSumAt(p.get()), 0.45);

  auto two = ns::make<WeightWatcher>();
  two->addWeightObject(flatAt(0.9).get());
  two->addWeightObject(flatAt(1.1).get());
  EXPECT_DOUBLE_EQ(two->weightSumAt(p.get()), 2.0);
  two->setProduct(true);
  EXPECT_DOUBLE_EQ(two->weightSumAt(p.get()), 0.99);

  auto zero = ns::make<WeightWatcher>();
  zero->addWeightObject(flatAt(0.9).get());
  zero->addWeightObject(flatAt(0.9).get());
  // The terms cancel, 1 * 0.9 - 1 * 0.9 = 0, and a sum of zero is answered as 1.
  zero->setBaryWeightAt(1, 0);
  zero->setBaryWeightAt(-1, 1);
  EXPECT_EQ(zero->weightSumAt(p.get()), 1);
}

TEST(WeightWatcher, SpacesDecideWhichWeightsCount) {
  auto onset = weightOf(1, {{0, 1}, {1, 2}});
  auto harmonic = weightOf(3, {{0, 60, 1}, {1, 60, 2}});
  auto watcher = ns::make<WeightWatcher>();
  watcher->addWeightObject(onset.get());
  watcher->addWeightObject(harmonic.get());
  // Spaces are bit sets, one bit per dimension, and the watcher's is their union: 1 | 3 = 3.
  EXPECT_EQ(watcher->space(), 3);
  // A weight is held once; adding it again answers null.
  EXPECT_FALSE(watcher->addWeightObject(onset.get()));
  // Only the E weight counts at an event over E; at E, H and L both count.
  const double e = watcher->weightSumAt(point(1, {0.5}).get());
  EXPECT_DOUBLE_EQ(e, onset->splineAt(point(1, {0.5}).get()));
  const double ehl = watcher->weightSumAt(point(7, {0.5, 60, 100}).get());
  EXPECT_DOUBLE_EQ(
      ehl, onset->splineAt(point(1, {0.5}).get()) + harmonic->splineAt(point(3, {0.5, 60}).get()));
  // The boil-down onto dimension 0 reads just the onset of the event, so both weights are compared
  // at a point over E.
  EXPECT_DOUBLE_EQ(watcher->weightBDSumInAt(0, point(3, {0.5, 60}).get()),
                   onset->bDSplineToAt(0, point(1, {0.5}).get()) +
                       harmonic->bDSplineToAt(0, point(1, {0.5}).get()));
  // Dimension 2 is in neither space (1 and 3), so no weight contributes and the answer is 1, as
  // for an empty watcher.
  EXPECT_EQ(watcher->weightBDSumInAt(2, point(3, {0.5, 60}).get()), 1);
  auto g = watcher->gradientAt(point(1, {0.5}).get());
  ASSERT_TRUE(g);
  EXPECT_EQ(g->rows(), 1u);
}

TEST(WeightWatcher, PerWeightSettings) {
  auto w = ns::make<Weight>();
  w->setSpaceTo(1);
  auto watcher = ns::make<WeightWatcher>();
  watcher->addWeightObject(w.get());
  EXPECT_EQ(watcher->baryWeightAt(0), 1);
  EXPECT_EQ(watcher->deformationAt(0), 0);
  // The norms are read from the weight itself, not from a copy kept in the entry.
  EXPECT_EQ(watcher->lowNormAt(0), w->lowNorm());
  watcher->setLowNormAt(1.5, 0);
  // The low norm must stay below the high norm of 1.2, so 1.5 is cut to 1.2 - 1e-5. The next check
  // shows that the weight itself was changed too.
  EXPECT_DOUBLE_EQ(watcher->lowNormAt(0), 1.2 - 1e-5);
  EXPECT_DOUBLE_EQ(w->lowNorm(), 1.2 - 1e-5);
  watcher->setInversionAt(true, 0);
  EXPECT_TRUE(watcher->isInvertedAt(0));
  EXPECT_TRUE(w->isInverted());
  EXPECT_EQ(watcher->lowNormAt(7), 0);
  EXPECT_EQ(watcher->highNormAt(7), 1);
  EXPECT_EQ(watcher->rangeAt(7), 1);
  EXPECT_EQ(watcher->toleranceAt(7), 1);
  EXPECT_FALSE(watcher->isInvertedAt(-1));
  // Removal hands the weight back; on the watcher now empty, the same index gives null.
  EXPECT_EQ(watcher->removeWeightObjectAt(0).get(), w.get());
  EXPECT_FALSE(watcher->removeWeightObjectAt(0));
}

TEST(WeightWatcher, ArchiveRoundTrip) {
  auto owner = ns::make<LocalGestura>();
  auto watcher = ns::make<WeightWatcher>();
  watcher->setOwnerLG(owner.get());
  watcher->addWeightObject(weightOf(1, {{0, 1}, {1, 2}}).get());
  watcher->addWeightObject(weightOf(3, {{0, 60, 1}}).get());
  // The settings differ between the two entries, so values restored to the wrong index would show.
  watcher->setBaryWeightAt(0.25, 0);
  watcher->setDeformationAt(0.7, 1);
  watcher->setInversionAt(true, 1);
  watcher->setToleranceAt(0.125, 0);
  watcher->setProduct(true);
  Ref<WeightWatcher> r = roundTrip<WeightWatcher>(watcher.get());
  ASSERT_TRUE(r);
  ASSERT_EQ(r->count(), 2u);
  for (std::int64_t i = 0; i < 2; ++i) {
    EXPECT_EQ(r->baryWeightAt(i), watcher->baryWeightAt(i));
    EXPECT_EQ(r->deformationAt(i), watcher->deformationAt(i));
    EXPECT_EQ(r->lowNormAt(i), watcher->lowNormAt(i));
    EXPECT_EQ(r->highNormAt(i), watcher->highNormAt(i));
    EXPECT_EQ(r->isInvertedAt(i), watcher->isInvertedAt(i));
    EXPECT_EQ(r->toleranceAt(i), watcher->toleranceAt(i));
  }
  // Checked against fixed values as well, since the loop above just compares the two watchers with
  // each other.
  EXPECT_TRUE(r->isInvertedAt(1));
  EXPECT_TRUE(r->isProduct());
  // The owner was archived conditionally only: none comes back.
  EXPECT_EQ(r->ownerLG(), nullptr);
  EXPECT_TRUE(r->setOwnerLG(ns::make<LocalGestura>().get()));
}
