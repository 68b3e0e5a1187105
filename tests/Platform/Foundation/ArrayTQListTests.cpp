#include <gtest/gtest.h>

#include "Platform/Foundation/Foundation.h"

using namespace ns;

namespace {

Ref<Array> numbers(std::initializer_list<int> values) {
  auto a = Array::mutableArray();
  for (int v : values) a->addObject(Number::withInt(v).get());
  return a;
}

std::vector<int> values(const Array& a) {
  std::vector<int> out;
  for (const auto& o : a) out.push_back(as<Number>(o.get())->intValue());
  return out;
}

Ref<Object> num(int v) { return Number::withInt(v); }

}  // namespace

TEST(ArrayTQList, ReadingAnswersNilAndNotFoundAtTheEdges) {
  auto a = numbers({1, 2, 3});
  EXPECT_EQ(a->objectAt(3), nullptr);
  EXPECT_EQ(a->objectAt(~0ull), nullptr);
  EXPECT_EQ(Array::mutableArray()->objectAt(0), nullptr);
  EXPECT_EQ(a->indexOf(num(2)), 1u);
  EXPECT_EQ(a->indexOf(num(9)), 0x7FFFFFFFFFFFFFFFull);
  EXPECT_EQ(a->indexOf(nullptr), NotFound);
  EXPECT_EQ(a->capacity(), 3u);
}

TEST(ArrayTQList, AddingAndInsertingRefuseNil) {
  auto a = numbers({1, 3});
  EXPECT_EQ(a->nx_addObject(nullptr), nullptr);
  EXPECT_EQ(a->insertObjectAt(nullptr, 0), nullptr);
  EXPECT_EQ(a->insertObjectAt(num(2), 1), a.get());
  EXPECT_EQ(a->insertObjectAt(num(4), 3), a.get());  // the count appends
  EXPECT_EQ(values(*a), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_THROW(a->insertObjectAt(num(9), 5), Exception);  // above the count
  EXPECT_THROW(a->addObjectIfAbsent(nullptr), Exception);
  a->addObjectIfAbsent(num(2));
  a->addObjectIfAbsent(num(5));
  EXPECT_EQ(values(*a), (std::vector<int>{1, 2, 3, 4, 5}));
  a->appendList(numbers({6, 7}).get());
  EXPECT_EQ(a->count(), 7u);
}

TEST(ArrayTQList, InsertingBeyondThirtyTwoBitsIsARangeErrorNotATruncation) {
  auto a = numbers({1});
  EXPECT_THROW(a->insertObjectAt(num(2), (1ull << 32) + 0), Exception);
  EXPECT_EQ(a->count(), 1u);
}

TEST(ArrayTQList, RemovedAndReplacedElementsStayValidForTheCaller) {
  auto a = Array::mutableArray();
  a->addObject(make<String>("only").get());
  Ref<Object> removed = a->removeObjectAt(0);
  ASSERT_TRUE(removed);
  EXPECT_EQ(as<String>(removed.get())->str(), "only");
  EXPECT_EQ(removed->retainCount(), 1u);
  EXPECT_EQ(a->removeObjectAt(0), nullptr);

  auto b = numbers({1, 2});
  EXPECT_EQ(b->replaceObjectAtWith(2, num(9)), nullptr);
  EXPECT_EQ(b->replaceObjectAtWith(0, nullptr), nullptr);
  Ref<Object> old = b->replaceObjectAtWith(0, num(7));
  EXPECT_EQ(as<Number>(old.get())->intValue(), 1);
  EXPECT_EQ(values(*b), (std::vector<int>{7, 2}));
}

TEST(ArrayTQList, ReplaceTakesTheFirstEqualAndRemoveTakesAll) {
  auto a = numbers({5, 1, 5});
  Ref<Object> five = num(5);
  EXPECT_EQ(a->replaceObjectWith(five, num(8)).get(), five.get());
  EXPECT_EQ(values(*a), (std::vector<int>{8, 1, 5}));
  EXPECT_EQ(a->replaceObjectWith(num(9), num(8)), nullptr);
  EXPECT_EQ(a->replaceObjectWith(nullptr, num(8)), nullptr);

  auto b = numbers({5, 1, 5});
  EXPECT_EQ(b->nx_removeObject(five).get(), five.get());
  EXPECT_EQ(values(*b), (std::vector<int>{1}));
  EXPECT_EQ(b->nx_removeObject(five), nullptr);
}

TEST(ArrayTQList, SwapEmptyAndFree) {
  auto a = numbers({1, 2, 3});
  EXPECT_EQ(a->swapObjectAtWith(0, 3), a.get());
  EXPECT_EQ(values(*a), (std::vector<int>{1, 2, 3}));
  a->swapObjectAtWith(0, 2);
  EXPECT_EQ(values(*a), (std::vector<int>{3, 2, 1}));
  a->swapObjectAtWith(1, 1);
  EXPECT_EQ(values(*a), (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(a->empty()->count(), 0u);
  auto b = numbers({1});
  EXPECT_EQ(b->freeObjects()->count(), 0u);
  EXPECT_EQ(numbers({1, 2})->initCount(10)->count(), 0u);
}

TEST(ArrayTQList, MakeObjectsPerformSendsInIndexOrder) {
  auto a = Array::mutableArray();
  auto s1 = String::mutableWith("a");
  auto s2 = String::mutableWith("b");
  a->addObject(s1.get());
  a->addObject(s2.get());
  auto calls = Array::mutableArray();
  Class& c = String::mutableStaticClass();
  c.addOperation("recordInto:", [](Object& self, Args args) -> Ref<Object> {
    as<Array>(args[0].get())->addObject(&self);
    return nullptr;
  });
  a->makeObjectsPerformWith("recordInto:", calls.get());
  ASSERT_EQ(calls->count(), 2u);
  EXPECT_EQ(calls->objectAt(0), s1.get());
  EXPECT_EQ(calls->objectAt(1), s2.get());
}

TEST(ArrayTQList, RefAndDeRefAreRetainAndRelease) {
  auto a = Array::mutableArray();
  EXPECT_EQ(a->ref(), a.get());
  EXPECT_EQ(a->retainCount(), 2u);
  a->deRef();
  EXPECT_EQ(a->retainCount(), 1u);
}

TEST(ArrayTQList, OperationsAnswerDynamicSends) {
  auto a = numbers({1});
  EXPECT_EQ(a->perform("nx_addObject:", {num(2)}).get(), a.get());
  EXPECT_EQ(as<Number>(a->perform("count").get())->intValue(), 2);
  EXPECT_EQ(as<Number>(a->perform("objectAt:", {num(1)}).get())->intValue(), 2);
  EXPECT_EQ(a->perform("objectAt:", {num(5)}), nullptr);
  EXPECT_TRUE(a->respondsTo("freeObjects"));
  EXPECT_FALSE(Array::with({num(1)})->respondsTo("freeObjects"));  // immutable arrays don't
}
