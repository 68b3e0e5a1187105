#include <gtest/gtest.h>

#include "Platform/Foundation/Number.h"
#include "PredicateTrees.h"

namespace {

// A score of two parts of two notes each; the notes lie two levels below.
ns::Ref<CompoundPredicate> score() {
  auto part1 = listPredicate("Part 1", {note(0, 60).get(), note(1, 62).get()});
  auto part2 = listPredicate("Part 2", {note(0, 48).get(), note(2, 50).get()});
  return listPredicate("Score", {part1.get(), part2.get()});
}

const ns::Ref<ns::String> kNote = ns::String::with("Note");

}  // namespace

TEST(Search, LevelCountsBoundTheDepth) {
  auto s = score();
  struct Case {
    std::int32_t levels;
    std::size_t found;
  };
  for (const Case& c :
       {Case{1, 0}, Case{0, 0}, Case{2, 4}, Case{3, 4}, Case{-2, 4}, Case{-1, 4}, Case{-7, 4}}) {
    SCOPED_TRACE(c.levels);
    ns::Ref<ns::Array> found = s->getAllPredicatesOfNameInLevels(kNote, c.levels);
    EXPECT_EQ(found ? found->count() : 0u, c.found);
    EXPECT_EQ(s->hasPredicateOfNameInLevels(kNote, c.levels), c.found > 0);
  }
  EXPECT_EQ(s->getAllPredicatesOfName(kNote)->count(), 4u);
  EXPECT_EQ(s->getAllPredicatesOfNameInLevels(ns::String::with("E"), 2), nullptr);
  EXPECT_EQ(s->getAllPredicatesOfNameInLevels(ns::String::with("E"), 3)->count(), 4u);
}

TEST(Search, NotesAreFoundPartByPartInListOrder) {
  auto s = score();
  ns::Ref<ns::Array> found = s->getAllPredicatesOfNameString("H");
  std::string pitches;
  for (const auto& o : *found)
    pitches += ns::as<GenericPredicate>(o.get())->stringValue()->str() + " ";
  EXPECT_EQ(pitches, "60 62 48 50 ");
}

TEST(Search, DirectChildrenComeBeforeDeeperOnes) {
  auto a = listPredicate("A", {valuePredicate("x", 1).get()});
  auto b = listPredicate("x");
  auto r = listPredicate("R", {a.get(), b.get()});
  EXPECT_EQ(r->getFirstPredicateOfNameString("x"), b.get());
  ns::Ref<ns::Array> all = r->getAllPredicatesOfNameString("x");
  ASSERT_TRUE(all);
  EXPECT_EQ(all->objectAtIndex(0), b.get());
  EXPECT_EQ(all->objectAtIndex(1), a->getValueAt(0));
}

TEST(Search, MatchingChildIsStillSearchedBelow) {
  auto inner = listPredicate("Note");
  auto outer = listPredicate("Note", {inner.get()});
  auto r = listPredicate("R", {outer.get()});
  EXPECT_EQ(names(r->getAllPredicatesOfName(kNote)), "Note Note");
}

TEST(Search, ReceiverItselfIsNeverFound) {
  auto n = note(0, 60);
  EXPECT_EQ(n->getAllPredicatesOfName(kNote), nullptr);
  EXPECT_FALSE(n->hasPredicateOfNameString("Note"));
  EXPECT_FALSE(n->hasPredicate(n.get()));
}

TEST(Search, SharedPredicateIsListedOnce) {
  auto shared = note(0, 60);
  auto s =
      listPredicate("Score", {listPredicate("Part 1", {shared.get()}).get(),
                              listPredicate("Part 2", {shared.get(), note(1, 2).get()}).get()});
  ns::Ref<ns::Array> found = s->getAllPredicatesOfName(kNote);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->count(), 2u);
  EXPECT_EQ(found->objectAtIndex(0), shared.get());
}

// Predicates that only one list holds, met again: that list is held twice,
// or searched again with more levels, or a list holds one predicate twice.
TEST(Search, PredicatesMetAgainAreListedOnce) {
  const auto twice = [] {
    auto part = listPredicate("Part", {note(0, 60).get(), note(1, 62).get()});
    return listPredicate("Score", {part.get(), part.get()});
  };
  const auto deeperLater = [] {
    auto b = listPredicate("B", {note(0, 60).get()});
    return listPredicate("R", {listPredicate("A", {b.get()}).get(), b.get()});
  };
  const auto sameTwiceInOne = [] {
    auto n = note(0, 60);
    return listPredicate("Score", {listPredicate("Part", {n.get(), n.get()}).get()});
  };
  const struct {
    const char* tree;
    ns::Ref<CompoundPredicate> root;
    std::int32_t levels;
    std::size_t notes;
  } cases[] = {{"a part held twice", twice(), -2, 2},
               {"a list searched again deeper", deeperLater(), 4, 1},
               {"a note twice in its part", sameTwiceInOne(), -2, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tree);
    ns::Ref<ns::Array> found = c.root->getAllPredicatesOfNameInLevels(kNote, c.levels);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->count(), c.notes);
  }
}

