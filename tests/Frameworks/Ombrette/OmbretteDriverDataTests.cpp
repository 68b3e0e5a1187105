// A driver's plug-in data in real documents: the layout a first binding
// creates, writing the old document before reading the new one, the rebuild
// of data of another version, unbinding, and a document that goes first.
#include <gtest/gtest.h>

#include "Frameworks/Predicates/CompoundForm.h"
#include "Frameworks/Predicates/SimpleForm.h"
#include "Platform/Foundation/Binding.h"
#include "tests/Frameworks/Ombrette/DataDriverFixture.h"

using ns::Ref;

NS_REGISTER_CLASS_WITH(DataDriver, OmbretteDriver, 0,
                       [](ns::Class& c) { describeOmbrette<DataDriver>(c); })

namespace {

// One key serves several purposes: the document holds the data list and the model object under it,
// the list bears it as its name, and the window title begins with it.
const char* Key = "DataOmbrette_1";

CompoundPredicate* dataOf(PrediBaseDocument& d) {
  return ns::as<CompoundPredicate>(d.predicateForKey(Key));
}

// The search goes below the list's own children, which is why FindText is found from the top
// although it lies in Preferences. A null list gives null, so calls can be nested without a check
// between them.
GenericPredicate* child(const CompoundPredicate* list, const char* name) {
  return list ? list->getFirstPredicateOfNameString(name) : nullptr;
}

std::string text(const CompoundPredicate* list, const char* name) {
  GenericPredicate* p = child(list, name);
  return p ? p->stringValue()->str() : "<none>";
}

Ref<CompoundPredicate> list(const char* name) {
  auto l = ns::as<CompoundPredicate>(CompoundForm::listForm()->makePredicate());
  l->setNameString(name);
  return l;
}

// Numbers are stored as text as well: the level written as "3" is later read back with intValue as
// 3.
Ref<GenericPredicate> value(const char* name, const char* v) {
  auto p = ns::as<GenericPredicate>(SimpleForm::valueForm()->makePredicate());
  p->setNameString(name);
  p->setStringValue(ns::String::with(v).get());
  return p;
}

}  // namespace

TEST(OmbretteDriverData, FirstBindingGivesTheDocumentFreshDataAndAModelObject) {
  DriverOnDocuments f;
  auto a = f.document("A");
  f.driver->setPrediBase(a.get());

  CompoundPredicate* data = dataOf(*a);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->name()->str(), Key);
  // The order counts: names gives the names of the direct children in sequence, separated by
  // blanks.
  EXPECT_EQ(names(data), "Version Preferences Results");
  EXPECT_EQ(text(data, "Version"), "1.0");
  EXPECT_EQ(names(child(data, "Preferences")), "FindText FindLevels");
  EXPECT_EQ(text(data, "FindText"), "Note");
  EXPECT_EQ(child(data, "FindLevels")->intValue(), -2);
  EXPECT_EQ(names(child(data, "Results")), "LastFoundPredicates");
  EXPECT_EQ(child(data, "LastFoundPredicates")->count(), 0u);
  // Compared by address: the driver works on the list inside the document and not on a copy, so
  // results added later are in the document's data at once.
  EXPECT_EQ(f.driver->lastFoundPredicates(), child(data, "LastFoundPredicates"));
  EXPECT_EQ(f.driver->foundPredicates(), nullptr);
  EXPECT_EQ(f.driver->ombretteData(), data);
  EXPECT_EQ(f.panel().findString(), "Note");
  EXPECT_EQ(f.panel().findLevels(), -2);
  // Creating the data and filling the panel from them must not count as a change, or the next
  // switch would write a document that nobody edited.
  EXPECT_FALSE(f.driver->dataChanged());
  EXPECT_FALSE(f.driver->isInitializingForDocument());
  EXPECT_EQ(a->customObjectForKey(Key), f.driver->ombretteObject());
  EXPECT_EQ(f.driver->ombretteObject()->extendedOmbretteDriver(), f.driver.get());
  EXPECT_EQ(f.window->title(), "DataOmbrette_1 (A)");
}

TEST(OmbretteDriverData, SwitchingWritesTheOldDocumentBeforeReadingTheNewOne) {
  DriverOnDocuments f;
  auto a = f.document("A"), b = f.document("B");
  f.driver->setPrediBase(a.get());
  f.driver->setPrediBase(b.get());
  // Going to A, B and back gives both documents their data first, so the events recorded below
  // come from plain switching and not from a first binding.
  f.driver->setPrediBase(a.get());
  OmbretteObject* modelA = f.driver->ombretteObject();

  // Unchanged: nothing of A is written when the driver moves on.
  f.driver->events.clear();
  f.driver->setPrediBase(b.get());
  EXPECT_EQ(f.driver->events, (std::vector<std::string>{"read B"}));
  // The model object stays with its document but loses its link to the driver, which now serves B.
  // On the way back the same object is found again.
  EXPECT_EQ(modelA->extendedOmbretteDriver(), nullptr);

  f.driver->setPrediBase(a.get());
  EXPECT_EQ(f.driver->ombretteObject(), modelA);
  f.panel().setFindString("Chord");
  // The flag decides whether the old document is written: the switch above had it unset and
  // recorded no write.
  f.driver->setDataChanged(true);
  f.driver->events.clear();
  f.driver->setPrediBase(b.get());
  EXPECT_EQ(f.driver->events, (std::vector<std::string>{"write A", "read B"}));
  EXPECT_EQ(text(dataOf(*a), "FindText"), "Chord");
  // B still has its own default text. Had B been read before A was written, the panel would
  // already show "Note", and "Chord" would be lost to A.
  EXPECT_EQ(f.panel().findString(), "Note");
  EXPECT_FALSE(f.driver->dataChanged());
}

