// A driver's searches in real documents: the root each source names, the
// cascade into the last result, the found and last-found lists, results
// that never take in the driver's own data, and chains of drivers as roots.
#include <gtest/gtest.h>

#include "Frameworks/Predicates/CompoundForm.h"
#include "Platform/AppKit/DocumentController.h"
#include "tests/Frameworks/Ombrette/DataDriverFixture.h"
#include "tests/Frameworks/Predicates/PredicateTrees.h"

using ns::Ref;

namespace {

// A score of two parts; part 1 holds two notes, part 2 one.
Ref<CompoundPredicate> score() {
  auto part1 = listPredicate("Part 1", {note(0, 60).get(), note(1, 62).get()});
  auto part2 = listPredicate("Part 2", {note(0, 48).get()});
  return listPredicate("Score", {part1.get(), part2.get()});
}

// States the request in the panel as the user would.
void ask(FindPredicatesWindowController& panel, const char* text, int what, int how, int source = 0,
         bool cascade = false) {
  panel.importView();
  const auto& o = panel.outlets();
  panel.setFindString(text);
  o.findWhatPopUpButton->selectItemAtIndex(static_cast<std::uint64_t>(what / 2));
  o.findHowPopUpButton->selectItemAtIndex(static_cast<std::uint64_t>(how));
  panel.setFindSource(source);
  panel.setCascadeSearch(cascade);
}

struct Searching : DriverOnDocuments {
  Ref<PrediBaseDocument> a = document("A");
  Ref<CompoundPredicate> s = score();

  Searching() {
    a->setPredicateForKey(s.get(), "Scores");
    driver->setPrediBase(a.get());
    a->setSelectedObject(s.get());
  }
  void search() { driver->doSearchWithFindPredicateSpecification(&panel()); }
};

}  // namespace

TEST(OmbretteDriverSearch, FindsInTheSelectionIntoTheFoundAndLastFoundLists) {
  Searching f;
  ask(f.panel(), "Note", 0, 0);
  f.driver->setDataChanged(false);
  f.search();
  ASSERT_NE(f.driver->foundPredicates(), nullptr);
  EXPECT_EQ(f.driver->foundPredicates()->name()->str(), "Note");
  EXPECT_EQ(f.driver->foundPredicates()->count(), 3u);
  EXPECT_EQ(names(f.driver->lastFoundPredicates()), "Note");
  EXPECT_TRUE(f.driver->dataChanged());

  // "How" 1 finds the parts that hold a note.
  ask(f.panel(), "Note", 0, 1);
  f.search();
  EXPECT_EQ(names(f.driver->foundPredicates()), "Part 1 Part 2");
  EXPECT_EQ(names(f.driver->lastFoundPredicates()), "Note Note");

  // Nothing found: the found list goes, nothing is appended.
  ask(f.panel(), "Rest", 0, 0);
  f.search();
  EXPECT_EQ(f.driver->foundPredicates(), nullptr);
  EXPECT_EQ(f.driver->lastFoundPredicates()->count(), 2u);

  // The empty text searches nothing and keeps the lists.
  ask(f.panel(), "Note", 0, 0);
  f.search();
  ask(f.panel(), "", 0, 0);
  f.search();
  EXPECT_NE(f.driver->foundPredicates(), nullptr);
  EXPECT_EQ(f.driver->lastFoundPredicates()->count(), 3u);
}

TEST(OmbretteDriverSearch, NewThenASearchLeavesOneResultAndCascadesSearchTheLast) {
  Searching f;
  ask(f.panel(), "Part 1", 0, 0);
  f.search();
  ask(f.panel(), "Note", 0, 0);
  f.search();
  f.driver->initSearchWithFindPredicateSpecification(&f.panel());
  EXPECT_EQ(f.driver->lastFoundPredicates()->count(), 0u);
  EXPECT_EQ(f.driver->foundPredicates(), nullptr);

  // A cascade with nothing found before searches nothing.
  ask(f.panel(), "Note", 0, 0, 0, true);
  f.search();
  EXPECT_EQ(f.driver->foundPredicates(), nullptr);

  ask(f.panel(), "Part 1", 0, 0);
  f.search();
  EXPECT_EQ(f.driver->lastFoundPredicates()->count(), 1u);
  ask(f.panel(), "Note", 0, 0, 0, true);
  f.search();
  // Only the notes of part 1.
  EXPECT_EQ(f.driver->foundPredicates()->count(), 2u);
  EXPECT_EQ(names(f.driver->lastFoundPredicates()), "Part 1 Note");
}

