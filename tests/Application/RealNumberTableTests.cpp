#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Application/RealNumberTable.h"

TEST(RealNumberTable, EqualValuesShareOneNumberAndOthersKeepTheirOwn) {
  RealNumberTable table;
  ns::Number* half = table.numberFor(0.5);
  EXPECT_EQ(half->doubleValue(), 0.5);
  EXPECT_EQ(table.numberFor(0.5), half);
  // Told apart by their bits: each zero and each NaN has a number of its own.
  ns::Number* zero = table.numberFor(0.0);
  ns::Number* negativeZero = table.numberFor(-0.0);
  EXPECT_NE(zero, negativeZero);
  EXPECT_TRUE(std::signbit(negativeZero->doubleValue()));
  ns::Number* nan = table.numberFor(std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(std::isnan(nan->doubleValue()));
  EXPECT_EQ(table.numberFor(std::numeric_limits<double>::quiet_NaN()), nan);
  EXPECT_TRUE(table.numberFor(1.0)->isReal());
}

TEST(RealNumberTable, NumbersStayTheSameAsTheTableGrows) {
  RealNumberTable table;
  std::vector<ns::Number*> first;
  for (int i = 0; i < 10000; ++i) first.push_back(table.numberFor(i / 4.0));
  for (int i = 0; i < 10000; ++i) {
    ASSERT_EQ(table.numberFor(i / 4.0), first[i]) << i;
    EXPECT_EQ(first[i]->doubleValue(), i / 4.0);
  }
}
