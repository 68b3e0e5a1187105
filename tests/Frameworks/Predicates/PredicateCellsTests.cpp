/*
 * Builds trees of list predicates, lets go of them while single nodes are still held elsewhere,
 * and checks that exactly the unheld nodes disappear. One test watches the pool's byte count while
 * freed cells are used again; the other follows reference counts and weak references through
 * shared and repeated children.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Frameworks/Predicates/CompoundForm.h"
#include "Frameworks/Predicates/CompoundPredicate.h"
#include "Frameworks/Predicates/SimpleForm.h"
#include "Frameworks/Predicates/SimplePredicate.h"
#include "Platform/Foundation/ObjectPool.h"

namespace {

// Each note is a list named "Note i" with one child "E" whose value is i / 4.0, so note 500 has
// 125.0. The local references end with each round, which leaves the tree as the only owner.
ns::Ref<CompoundPredicate> noteList(int notes) {
  auto part = ns::as<CompoundPredicate>(CompoundForm::listForm()->makePredicate());
  for (int i = 0; i < notes; ++i) {
    auto note = ns::as<CompoundPredicate>(CompoundForm::listForm()->makePredicate());
    note->setNameString(("Note " + std::to_string(i)).c_str());
    ns::Ref<GenericPredicate> onset = SimpleForm::valueForm()->makePredicate();
    onset->setNameString("E");
    onset->setDoubleValue(i / 4.0);
    note->addValue(onset);
    part->addValue(note);
  }
  return part;
}

}  // namespace

TEST(PredicateCells, APredicateKeptOutlivesItsTreeWhileOthersReuseTheCells) {
  CompoundForm::listForm();  // the shared forms live for the run
  SimpleForm::valueForm();
  // Measured once the shared forms exist. Were they first made inside noteList, they would still
  // be in use at the end and the final comparison would fail.
  const std::size_t before = ns::ObjectPool::bytesInUse();
  ns::Ref<CompoundPredicate> tree = noteList(1000);
  ns::Ref<GenericPredicate> kept = ns::as<GenericPredicate>(tree->getValueAt(500));
  tree = nullptr;

  // New predicates take the freed cells; the kept one and its child stay whole.
  std::vector<ns::Ref<CompoundPredicate>> more;
  // Three trees need far more cells than the one just freed, so wrongly freed parts of the kept
  // note would very likely be overwritten.
  for (int i = 0; i < 3; ++i) more.push_back(noteList(1000));
  EXPECT_STREQ(kept->nameString(), "Note 500");
  EXPECT_DOUBLE_EQ(kept->doubleValueOf("E"), 125.0);
  EXPECT_STREQ(more[2]->getFirstPredicateOfNameString("Note 999")->nameString(), "Note 999");

  more.clear();
  kept = nullptr;
  EXPECT_EQ(ns::ObjectPool::bytesInUse(), before);
}

TEST(PredicateCells, FreeingATreeDropsEachShareOnceAndKeepsWhatOthersHold) {
  ns::Ref<CompoundPredicate> tree = noteList(3);
  auto* first = ns::as<CompoundPredicate>(tree->getValueAt(0));
  ns::Ref<GenericPredicate> keptLeaf = ns::as<GenericPredicate>(first->getValueAt(0));
  ns::Ref<ns::Object> keptValue = ns::as<GenericPredicate>(tree->getValueAt(1))->getValueAt(0);
  ns::Weak<ns::Object> goneLeaf = ns::as<GenericPredicate>(tree->getValueAt(2))->getValueAt(0);
  ns::Weak<ns::Object> goneNote = tree->getValueAt(2);
  // A note whose children were asked for as an array.
  ns::Weak<ns::Object> goneArray = ns::as<CompoundPredicate>(tree->getValueAt(1))->values();
  // A list under two parents, and a child twice in one list.
  ns::Ref<CompoundPredicate> shared = noteList(2);
  ns::Ref<CompoundPredicate> other =
      ns::as<CompoundPredicate>(CompoundForm::listForm()->makePredicate());
  tree->addValue(shared);
  other->addValue(shared);
  // Puts the leaf into the same list a second time, so three shares exist: two from the list and
  // one held by keptLeaf.
  first->addValue(keptLeaf);
  shared = nullptr;

  tree = nullptr;
  EXPECT_FALSE(goneLeaf);
  EXPECT_FALSE(goneNote);
  EXPECT_FALSE(goneArray);
  // Freeing the list must give back both of its shares, one for each place, which takes the count
  // from 3 to 1.
  EXPECT_EQ(keptLeaf->retainCount(), 1u);
  EXPECT_DOUBLE_EQ(keptLeaf->doubleValue(), 0.0);
  EXPECT_EQ(keptValue->retainCount(), 1u);
  auto* survivor = ns::as<CompoundPredicate>(other->getValueAt(0));
  ASSERT_NE(survivor, nullptr);
  // The list was held by tree and by other; only the share of other is left, and its notes must
  // still be intact.
  EXPECT_EQ(survivor->retainCount(), 1u);
  EXPECT_STREQ(survivor->getFirstPredicateOfNameString("Note 1")->nameString(), "Note 1");
}
