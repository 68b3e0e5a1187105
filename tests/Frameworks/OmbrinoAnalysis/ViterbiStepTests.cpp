/*
 * Compares bestPredecessors with a plain scan on small pseudo-random rows, for multiplying and for
 * adding. Both get the same previous row and matrix, and must agree in the chosen predecessor and
 * in the value, including NaN and the sign of zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "Frameworks/OmbrinoAnalysis/ViterbiStep.h"

namespace {

using viterbi_step::Combination;

// The left-to-right scan with a strict comparison the step must equal.
void scan(Combination c, const std::vector<double>& prev, const std::vector<double>& a,
          std::size_t n, std::vector<double>& best, std::vector<std::int32_t>& from) {
  for (std::size_t j = 0; j < n; ++j) {
    auto at = [&](std::size_t k) {
      return c == Combination::multiply ? prev[k] * a[k * n + j] : prev[k] + a[k * n + j];
    };
    // Starting from predecessor 0 fixes how NaN behaves: a NaN here stays, since no comparison
    // with it is true, while a later NaN is passed over. Equal values keep the lower index.
    double m = at(0);
    std::int32_t h = 0;
    for (std::size_t k = 1; k < n; ++k)
      if (at(k) > m) m = at(k), h = static_cast<std::int32_t>(k);
    best[j] = m;
    from[j] = h;
  }
}

}  // namespace

// Values from a small set make ties, NaN and infinities common, from the first
// predecessor on, in the wide groups of states and in the states left over.
TEST(ViterbiStep, EqualsTheStrictScanWithTiesNaNAndInfinities) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double pool[] = {0.0, -0.0, 1.0, 2.0, 0.5, nan, -inf, inf, -1.0};
  std::uint32_t x = 7;
  auto pick = [&] {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    return pool[x % 9];
  };
  for (Combination c : {Combination::multiply, Combination::add})
    for (std::size_t n : {1u, 3u, 4u, 7u, 8u, 9u, 12u, 15u, 16u, 17u, 24u, 30u, 72u})
      for (int round = 0; round < 40; ++round) {
        std::vector<double> prev(n), a(n * n);
        for (double& v : prev) v = pick();
        // Every fourth round has equal transitions, so all targets see the same candidates and
        // ties come from prev alone.
        for (double& v : a) v = round % 4 == 0 ? 1.0 : pick();
        std::vector<double> best(n), want(n);
        // No predecessor has index -5, so an entry the step leaves unwritten shows up.
        std::vector<std::int32_t> from(n, -5), wantFrom(n);
        viterbi_step::bestPredecessors(c, prev.data(), a.data(), n, best.data(), from.data());
        scan(c, prev, a, n, want, wantFrom);
        for (std::size_t j = 0; j < n; ++j) {
          ASSERT_EQ(from[j], wantFrom[j]) << "n=" << n << " round=" << round << " j=" << j;
          if (std::isnan(want[j])) {
            EXPECT_TRUE(std::isnan(best[j]));
          } else {
            EXPECT_EQ(best[j], want[j]);
            // 0.0 and -0.0 compare equal, so the sign is checked apart.
            EXPECT_EQ(std::signbit(best[j]), std::signbit(want[j]));
          }
        }
      }
}
