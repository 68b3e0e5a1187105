/*
 * Checks how OmbretteObject makes, stores and fetches its weight and its data, and what it asks of
 * its driver on the way. A fake driver supplies key, space, creator name and predicate base, and
 * counts the requests to write or read weight parameters. Weights are stored in a real
 * PrediBaseDocument under the driver's key. With the driver detached, the same calls must leave
 * both the document and the counters alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "Frameworks/Ombrette/OmbretteObject.h"
#include "Frameworks/Predicates/PrediBaseDocument.h"

namespace {

class FakeDriver : public ns::Object, public ExtendedOmbretteDriver {
 public:
  // Differs from the 0 of a weight made without a driver, so a 3 in a weight must have come from
  // here.
  std::uint8_t space = 3;
  int writes = 0;
  int reads = 0;
  std::string key = "Fake";
  // Weak, so the test's own reference keeps the document alive. Tests set it directly, since
  // setPrediBase does nothing here; until then prediBase() answers null.
  ns::Weak<ns::Object> base;

  std::string ombretteKey() const override { return key; }
  void setOmbretteKey(const std::string& k) override { key = k; }
  ns::Object* prediBase() const override { return base.get(); }
  void setPrediBase(ns::Object*) override {}
  void ombretteChanged(ns::Object*) override {}
  const char* ombretteName() const override { return "FakeOmbrette"; }
  bool dataChanged() const override { return false; }
  void setDataChanged(bool) override {}
  ns::Object* distributor() const override { return nullptr; }
  void readWeightParameters() override { ++reads; }
  void writeWeightParameters() override { ++writes; }
  std::uint8_t ombretteSpace() const override { return space; }
};

}  // namespace

TEST(OmbretteObject, FreshObjectHoldsNothingButTheSharedForms) {
  auto driver = ns::make<FakeDriver>();
  auto model = ns::make<OmbretteObject>(driver.get());
  EXPECT_EQ(model->extendedOmbretteDriver(), driver.get());
  EXPECT_EQ(model->listForm(), CompoundForm::listForm());
  EXPECT_EQ(model->valueForm(), SimpleForm::valueForm());
  EXPECT_EQ(model->ombretteData(), nullptr);
  EXPECT_EQ(model->foundPredicates(), nullptr);
  EXPECT_EQ(model->lastFoundPredicates(), nullptr);
  EXPECT_EQ(model->weight(), nullptr);
}

TEST(OmbretteObject, NewWeightTakesSpaceAndCreatorFromTheDriverThenItsSettings) {
  auto driver = ns::make<FakeDriver>();
  auto model = ns::make<OmbretteObject>(driver.get());
  model->newWeight();
  ASSERT_NE(model->weight(), nullptr);
  EXPECT_STREQ(model->weight()->nameString(), "no name");
  EXPECT_STREQ(model->weight()->ombretteName(), "FakeOmbrette");
  EXPECT_EQ(model->weight()->space(), 3);
  // The driver is asked to write its settings once for each new weight, named or not: 1 here, 2
  // after the next one.
  EXPECT_EQ(driver->writes, 1);

  model->newWeightWithName("Agogik 2");
  EXPECT_STREQ(model->weight()->nameString(), "Agogik 2");
  EXPECT_EQ(driver->writes, 2);
}

TEST(OmbretteObject, DetachedObjectMakesPlainWeightsAndKeepsWhatItHas) {
  auto driver = ns::make<FakeDriver>();
  auto model = ns::make<OmbretteObject>(driver.get());
  // Made while the driver is still attached, to show that detaching leaves existing data in place.
  model->setInitialOmbretteData();
  CompoundPredicate* data = model->ombretteData();
  model->setExtendedOmbretteDriver(nullptr);
  EXPECT_EQ(model->extendedOmbretteDriver(), nullptr);
  EXPECT_EQ(model->ombretteData(), data);

  model->newWeight();
  EXPECT_EQ(model->weight()->space(), 0);
  const char* creator = model->weight()->ombretteName();
  // Null and empty both count as no creator. Null is tested first because a std::string must not
  // be built from a null pointer.
  EXPECT_TRUE(creator == nullptr || std::string(creator).empty());
  EXPECT_EQ(driver->writes, 0);

  // An object that is no driver detaches too.
  model->setExtendedOmbretteDriver(driver.get());
  model->setExtendedOmbretteDriver(ns::String::with("no driver"));
  EXPECT_EQ(model->extendedOmbretteDriver(), nullptr);
}

TEST(OmbretteObject, InitialDataAreAListNamedWithTheKeyMadeOnce) {
  auto driver = ns::make<FakeDriver>();
  auto model = ns::make<OmbretteObject>(driver.get());
  model->setInitialOmbretteData();
  CompoundPredicate* data = model->ombretteData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->name()->str(), "Fake");
  EXPECT_EQ(data->form(), CompoundForm::listForm());
  // The key changes once the data exist: the second call must keep the same object and not make a
  // new list for "Other".
  driver->key = "Other";
  model->setInitialOmbretteData();
  EXPECT_EQ(model->ombretteData(), data);
}

TEST(OmbretteObject, WeightGoesToAndComesFromThePredicateBaseUnderTheKey) {
  auto driver = ns::make<FakeDriver>();
  auto document = ns::make<PrediBaseDocument>();
  driver->base = document.get();
  auto model = ns::make<OmbretteObject>(driver.get());

  // Nothing is stored under "Fake" yet, so the weight stays null and the driver is not asked to
  // read.
  model->getWeightFromPrediBase();
  EXPECT_EQ(model->weight(), nullptr);
  EXPECT_EQ(driver->reads, 0);

  model->newWeightWithName("Stored");
  Weight* stored = model->weight();
  model->setWeightToPrediBase();
  // Equal pointers: the document holds the weight object itself, not a copy.
  EXPECT_EQ(document->weightForKey("Fake"), stored);

  model->setWeight(nullptr);
  model->getWeightFromPrediBase();
  EXPECT_EQ(model->weight(), stored);
  // Only the fetch that found a weight made the driver read; the empty one before it did not
  // count.
  EXPECT_EQ(driver->reads, 1);

  // Without a weight the stored one goes.
  model->setWeight(nullptr);
  model->setWeightToPrediBase();
  EXPECT_EQ(document->weightForKey("Fake"), nullptr);
}

TEST(OmbretteObject, DetachedObjectNeitherStoresNorTakesAWeight) {
  auto driver = ns::make<FakeDriver>();
  auto document = ns::make<PrediBaseDocument>();
  driver->base = document.get();
  auto model = ns::make<OmbretteObject>(driver.get());
  model->newWeight();
  model->setWeightToPrediBase();
  Weight* stored = model->weight();

  model->setExtendedOmbretteDriver(nullptr);
  // The two directions differ when detached: storing leaves the document's weight untouched, while
  // fetching drops the object's own, so "Detached" is gone afterwards.
  model->newWeightWithName("Detached");
  model->setWeightToPrediBase();
  EXPECT_EQ(document->weightForKey("Fake"), stored);
  model->getWeightFromPrediBase();
  EXPECT_EQ(model->weight(), nullptr);
  EXPECT_EQ(driver->reads, 0);
}
