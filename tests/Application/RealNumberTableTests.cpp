#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "Application/RealNumberTable.h"

namespace {

// Checks that each number is of its value's bits and that a value keeps the
// number it got first.
class FirstNumbers {
 public:
  void operator()(double value, ns::Number* got) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    ASSERT_EQ(std::bit_cast<std::uint64_t>(got->doubleValue()), bits);
    const auto [seen, isNew] = first_.try_emplace(bits, got);
    if (!isNew) {
      EXPECT_EQ(got, seen->second) << value;
    }
  }

 private:
  std::unordered_map<std::uint64_t, ns::Number*> first_;
};

}  // namespace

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
  // Found by the value alone, the same numbers.
  EXPECT_EQ(table.numberOf(0.5), half);
  EXPECT_EQ(table.numberOf(-0.0), negativeZero);
  EXPECT_EQ(table.numberOf(0.0), zero);
  EXPECT_EQ(table.numberOf(std::numeric_limits<double>::quiet_NaN()), nan);
  ns::Number* two = table.numberOf(2.0);
  EXPECT_EQ(two->doubleValue(), 2.0);
  EXPECT_EQ(table.numberFor(2.0, at), two);
}

TEST(RealNumberTable, NumbersStayTheSameAsTheTableGrows) {
  RealNumberTable table;
  RealNumberTable::Cursor at;
  std::vector<ns::Number*> first;
  // Made by either lookup, found by both.
  for (int i = 0; i < 10000; ++i)
    first.push_back(i % 3 == 0 ? table.numberOf(i / 4.0) : table.numberFor(i / 4.0, at));
  for (int i = 0; i < 10000; ++i) {
    ASSERT_EQ(table.numberFor(i / 4.0, at), first[i]) << i;
    ASSERT_EQ(table.numberOf(i / 4.0), first[i]) << i;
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
    FirstNumbers check;
    for (double value : c.made) check(value, table.numberFor(value, at));
    for (double value : c.asked) {
      check(value, table.numberFor(value, at));
      check(value, table.numberFor(value, other));
      check(value, table.numberFor(value, foreign));
      check(7.0, table.numberFor(7.0, other));
    }
  }
}

