// The counted set: counts by value across number types, first-arrival order,
// and removal that lowers a count before dropping the member.
#include <gtest/gtest.h>

#include "Platform/Foundation/CountedSet.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Number.h"
#include "Platform/Foundation/String.h"

TEST(CountedSet, CountsEqualMembersTogether) {
  auto set = ns::make<ns::CountedSet>();
  set->addObject(ns::Number::withDouble(2.0).get());
  set->addObject(ns::String::with("a").get());
  set->addObject(ns::Number::withInt(2).get());
  set->addObject(ns::Number::withDouble(0.5).get());
  EXPECT_EQ(set->count(), 3u);
  EXPECT_EQ(set->countForObject(ns::Number::withLongLong(2).get()), 2u);
  EXPECT_EQ(set->countForObject(ns::String::with("b").get()), 0u);
  EXPECT_EQ(set->description(), "(2 [2], a [1], 0.5 [1])");

  set->removeObject(ns::Number::withInt(2).get());
  EXPECT_EQ(set->countForObject(ns::Number::withInt(2).get()), 1u);
  set->removeObject(ns::Number::withInt(2).get());
  EXPECT_FALSE(set->containsObject(ns::Number::withInt(2).get()));
  EXPECT_EQ(set->description(), "(a [1], 0.5 [1])");
  set->addObject(ns::Number::withInt(2).get());
  EXPECT_EQ(set->description(), "(a [1], 0.5 [1], 2 [1])");
  EXPECT_THROW(set->addObject(nullptr), ns::Exception);
}
