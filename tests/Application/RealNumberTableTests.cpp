#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "Application/RealNumberTable.h"

TEST(RealNumberTable, EqualValuesShareOneNumberAndOthersKeepTheirOwn) {
  RealNumberTable table;
  RealNumberTable::Cursor at;
  ns::Number* half = table.numberFor(0.5, at);
  EXPECT_EQ(half->doubleValue(), 0.5);
  EXPECT_EQ(table.numberFor(0.5, at), half);
  // Told apart by their bits: each zero and each NaN has a number of its own.
  ns::Number* zero = table.numberFor(0.0, at);
  ns::Number* negativeZero = table.numberFor(-0.0, at);
  EXPECT_NE(zero, negativeZero);
  EXPECT_TRUE(std::signbit(negativeZero->doubleValue()));
  ns::Number* nan = table.numberFor(std::numeric_limits<double>::quiet_NaN(), at);
  EXPECT_TRUE(std::isnan(nan->doubleValue()));
  EXPECT_EQ(table.numberFor(std::numeric_limits<double>::quiet_NaN(), at), nan);
  EXPECT_TRUE(table.numberFor(1.0, at)->isReal());
}

TEST(RealNumberTable, NumbersStayTheSameAsTheTableGrows) {
  RealNumberTable table;
  RealNumberTable::Cursor at;
  std::vector<ns::Number*> first;
  for (int i = 0; i < 10000; ++i) first.push_back(table.numberFor(i / 4.0, at));
  for (int i = 0; i < 10000; ++i) {
    ASSERT_EQ(table.numberFor(i / 4.0, at), first[i]) << i;
    EXPECT_EQ(first[i]->doubleValue(), i / 4.0);
  }
}

// However a cursor has moved (along the values in the order they were made,
// against it, staying on one, across values of another kind, or over another
// table), each value has the one number it got first, of its own bits.
TEST(RealNumberTable, ACursorFindsTheNumberEveryWayItIsWalked) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<double> made;   // asked for first, in this order
    std::vector<double> asked;  // then asked for with the same cursor
  };
  const std::vector<Case> cases = {
      {"in made order", {0, 0.5, 1, 1.5}, {0, 0.5, 1, 1.5}},
      {"against it", {0, 0.5, 1, 1.5}, {1.5, 1, 0.5, 0}},
      {"staying on one", {0.25, 3}, {3, 3, 3, 0.25, 0.25}},
      {"new values between old ones", {0, 1, 2}, {0, 0.5, 1, 1.5, 2, 2.5}},
      {"zeros and NaN side by side", {0.0, -0.0, nan}, {-0.0, 0.0, nan, -0.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RealNumberTable table;
    RealNumberTable::Cursor at;
    RealNumberTable::Cursor other;
    RealNumberTable elsewhere;
    RealNumberTable::Cursor foreign;
    for (int i = 0; i < 100; ++i) elsewhere.numberFor(i, foreign);
    std::vector<std::pair<std::uint64_t, ns::Number*>> first;
    const auto check = [&](double value, ns::Number* got) {
      const auto bits = std::bit_cast<std::uint64_t>(value);
      ASSERT_EQ(std::bit_cast<std::uint64_t>(got->doubleValue()), bits);
      const auto seen = std::find_if(first.begin(), first.end(),
                                     [&](const auto& entry) { return entry.first == bits; });
      if (seen == first.end())
        first.emplace_back(bits, got);
      else
        EXPECT_EQ(got, seen->second) << value;
    };
    for (double value : c.made) check(value, table.numberFor(value, at));
    for (double value : c.asked) {
      check(value, table.numberFor(value, at));
      check(value, table.numberFor(value, other));
      check(value, table.numberFor(value, foreign));
      check(7.0, table.numberFor(7.0, other));
    }
  }
}
