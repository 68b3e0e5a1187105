#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <thread>
#include <tuple>
#include <vector>

#include "Platform/Foundation/NumberRun.h"
#include "Platform/Foundation/ObjectPool.h"

namespace {

// Heap bytes in use, the object pool's by its cells in use rather than the
// blocks it keeps: a block of numbers kept after its last number shows here.
std::size_t heapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd - ns::ObjectPool::bytesOfBlocks() + ns::ObjectPool::bytesInUse();
}

// Values of every kind a double has, more than one block holds.
std::vector<double> values() {
  std::vector<double> v = {0.0,
                           -0.0,
                           1.0 / 3,
                           -1e300,
                           5e-324,
                           std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()};
  std::mt19937_64 random(7);
  while (v.size() < 7000) v.push_back(std::bit_cast<double>(random()));
  return v;
}

// How the numbers of a run go: in the order made, the other way round, or
// shuffled and half of them on another thread at the same time.
enum class Going { InOrder, Reversed, OnTwoThreads };

// And whether the run was told how many numbers come.
class NumberRuns : public testing::TestWithParam<std::tuple<Going, bool>> {};

TEST_P(NumberRuns, MakeOrdinaryRealsThatOutliveTheRunAndGiveEveryBlockBack) {
  const std::vector<double> all = values();
  // Made first, so that the pool's blocks are there before the count.
  const ns::Ref<ns::Number> ordinary = ns::Number::withDouble(1.0 / 3);
  const std::size_t before = heapInUse();
  std::vector<ns::Ref<ns::Number>> made;
  {
    ns::NumberRun run(std::get<1>(GetParam()) ? all.size() : 0);
    for (const double v : all) made.push_back(run.real(v));
  }
  for (std::size_t i = 0; i < all.size(); ++i) {
    const ns::Number& n = *made[i];
    ASSERT_EQ(std::bit_cast<std::uint64_t>(n.doubleValue()), std::bit_cast<std::uint64_t>(all[i]));
    ASSERT_EQ(n.objCType(), 'd');
    ASSERT_EQ(n.retainCount(), 1u);
    ASSERT_TRUE(n.isMemberOfClass(ns::Number::staticClass()));
  }
  // Equal to an ordinary number, and of its class.
  EXPECT_TRUE(made[2]->isEqual(ordinary.get()));
  EXPECT_EQ(made[2]->className(), ordinary->className());

  switch (std::get<0>(GetParam())) {
    case Going::InOrder:
      made.clear();
      break;
    case Going::Reversed:
      while (!made.empty()) made.pop_back();
      break;
    case Going::OnTwoThreads: {
      std::shuffle(made.begin(), made.end(), std::mt19937(3));
      std::vector<ns::Ref<ns::Number>> other(made.begin() + made.size() / 2, made.end());
      made.resize(made.size() / 2);
      std::thread elsewhere([&] { other.clear(); });
      made.clear();
      elsewhere.join();
      break;
    }
  }
  made.shrink_to_fit();
  // A block holds 64 kB; the test's own bookkeeping far less.
  EXPECT_LT(static_cast<long>(heapInUse()) - static_cast<long>(before), 16 * 1024)
      << "a block of numbers was kept";
}

INSTANTIATE_TEST_SUITE_P(, NumberRuns,
                         testing::Combine(testing::Values(Going::InOrder, Going::Reversed,
                                                          Going::OnTwoThreads),
                                          testing::Bool()));

}  // namespace
