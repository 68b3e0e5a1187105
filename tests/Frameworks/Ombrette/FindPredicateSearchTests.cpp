#include <gtest/gtest.h>

#include <climits>

#include "Frameworks/Ombrette/FindPredicateSpecification.h"
#include "tests/Frameworks/Predicates/PredicateTrees.h"

namespace {

struct Request : FindPredicateSpecification {
  std::string text;
  int what = 0;
  int how = 0;
  std::int32_t levels = -2;

  std::string findString() const override { return text; }
  int findWhat() const override { return what; }
  int findHow() const override { return how; }
  int findSource() const override { return 0; }
  std::int32_t findLevels() const override { return levels; }
  bool cascadeSearch() const override { return false; }
};

// Two parts of two notes each; the notes' values lie three levels down.
ns::Ref<CompoundPredicate> score() {
  auto part1 = listPredicate("Part 1", {note(0, 60).get(), note(1, 62).get()});
  auto part2 = listPredicate("Part 2", {note(0, 48).get()});
  return listPredicate("Score", {part1.get(), part2.get()});
}

std::string childNames(const CompoundPredicate* list) {
  std::string out;
  if (!list) return "<none>";
  for (std::uint32_t i = 0; i < list->count(); ++i) {
    if (!out.empty()) out += ' ';
    out += ns::as<GenericPredicate>(list->getValueAt(i))->name()->str();
  }
  return out;
}

}  // namespace

TEST(FindPredicateSearch, WhatPlusHowChoosesTheTest) {
  const struct {
    int what, how;
    const char* test;
  } cases[] = {
      {0, 0, "isPredicateOfName:"},       {0, 1, "hasPredicateOfName:"},
      {2, 0, "isPredicateOfType:"},       {2, 1, "hasPredicateOfType:"},
      {4, 0, "isPredicateOfFormName:"},   {4, 1, "hasPredicateOfFormName:"},
      {6, 0, "isPredicateOfForm:"},       {6, 1, "hasPredicateOfForm:"},
      {7, 1, "isPredicateOfName:"},       {-1, 0, "isPredicateOfName:"},
      {INT_MAX, 1, "isPredicateOfName:"}, {INT_MIN, 6, "isPredicateOfName:"},
  };
  for (const auto& c : cases)
    EXPECT_STREQ(findTestSelector(c.what, c.how), c.test) << c.what << " + " << c.how;
}

TEST(FindPredicateSearch, FindsBelowTheRootIntoAListNamedWithTheText) {
  auto s = score();
  Request r;
  r.text = "Note";
  auto found = findPredicatesBelow(*s, r);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->name()->str(), "Note");
  EXPECT_EQ(found->form(), CompoundForm::listForm());
  EXPECT_EQ(childNames(found.get()), "Note Note Note");
  // The found predicates themselves, not copies.
  const auto* part1 = ns::as<CompoundPredicate>(s->getValueAt(0));
  EXPECT_EQ(found->getValueAt(0), part1->getValueAt(0));

  r.text = "E";
  r.how = 1;  // predicates with an "E" at any depth below them
  EXPECT_EQ(childNames(findPredicatesBelow(*s, r).get()), "Part 1 Part 2 Note Note Note");
  r.text = "Note";
  EXPECT_EQ(childNames(findPredicatesBelow(*s, r).get()), "Part 1 Part 2");
  r.how = 0;
  r.what = 2;  // by type
  r.text = "LIST";
  EXPECT_EQ(childNames(findPredicatesBelow(*s, r).get()), "Part 1 Part 2 Note Note Note");
}

TEST(FindPredicateSearch, WhatTheRequestAdmitsIsListedOnce) {
  auto part = listPredicate("Part", {note(0, 60).get(), note(1, 62).get(), note(2, 64).get()});
  auto s = listPredicate("Score", {part.get(), part.get()});
  const GenericPredicate* refused = ns::as<GenericPredicate>(part->getValueAt(1));
  Request r;
  r.text = "Note";
  auto found = findPredicatesBelow(*s, r, {refused});
  ASSERT_TRUE(found);
  EXPECT_EQ(found->count(), 2u);
  EXPECT_EQ(found->getValueAt(0), part->getValueAt(0));
  EXPECT_EQ(found->getValueAt(1), part->getValueAt(2));
}

TEST(FindPredicateSearch, LevelsBoundTheSearch) {
  auto s = score();
  Request r;
  r.text = "Note";
  r.levels = 1;
  EXPECT_EQ(findPredicatesBelow(*s, r), nullptr);
  r.levels = 2;
  EXPECT_EQ(childNames(findPredicatesBelow(*s, r).get()), "Note Note Note");
  r.levels = 0;
  EXPECT_EQ(findPredicatesBelow(*s, r), nullptr);
}

TEST(FindPredicateSearch, EmptyTextOrNoMatchAnswersNothing) {
  auto s = score();
  Request r;
  EXPECT_EQ(findPredicatesBelow(*s, r), nullptr);
  r.text = "Rest";
  EXPECT_EQ(findPredicatesBelow(*s, r), nullptr);
  r.text = "Score";  // the root itself is never found
  EXPECT_EQ(findPredicatesBelow(*s, r), nullptr);
}

TEST(FindPredicateSearch, WhatHoldsAKeptOutPredicateIsLeftOut) {
  auto kept = listPredicate("Data", {valuePredicate("E", 0).get()});
  auto holder = listPredicate("Note", {valuePredicate("E", 1).get(), kept.get()});
  auto part1 = listPredicate("Part 1", {note(0, 60).get(), holder.get()});
  auto part2 = listPredicate("Part 2", {note(2, 48).get()});
  auto s = listPredicate("Score", {part1.get(), part2.get()});
  auto elsewhere = listPredicate("Data");
  const struct {
    const char* text;
    std::int32_t levels;
    const GenericPredicate* keptOut;
    std::size_t found;
  } cases[] = {
      {"Note", -2, kept.get(), 2},       // the walk meets it below a found note
      {"Note", 2, kept.get(), 2},        // below the levels searched: still left out
      {"Note", -2, elsewhere.get(), 3},  // in no found predicate
      {"Data", -2, kept.get(), 0},       // found itself
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << ", " << c.levels << ", " << c.found);
    Request r;
    r.text = c.text;
    r.levels = c.levels;
    ns::Ref<CompoundPredicate> found = findPredicatesBelow(*s, r, {c.keptOut});
    ASSERT_EQ(found ? found->count() : 0u, c.found);
    if (found) {
      EXPECT_EQ(found->indexOfValue(holder.get()), c.found == 3 ? 1u : ns::NotFound);
    }
  }
}