TEST(Search, TreeThatHoldsItselfEnds) {
  auto loop = listPredicate("Loop", {note(0, 60).get()});
  auto middle = listPredicate("Middle", {loop.get()});
  loop->addValue(loop);
  loop->addValue(middle);
  EXPECT_EQ(names(loop->getAllPredicatesOfNameString("Loop")), "Loop");
  EXPECT_EQ(names(loop->getAllPredicatesOfName(kNote)), "Note");
  EXPECT_EQ(loop->getFirstPredicateOfNameString("missing"), nullptr);
  EXPECT_EQ(loop->getAllPredicatesOfNameStringInLevels("Note", 9)->count(), 1u);
  loop->removeValue(loop);  // break the cycles the test made
  loop->removeValue(middle);
}

TEST(Search, CriteriaTypeFormAndFormName) {
  auto s = score();
  auto valueForm = ns::String::with("ValueForm");
  ns::Ref<ns::Array> values = s->getAllPredicatesOfFormName(valueForm);
  ASSERT_TRUE(values);
  EXPECT_EQ(values->count(), 8u);
  EXPECT_EQ(s->getAllPredicatesOfType(ns::String::with("STRING"))->count(), 8u);
  EXPECT_EQ(s->getAllPredicatesOfType(ns::String::with("LIST"))->count(), 6u);
  EXPECT_EQ(s->getAllPredicatesOfForm(CompoundForm::listForm())->count(), 6u);
  EXPECT_EQ(s->getFirstPredicateOfForm(SimpleForm::valueForm())->name()->str(), "E");
  auto h = s->getFirstPredicateOfNameString("H");
  EXPECT_TRUE(h->isPredicateOfFormName(valueForm));
  EXPECT_TRUE(h->isPredicateOfType(ns::String::with("STRING")));  // whatever its value's kind
  EXPECT_TRUE(SimpleForm::valueForm()->isPredicateOfFormName(valueForm));
  EXPECT_TRUE(SimpleForm::valueForm()->isPredicateOfForm(SimpleForm::valueForm()));
  EXPECT_FALSE(h->isPredicateOfType(nullptr));
}

TEST(Search, MissingArgumentsFindNothing) {
  auto s = score();
  EXPECT_EQ(s->getFirstPredicateOfName(nullptr), nullptr);
  EXPECT_EQ(s->getAllPredicatesOfName(nullptr), nullptr);
  EXPECT_EQ(s->getFirstPredicateOfNameString(nullptr), nullptr);
  EXPECT_EQ(s->getAllPredicatesOfNameString(nullptr), nullptr);
  EXPECT_EQ(s->getAllPredicatesOfNameString("no such name"), nullptr);
  EXPECT_FALSE(s->hasPredicateOfForm(nullptr));
}

TEST(Search, SimplePredicatesFindNothing) {
  auto e = valuePredicate("E", 1);
  EXPECT_EQ(e->getFirstPredicateOfWith("isPredicateOfName:", ns::String::with("E")), nullptr);
  EXPECT_EQ(e->getAllPredicatesOfName(ns::String::with("E")), nullptr);
  EXPECT_EQ(SimpleForm::valueForm()->getAllPredicatesOfType(ns::String::with("STRING")), nullptr);
}

TEST(Search, HasPredicateFindsTheObjectItself) {
  auto s = score();
  GenericPredicate* deep = s->getFirstPredicateOfNameString("H");
  EXPECT_TRUE(s->hasPredicate(deep));
  EXPECT_FALSE(s->hasPredicateInLevels(deep, 2));
  EXPECT_FALSE(s->hasPredicate(valuePredicate("H", 60).get()));
}

TEST(Search, ContainmentTestsFindTheHolders) {
  auto scores = listPredicate("Scores", {score().get(), score().get()});
  ns::Ref<ns::Array> holders =
      scores->getAllPredicatesOfWithInLevels("hasPredicateOfName:", kNote, -2);
  EXPECT_EQ(names(holders), "Score Score Part 1 Part 2 Part 1 Part 2");
  EXPECT_EQ(names(scores->getAllPredicatesOfWith("hasPredicateOfNameString:", kNote)),
            "Score Score Part 1 Part 2 Part 1 Part 2");
}

TEST(Search, TestsAreSentByName) {
  auto n = note(0, 60);
  EXPECT_TRUE(n->performTestSelectorWithObject("isPredicateOfName:", kNote));
  EXPECT_TRUE(n->performTestSelectorWithObject("hasPredicateOfNameString:", ns::String::with("E")));
  EXPECT_FALSE(n->performTestSelectorWithObject("noSuchTest:", kNote));
  // Any operation answering a boolean serves as a test.
  auto s = score();
  EXPECT_EQ(names(s->getAllPredicatesOfWithInLevels("hasPredicateAt:", ns::Number::withInt(1), 1)),
            "Part 1 Part 2");
  EXPECT_EQ(s->getFirstPredicateOfWith("noSuchTest:", kNote), nullptr);
}