// Merged values get the number numberFor gives each, before and after the
// merge and across merges, in whatever order they come.
TEST(RealNumberTable, MergedValuesShareTheNumbersOfTheirValues) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const auto real = [](std::uint64_t bits) { return std::bit_cast<double>(bits); };
  // Values whose halves of bits differ alike (x, x ^ p): one print in the
  // index for all, so that only their bits tell them apart.
  std::vector<double> alike;
  for (std::uint64_t x = 0x3FF00000; x < 0x3FF00000 + 1000; ++x)
    alike.push_back(real(x << 32 | (x ^ 0x5A5A5A5A)));
  alike.insert(alike.end(), alike.rbegin(), alike.rend());
  // Many values, each several times, spread out of order: probes that run
  // on past entries of other values.
  std::vector<double> many;
  for (int i = 0; i < 6000; ++i) many.push_back((i * 7919 % 3001) * 0.125);
  // The onsets of a large score: ascending runs over one range that share
  // some values, enough for the index to part them by value, each value
  // twice in a row (chords), with values that are not finite among them.
  std::vector<double> parts;
  for (int run = 0; run < 5; ++run)
    for (int i = 0; i < 110000; ++i) parts.push_back((i / 2 * 5 + run % 3) * 0.25);
  parts.insert(parts.begin() + 7000, {nan, inf, -inf, -0.0, 0.0});
  // As many, but one value far from all the others: most parts empty.
  std::vector<double> farOff;
  for (std::int64_t i = 0; i < 550000; ++i)
    farOff.push_back(static_cast<double>(i * 7919 % 3001) * 0.125);
  farOff.push_back(1e300);
  // Ascending runs with one value far off: all the others in the first part
  // and the parts between empty.
  std::vector<double> farOffRuns;
  for (int run = 0; run < 3; ++run)
    for (int i = 0; i < 200000; ++i) farOffRuns.push_back((i / 64 + run) * 0.125);
  farOffRuns.push_back(1e300);
  // Every one of them asked for again: an entry lost from a part shows.
  std::vector<double> farOffRunsAsked = farOffRuns;
  farOffRunsAsked.push_back(-inf);
  struct Case {
    const char* name;
    std::vector<double> before;  // asked for one by one first
    std::vector<double> merged;
    std::vector<double> after;  // then asked for one by one
  };
  const std::vector<Case> cases = {
      {"parts that share values", {}, {0, 0.5, 1, 2, 0.5, 1, 1, 3, 0, 3}, {3, 0.25}},
      {"values out of order", {}, {2, 1, 0, 1, 0.5, 0.5, -1}, {1, -1}},
      {"zeros and NaNs", {}, {-0.0, 0.0, nan, -nan, 0.0, -nan}, {nan, -0.0}},
      {"values alike to the index", {}, alike, {alike[7]}},
      {"nothing merged", {1}, {}, {1, 2}},
      {"many values", {}, many, {0.125, 375}},
      {"values in parts", {}, parts, {0.5, 1.375, -1, 1e9, inf, nan, -0.0, 68749.25}},
      {"one value far off", {}, farOff, {1e300, 1e299, 0.125, -inf}},
      {"runs with one value far off", {}, farOffRuns, farOffRunsAsked},
      {"values made before", {1, 2.5, 7}, {0, 1, 2.5, 2.5, 3}, {7, 0, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RealNumberTable table;
    RealNumberTable::Cursor at;
    FirstNumbers check;
    for (double value : c.before) check(value, table.numberFor(value, at));
    const std::vector<std::uint32_t> slots = table.merge(c.merged);
    ASSERT_EQ(slots.size(), c.merged.size());
    // Asked for from the last value to the first, so that a number is made
    // for a value other than the one it was merged first with.
    for (std::size_t i = c.merged.size(); i-- > 0;)
      check(c.merged[i], table.takeAtSlot(slots[i]).get());
    for (double value : c.after) {
      check(value, table.numberFor(value, at));
      check(value, table.numberOf(value));
    }
    // A second merge keeps the numbers the first one made.
    const std::vector<std::uint32_t> again = table.merge(c.merged);
    for (std::size_t i = 0; i < c.merged.size(); ++i)
      check(c.merged[i], table.takeAtSlot(again[i]).get());
  }
}

// A slot's number holds a reference for each value merged into it: taken
// fewer times, the rest are given back when the table ends or merges again;
// taken more often, each further one is a new reference. Either way every
// reference handed out stays counted.
TEST(RealNumberTable, ReferencesOfSlotsStayCounted) {
  const std::vector<double> values = {0.5, 1, 1, 2};
  for (const bool mergeAgain : {false, true}) {
    for (std::size_t taken = 0; taken <= 4; ++taken) {
      SCOPED_TRACE(std::to_string(taken) + (mergeAgain ? " taken, merged again" : " taken"));
      std::vector<ns::Ref<ns::Number>> held;
      {
        RealNumberTable table;
        const std::vector<std::uint32_t> slots = table.merge(values);
        // Made for a duration before any onset takes it: still counted.
        RealNumberTable::Cursor at;
        held.emplace_back(table.numberFor(1.0, at));
        for (std::size_t i = 0; i < taken; ++i) held.push_back(table.takeAtSlot(slots[1]));
        if (mergeAgain) {
          table.merge(values);
          // Those held, the table's two and one for each of the new merge's
          // two values of 1: the first merge's are given back.
          EXPECT_EQ(held.front()->retainCount(), taken + 5);
        }
      }
      for (const auto& number : held) EXPECT_EQ(number->retainCount(), taken + 1);
      EXPECT_EQ(held.front()->doubleValue(), 1.0);
    }
  }
}