TEST(OmbretteDriverData, DataOfAnotherVersionAreRebuiltKeepingSettingsAndResults) {
  DriverOnDocuments f;
  auto a = f.document("A");
  auto old = list(Key);
  old->setValue(value("Version", "0.9").get());
  auto prefs = list("Preferences");
  prefs->setValue(value("FindText", "Melody").get());
  auto levels = value("FindLevels", "3");
  prefs->setValue(levels.get());
  old->setValue(prefs.get());
  auto results = list("Results");
  auto lastFound = list("LastFoundPredicates");
  auto melody = list("Melody");
  lastFound->setValue(melody.get());
  results->setValue(lastFound.get());
  old->setValue(results.get());
  // The old data are in place before the driver is bound, so binding meets existing data of
  // version 0.9 instead of creating fresh ones.
  a->setPredicateForKey(old.get(), Key);

  f.driver->setPrediBase(a.get());
  CompoundPredicate* data = dataOf(*a);
  // The test still holds the old list, so its address can't have been reused and a different
  // pointer does mean a new list.
  ASSERT_NE(data, old.get());
  EXPECT_EQ(text(data, "Version"), "1.0");
  EXPECT_EQ(text(data, "FindText"), "Melody");
  EXPECT_EQ(child(data, "FindLevels")->intValue(), 3);
  // The list of results is taken over as the same object, not copied. Its only entry, Melody, then
  // becomes the found list again.
  EXPECT_EQ(child(data, "LastFoundPredicates"), lastFound.get());
  EXPECT_EQ(f.driver->foundPredicates(), melody.get());
  // The plug-in read the old data before they went.
  ASSERT_FALSE(f.driver->events.empty());
  EXPECT_EQ(f.driver->events.front(), "read A");
}

TEST(OmbretteDriverData, UnbindingWritesChangesAndTakesTheModelObjectAway) {
  DriverOnDocuments f;
  auto a = f.document("A");
  f.driver->setPrediBase(a.get());
  // Held by the test, so the object can still be asked for its driver after the document has let
  // go of it.
  Ref<OmbretteObject> model = f.driver->ombretteObject();
  f.panel().setFindLevels(4);
  f.driver->setDataChanged(true);

  f.driver->setPrediBase(nullptr);
  EXPECT_EQ(child(dataOf(*a), "FindLevels")->intValue(), 4);
  EXPECT_EQ(a->customObjectForKey(Key), nullptr);
  EXPECT_EQ(model->extendedOmbretteDriver(), nullptr);
  EXPECT_EQ(f.driver->prediBase(), nullptr);
  // The driver keeps its model object.
  EXPECT_EQ(f.driver->ombretteObject(), model.get());
}

TEST(OmbretteDriverData, ADocumentThatGoesFirstLeavesTheDriverUnbound) {
  DriverOnDocuments f;
  {
    // The document is released at the end of this block while the driver is still bound to it. The
    // weight made here gives the driver some state that must be gone after the next binding.
    auto a = f.document("A");
    f.driver->setPrediBase(a.get());
    f.driver->newWeight();
  }
  EXPECT_EQ(f.driver->prediBase(), nullptr);
  f.driver->writeOmbretteData();
  f.driver->readOmbretteData();
  EXPECT_FALSE(f.driver->dataChanged());

  auto b = f.document("B");
  f.driver->setPrediBase(b.get());
  EXPECT_NE(dataOf(*b), nullptr);
  EXPECT_EQ(f.driver->weight(), nullptr);
}

TEST(OmbretteDriverData, ABaseOfAnotherKindBindsNothing) {
  DriverOnDocuments f;
  auto a = f.document("A");
  f.driver->setPrediBase(a.get());
  OmbretteObject* model = f.driver->ombretteObject();
  auto other = ns::String::with("no predicate base");
  f.driver->setPrediBase(other.get());
  // The object is accepted and returned as the base although it is neither a document nor a
  // driver; only the data and the model object stay untouched.
  EXPECT_EQ(f.driver->prediBase(), other.get());
  EXPECT_EQ(f.driver->ombretteObject(), model);
  // Reading and writing reach no document: neither hook runs, the panel and
  // the old document's data stay as they were.
  f.driver->events.clear();
  f.panel().setFindString("Chord");
  // Marked as changed so that the write has a reason to happen. The empty events then show that
  // the missing document stopped it, and not an unset flag.
  f.driver->setDataChanged(true);
  f.driver->readOmbretteData();
  f.driver->writeOmbretteData();
  EXPECT_TRUE(f.driver->events.empty());
  EXPECT_EQ(f.panel().findString(), "Chord");
  EXPECT_EQ(text(dataOf(*a), "FindText"), "Note");
}