TEST(OmbretteDriverSearch, SourcesNameDocumentsUpTheTreeOrByNumber) {
  Searching f;
  auto child = f.document("Child");
  f.a->subDocumentNode()->registerNewChild(child.get());
  ns::DocumentController::shared().addDocument(f.a.get());
  f.driver->setPrediBase(child.get());

  // -1: the parent's selection, or its predicate list when nothing is selected.
  ask(f.panel(), "Note", 0, 0, -1);
  f.search();
  EXPECT_EQ(f.driver->foundPredicates()->count(), 3u);
  f.a->setSelectedObject(nullptr);
  ask(f.panel(), "Part 2", 0, 0, -1);
  f.search();
  EXPECT_EQ(f.driver->foundPredicates()->count(), 1u);

  // More generations than the tree has, or no such number: no root.
  ask(f.panel(), "Note", 0, 0, -2);
  f.search();
  EXPECT_EQ(f.driver->foundPredicates(), nullptr);
  f.a->setSelectedObject(f.s.get());
  ask(f.panel(), "Note", 0, 0, f.a->subDocumentNode()->globalDocumentNr());
  f.search();
  EXPECT_EQ(f.driver->foundPredicates()->count(), 3u);
  ask(f.panel(), "Note", 0, 0, f.a->subDocumentNode()->globalDocumentNr() + 1000);
  f.search();
  EXPECT_EQ(f.driver->foundPredicates(), nullptr);
  ns::DocumentController::shared().removeDocument(f.a.get());
}

TEST(OmbretteDriverSearch, ResultsNeverTakeInTheDriversOwnData) {
  Searching f;
  ask(f.panel(), "Note", 0, 0);
  f.search();
  // The whole document: its predicate list holds the driver's data, which
  // now hold notes, and the scores.
  f.a->setSelectedObject(nullptr);
  ask(f.panel(), "Note", 0, 1);
  f.search();
  CompoundPredicate* data = f.driver->ombretteData();
  CompoundPredicate* found = f.driver->foundPredicates();
  ASSERT_NE(found, nullptr);
  EXPECT_FALSE(found->hasPredicateInLevels(data, -2));
  EXPECT_FALSE(found->hasPredicateInLevels(f.driver->lastFoundPredicates(), -2));
  EXPECT_NE(names(found).find("Part 1 Part 2"), std::string::npos) << names(found);
  EXPECT_EQ(names(found).find("DataOmbrette_1"), std::string::npos) << names(found);

  ask(f.panel(), "LastFoundPredicates", 0, 0);
  f.search();
  EXPECT_EQ(f.driver->foundPredicates(), nullptr);
}

TEST(OmbretteDriverSearch, AChainOfDriversAsRootsEndsWhereItComesBack) {
  Searching f;
  DriverOnDocuments other;
  other.driver->setOmbretteKey("DataOmbrette_2");
  other.driver->setPrediBase(f.a.get());
  ask(other.panel(), "Note", 0, 0);

  // A driver as root: a list holding that driver's own result.
  f.driver->setPrediBase(other.driver.get());
  ask(f.panel(), "Note", 0, 0);
  Ref<ns::Object> root = f.driver->rootPredicateForSearchSpecification(&f.panel());
  auto* list = ns::as<CompoundPredicate>(root.get());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->name()->str(), "- searchForPredicates: Found Predicates");
  EXPECT_EQ(names(list), "Note");

  // Round in a circle: the link back to a searching driver finds nothing.
  other.driver->setPrediBase(f.driver.get());
  Ref<CompoundPredicate> found =
      f.driver->searchForPredicatesWithFindPredicateSpecification(&f.panel());
  EXPECT_EQ(found, nullptr);
  other.driver->setPrediBase(nullptr);
  f.driver->setPrediBase(nullptr);
}
