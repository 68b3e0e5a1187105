#include <gtest/gtest.h>

#include "PredicateTrees.h"

namespace {

// A predicate whose value is the next link of a chain: what the base
// class's chain operations and base search walk through.
class Link : public GenericPredicate {
  NS_CLASS(Link)
 public:
  ns::Object* getValue() const override { return next.get(); }
  void setValue(ns::Object* value) override { next = value; }
  ns::Ref<ns::Object> next;
};

ns::Ref<Link> link(const char* name, ns::Object* next = nullptr) {
  auto l = ns::make<Link>();
  l->setName0(ns::String::with(name));
  l->next = next;
  return l;
}

}  // namespace

NS_REGISTER_CLASS(Link, GenericPredicate, 0)

TEST(ValueChain, RemoveClearsTheHolderOfTheValue) {
  auto c = link("c");
  auto b = link("b", c);
  auto a = link("a", b);
  EXPECT_EQ(a->removeValue(c).get(), c.get());
  EXPECT_EQ(b->getValue(), nullptr);
  EXPECT_EQ(a->getValue(), b.get());
  EXPECT_EQ(a->removeValue(c), nullptr);
  EXPECT_EQ(a->deleteValue(b), a.get());
  EXPECT_EQ(a->getValue(), nullptr);
}

TEST(ValueChain, ReplaceHandsTheOldValuesValueToTheNewOne) {
  auto c = link("c");
  auto b = link("b", c);
  auto a = link("a", b);
  auto x = link("x");
  EXPECT_EQ(a->replaceValueWith(b, x).get(), b.get());
  EXPECT_EQ(a->getValue(), x.get());
  EXPECT_EQ(x->getValue(), c.get());
  EXPECT_EQ(b->getValue(), nullptr);
  EXPECT_EQ(a->replaceValueWith(b, x), nullptr);
}

TEST(ValueChain, BaseSearchFollowsTheChain) {
  auto c = link("c");
  auto b = link("b", c);
  auto a = link("a", b);
  EXPECT_EQ(a->getFirstPredicateOfNameString("c"), c.get());
  EXPECT_EQ(a->getFirstPredicateOfNameStringInLevels("c", 1), nullptr);
  EXPECT_EQ(names(a->getAllPredicatesOfNameString("b")), "b");
  EXPECT_EQ(a->getFirstPredicateOfWith("isPredicateOfName:", nullptr), b.get());
  EXPECT_TRUE(a->hasPredicateAt(0));
  EXPECT_FALSE(c->hasPredicateAt(0));
}

TEST(ValueChain, ChainThatLoopsEnds) {
  auto b = link("b");
  auto a = link("a", b);
  b->next = a;
  auto outsider = link("o");
  EXPECT_EQ(a->removeValue(outsider), nullptr);
  EXPECT_EQ(a->getFirstPredicateOfNameString("missing"), nullptr);
  EXPECT_EQ(a->getAllPredicatesOfNameString("missing"), nullptr);
  b->next = nullptr;  // break the cycle the test made
}
