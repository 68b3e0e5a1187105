#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "Platform/Foundation/Binding.h"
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
  // Noting begins at the second note, which the test holds too.
  const ns::Ref<CompoundPredicate> elsewhere = note(2, 64);
  const auto heldElsewhereSecond = [&elsewhere] {
    auto part = listPredicate("Part", {note(0, 60).get(), elsewhere.get()});
    return listPredicate("Score", {part.get(), part.get()});
  };
  const struct {
    const char* tree;
    ns::Ref<CompoundPredicate> root;
    std::int32_t levels;
    std::size_t notes;
  } cases[] = {{"a part held twice", twice(), -2, 2},
               {"a list searched again deeper", deeperLater(), 4, 1},
               {"a note twice in its part", sameTwiceInOne(), -2, 1},
               {"a part held twice, its second note held elsewhere", heldElsewhereSecond(), -2, 2}};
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

namespace {

// The name test under a selector of its own, so that searches send it
// dynamically and read each list twice: the reading the one-pass walk of the
// own tests must agree with, order included.
bool isPredicateOfNameWhenSent(GenericPredicate& p, const ns::Object* name) {
  return p.isPredicateOfName(name);
}
[[maybe_unused]] const bool sentByName = [] {
  NS_OPERATION(GenericPredicate::staticClass(),
               "isPredicateOfNameWhenSent:", &isPredicateOfNameWhenSent);
  return true;
}();

std::vector<const ns::Object*> answer(const GenericPredicate& root, const char* test,
                                      const char* name, std::int32_t levels) {
  std::vector<const ns::Object*> out;
  if (ns::Ref<ns::Array> found =
          root.getAllPredicatesOfWithInLevels(test, ns::String::with(name), levels))
    for (const auto& o : *found) out.push_back(o.get());
  return out;
}

// Random trees that share lists and notes: each list takes fresh notes,
// values or lists, or one made before (once or twice), so that predicates
// are met again, deeper or shallower, and some are held by more than their
// lists.
ns::Ref<CompoundPredicate> sharingTree(std::mt19937& random,
                                       std::vector<ns::Ref<CompoundPredicate>>& made, int depth) {
  static constexpr const char* kNames[] = {"Note", "Part", "E"};
  auto list = listPredicate(kNames[random() % 3]);
  const int children = static_cast<int>(random() % 5);
  for (int i = 0; i < children; ++i) {
    const unsigned kind = random() % 6;
    if (kind == 0 && !made.empty()) {
      list->addValue(made[random() % made.size()].get());
    } else if (kind == 1 && depth > 0) {
      auto child = sharingTree(random, made, depth - 1);
      list->addValue(child.get());
      if (random() % 2) list->addValue(child.get());
    } else if (kind == 2) {
      list->addValue(valuePredicate(kNames[random() % 3], i).get());
    } else {
      list->addValue(note(i, 60).get());
    }
  }
  if (random() % 3 == 0) made.push_back(list);
  return list;
}

}  // namespace

TEST(Search, OwnTestsFindWhatTheSentTestFindsInItsOrder) {
  std::mt19937 random(37);
  for (int tree = 0; tree < 200; ++tree) {
    std::vector<ns::Ref<CompoundPredicate>> made;
    const ns::Ref<CompoundPredicate> root = sharingTree(random, made, 4);
    if (tree % 2) made.clear();  // half the shared lists held by the tree alone
    for (const char* name : {"Note", "Part", "E"})
      for (std::int32_t levels : {-2, 1, 2, 3, 5}) {
        SCOPED_TRACE(testing::Message() << "tree " << tree << ", " << name << ", " << levels);
        EXPECT_EQ(answer(*root, "isPredicateOfName:", name, levels),
                  answer(*root, "isPredicateOfNameWhenSent:", name, levels));
      }
  }
}

TEST(Search, OwnTestsAgreeWithTheSentTestOnTreesThatHoldThemselves) {
  auto loop = listPredicate("Note", {note(0, 60).get()});
  auto middle = listPredicate("Part", {loop.get(), note(1, 62).get()});
  loop->addValue(loop);
  loop->addValue(middle);
  for (std::int32_t levels : {-2, 1, 2, 4, 9})
    for (const char* name : {"Note", "Part", "E"}) {
      SCOPED_TRACE(testing::Message() << name << ", " << levels);
      EXPECT_EQ(answer(*middle, "isPredicateOfName:", name, levels),
                answer(*middle, "isPredicateOfNameWhenSent:", name, levels));
    }
  loop->removeValue(loop);  // break the cycles the test made
  loop->removeValue(middle);
}

TEST(Search, NotesMetAgainFarApartInMemoryAreListedOnce) {
  // Found predicates held elsewhere too are noted; lying far apart, in
  // storage between them, they are noted in a table rather than by bits.
  auto first = note(0, 60);
  std::vector<ns::Ref<CompoundPredicate>> between;
  for (int i = 0; i < 20000; ++i) between.push_back(listPredicate("Filler"));
  auto last = note(1, 62);
  auto part = listPredicate("Part", {first.get(), last.get(), first.get()});
  auto s = listPredicate("Score", {part.get(), part.get()});
  EXPECT_EQ(answer(*s, "isPredicateOfName:", "Note", -2),
            (std::vector<const ns::Object*>{first.get(), last.get()}));
}
