/*
 * Checks the metric analysis functions by feeding them small hand-made tables and seeded random
 * input and comparing results exactly, floating-point sums included. The slow searches in the
 * plain namespace serve as a second answer for the integer functions, the meter limits and the
 * weights. Small helpers put vectors into malloc'd blocks held by owner objects and copy results
 * back into vectors for comparison. The tests follow the data as it passes through the analysis:
 * integers and rounding, onsets to grid indices, indices to meter limits, limits to weights, and
 * weight lists merged into one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Frameworks/OmbrinoAnalysis/MetricOwners.h"
#include "Frameworks/OmbrinoAnalysis/MetricWeights.h"
#include "Platform/Foundation/Log.h"

namespace {

// The plain searches and scans, step by step (products in 64 bits), as the
// oracle of the fast functions.
namespace plain {

// Counts up from the larger argument to the product. With mixed signs the product lies below that
// start, so the larger argument comes back: -12 and 18 give -216 < 18, hence 18. With two
// negatives the count can pass through 0, which everything divides: -4 and -6 start at -4 and stop
// at 0.
int lcm(int a, int b) {
  const long long product = static_cast<long long>(a) * b;
  if (product == 0) return 0;
  const long long top = std::max(a, b);
  if (product < top) return static_cast<int>(top);
  for (long long k = top; k <= product; ++k)
    if (k % a == 0 && k % b == 0) return static_cast<int>(k);
  // Not reached: the product is itself a common multiple, so the loop returns there at the latest.
  return -1;
}

// Works on magnitudes, taken in 64 bits because the magnitude of INT_MIN does not fit an int. A
// zero argument yields the other's magnitude, and two zeros yield 0.
int lcd(int a, int b) {
  const long long x = std::llabs(a), y = std::llabs(b);
  if (x == 0 || y == 0) return static_cast<int>(std::max(x, y));
  for (long long k = std::min(x, y); k > 1; --k)
    if (x % k == 0 && y % k == 0) return static_cast<int>(k);
  return 1;
}

// Looks through the half-open range of positions from..to. The value stays 64 bits wide, so a
// candidate beyond the int range matches nothing instead of wrapping onto a real index.
bool among(const std::vector<int>& q, std::size_t from, std::size_t to, long long v) {
  for (std::size_t j = from; j < to; ++j)
    if (q[j] == v) return true;
  return false;
}

// Counts the steps of d that can be taken from q[i]: K forward among later positions, C backward
// among earlier ones. In {0, 2, 3, 4, 6, 3} at position 3 with d = 1, 5 is absent, so K = 0, while
// 3 and 2 lie before it, so C = 2. The period must not be 0, since a repeated value would then
// match forever.
std::pair<int, int> maxmeshlim(const std::vector<int>& q, std::size_t i, int d) {
  const long long v = q[i];
  int K = 0, C = 0;
  for (int k = 1; among(q, i + 1, q.size(), v + static_cast<long long>(k) * d); ++k) K = k;
  for (int c = 1; among(q, 0, i, v - static_cast<long long>(c) * d); ++c) C = c;
  return {C, K};
}

// Returns {-1, -1} unless the progression is maximal. It is dropped when a proper divisor e of d
// reaches at least as far on both sides, measured in distance (steps times period) rather than in
// steps. In {0, 2, 3, 4, 6} at the 2, period 4 reaches 6, but period 2 gets there too through 4,
// so period 4 does not count.
std::pair<int, int> maxlim(const std::vector<int>& q, std::size_t i, int d) {
  if (d < 1) return {-1, -1};
  for (int e = 1; e < d; ++e)
    if (d % e == 0) {
      const auto [Ce, Ke] = maxmeshlim(q, i, e);
      const auto [Cd, Kd] = maxmeshlim(q, i, d);
      if (Ce * e >= Cd * d && Ke * e >= Kd * d) return {-1, -1};
    }
  return maxmeshlim(q, i, d);
}

// The meter lengths L >= m of q[i], period by period; the weight is the sum
// of their powers in this order.
std::vector<int> meterLengths(const std::vector<int>& q, std::size_t i, int m) {
  std::vector<int> lengths;
  // Takes the last element less the first, not the greatest less the least, so a shuffled list can
  // have a small or negative span and then no meters. The list must not be empty.
  const long long span = static_cast<long long>(q.back()) - q.front();
  if (span < m) return lengths;
  // A meter of m steps of d needs d * m within the span, which bounds the periods. This relies on
  // m being at least 1, as does the test below: the sum -2 of a non-maximal period is then below m
  // and drops out.
  for (int d = 1; static_cast<long long>(d) * m <= span; ++d) {
    const auto [C, K] = maxlim(q, i, d);
    if (K + C >= m) lengths.push_back(K + C);
  }
  return lengths;
}

// Adds in the order given, because the tests compare doubles for equality and another order could
// change the last bits.
double weight(const std::vector<int>& lengths, double p) {
  double sum = 0;
  for (int L : lengths) sum += std::pow(L, p);
  return sum;
}

}  // namespace plain

_Fract fraction(double numerator, std::uint64_t denominator) {
  return {numerator, denominator, true};
}
// The flag marks a plain number, whose value is the numerator alone.
_Fract real(double x) { return {x, 1, false}; }

QuantListOwner quantList(const std::vector<int>& q, double origin = 0,
                         _Fract mesh = fraction(1, 1)) {
  // The extra byte keeps the request above zero for an empty list, where malloc could otherwise
  // return null. The block then passes to the owner.
  auto* indices = static_cast<int*>(std::malloc(q.size() * sizeof(int) + 1));
  std::copy(q.begin(), q.end(), indices);
  return QuantListOwner({origin, mesh, indices, q.size()});
}

std::vector<int> indicesOf(const QuantListOwner& list) {
  return {list->indices, list->indices + list->count};
}

std::vector<double> weightsOf(const ScaledWeightList& list) {
  std::vector<double> w;
  for (std::uint64_t j = 0; j < list.count; ++j) w.push_back(list.points[j].weight);
  return w;
}

// A weight array in a malloc'd block of exactly its size, as a caller makes one.
OnsetWeightArrayOwner pointsOf(const std::vector<OnsetWeightPoint>& points) {
  auto* p = static_cast<OnsetWeightPoint*>(std::malloc(points.size() * sizeof(OnsetWeightPoint)));
  std::copy(points.begin(), points.end(), p);
  return OnsetWeightArrayOwner({p, points.size()});
}

// Turns points into pairs, which can be compared and printed as whole vectors.
std::vector<std::pair<double, double>> pairsOf(const OnsetWeightArray& a) {
  std::vector<std::pair<double, double>> out;
  for (std::uint64_t j = 0; j < a.count; ++j) out.emplace_back(a.points[j].E, a.points[j].weight);
  return out;
}

// Collects the log messages sent while it is in scope. The sink's callback holds this object's
// address, so it must stay where it was built; lines is declared first so that it exists before
// the sink and outlives it.
struct Logged {
  std::vector<std::string> lines;
  ns::log::ScopedSink sink{[this](ns::log::Level, std::string_view m) { lines.emplace_back(m); }};
};

}  // namespace

TEST(MetricIntegers, LcmAndLcdAgreeWithTheSearches) {
  struct Case {
    int a, b, lcm, lcd;
  };
  // Beyond ordinary pairs the table fixes the edges: 65536 * 65537 and 46341 * 46342 are the least
  // common multiples and exceed INT_MAX, so lcm gives 0. The divisor of INT_MIN with itself or
  // with 0 is 2^31, which comes back as INT_MIN.
  for (Case c : {Case{4, 6, 12, 2},
                 {-12, 18, 18, 6},
                 {0, 5, 0, 5},
                 {5, 0, 0, 5},
                 {0, 0, 0, 0},
                 {0, -5, 0, 5},
                 {-4, 6, 6, 2},
                 {4, -6, 4, 2},
                 {-4, -6, 0, 2},
                 {-4, -4, -4, 4},
                 {7, 7, 7, 7},
                 {1, 1, 1, 1},
                 {65536, 65537, 0, 1},
                 {46341, 46342, 0, 1},
                 {INT_MAX, 1, INT_MAX, 1},
                 {INT_MIN, 2, 2, 2},
                 {INT_MIN, INT_MIN, INT_MIN, INT_MIN},
                 {INT_MIN, 0, 0, INT_MIN}})
    EXPECT_EQ(std::make_pair(lcm(c.a, c.b), lcd(c.a, c.b)), std::make_pair(c.lcm, c.lcd))
        << c.a << ", " << c.b;
  // The oracle counts one by one and narrows to int, so it is compared on small arguments of
  // either sign; the wide ones have their expected values in the table above.
  for (int a = -13; a <= 13; ++a)
    for (int b = -13; b <= 13; ++b) {
      EXPECT_EQ(lcm(a, b), plain::lcm(a, b)) << "lcm " << a << ", " << b;
      EXPECT_EQ(lcd(a, b), plain::lcd(a, b)) << "lcd " << a << ", " << b;
    }
}

TEST(MetricIntegers, FoldsReadNothingWithoutValues) {
  // A zero-length array has a valid address but no element that may be read, so the folds must
  // settle on the count first. Their results for no values are 1 for the multiple and 0 for the
  // divisor.
  const std::unique_ptr<int[]> none(new int[0]);
  EXPECT_EQ(LCM(none.get(), 0), 1);
  EXPECT_EQ(LCM(none.get(), -3), 1);
  EXPECT_EQ(LCD(none.get(), 0), 0);
  EXPECT_FALSE(ISMember(none.get(), 0, 0));
  const int values[] = {4, 6, 10};
  EXPECT_EQ(LCM(values, 3), 60);
  EXPECT_EQ(LCD(values, 3), 2);
  const int single[] = {-6};
  // A lone value comes back as it is, sign included, though lcd itself returns magnitudes. A
  // single negative onset in the quantisation test depends on this.
  EXPECT_EQ(LCD(single, 1), -6);
  const int wide[] = {65536, 3, 65537};
  EXPECT_EQ(LCM(wide, 3), 0);
  EXPECT_TRUE(ISMember(values, 3, 10));
  // The 10 sits at position 2, just outside a count of 2.
  EXPECT_FALSE(ISMember(values, 2, 10));
}

TEST(MetricIntegers, RoundingValuesAndGridIndices) {
  struct R {
    double x;
    int expected;
  };
  // Halves go upwards, not away from zero: 2.5 becomes 3 and -2.5 becomes -2. NaN becomes 0 and
  // values outside the int range stop at its ends.
  for (R r : {R{2.5, 3}, {-2.5, -2}, {2.49, 2}, {NAN, 0}, {1e12, INT_MAX}, {-1e12, INT_MIN}})
    EXPECT_EQ(taktel_round(r.x), r.expected) << r.x;

  EXPECT_EQ(eval(fraction(3, 4)), 0.75);
  EXPECT_EQ(eval(real(2.5)), 2.5);
  // The denominator plays no part without the fraction flag, so a 0 there is harmless.
  EXPECT_EQ(eval({2.5, 0, false}), 2.5);
  // A fraction over 0 counts as positive infinity whatever the sign of its numerator, 0 included.
  for (_Fract f : {fraction(0, 0), fraction(-3, 0), fraction(3, 0)})
    EXPECT_EQ(eval(f), INFINITY) << f.numerator;

  struct G {
    double origin;
    _Fract mesh, onset;
    int expected;
  };
  // The index is the rounded distance from the origin in mesh steps: 0.375 / 0.25 = 1.5 gives 2,
  // and (0.5 - 1) / 0.25 gives -2. A mesh of value 0 has no index and yields the marker
  // MetricNoGridIndex.
  for (G g : {G{0, fraction(0, 4), real(1), MetricNoGridIndex},
              {0, real(0), real(1), MetricNoGridIndex},
              {0, fraction(1, 4), real(0.5), 2},
              {0, fraction(1, 4), real(0.375), 2},
              {0, fraction(1, 4), fraction(3, 8), 2},
              {1, fraction(1, 4), real(0.5), -2},
              {0, real(0.25), real(1.1), 4},
              {0, real(0.5), fraction(-5, 4), -2},
              {0, fraction(1, 4), real(1e300), INT_MAX}})
    EXPECT_EQ(gridOnset(g.origin, g.mesh, g.onset), g.expected)
        << g.origin << " " << g.mesh.numerator << "/" << g.mesh.denominator << " "
        << g.onset.numerator;
}

TEST(MetricQuantisation, FractionAndGridPaths) {
  // The mesh passed in and the mesh expected back differ when the fraction path is taken, since
  // that path derives its own mesh from the onsets.
  struct Case {
    std::vector<_Fract> onsets;
    bool force;
    double origin;
    _Fract mesh;
    std::vector<int> indices;
    _Fract expectedMesh;
    bool logs;
  };
  const _Fract quarter = fraction(1, 4);
  // On the fraction path the onsets go over a common denominator and their numerators are divided
  // by the greatest common divisor, which becomes the mesh numerator. For 6/8, 1/4 and 3/4 that is
  // 6, 2, 6 over 8 with divisor 2, so 3, 1, 3 is sorted and stripped to {1, 3} with mesh 2/8. The
  // mesh is left unreduced.
  for (const Case& c : {
           Case{{fraction(2, 4), fraction(4, 4)}, true, 0, quarter, {1, 2}, fraction(2, 4), false},
           // eighths and a quarter: common denominator 8, divisor 1
           {{fraction(1, 8), fraction(1, 4), fraction(3, 8)},
            true,
            0,
            quarter,
            {1, 2, 3},
            fraction(1, 8),
            false},
           // numerators are truncated
           {{fraction(2.7, 4), fraction(4, 4)}, true, 0, quarter, {1, 2}, fraction(2, 4), false},
           // repeats and disorder come out clean
           {{fraction(6, 8), fraction(1, 4), fraction(3, 4)},
            true,
            0,
            quarter,
            {1, 3},
            fraction(2, 8),
            false},
           // every onset at 0: the divisor 0 counts as 1
           {{fraction(0, 4)}, true, 0, quarter, {0}, fraction(1, 4), false},
           {{fraction(0, 4), fraction(0, 2)}, true, 0, quarter, {0}, fraction(1, 4), false},
           {{fraction(NAN, 4), fraction(4, 4)}, true, 0, quarter, {0, 1}, fraction(4, 4), false},
           // one negative onset: its own numerator is the divisor
           {{fraction(-3, 4)}, true, 0, quarter, {1}, fraction(-3, 4), false},
           // not forced, an origin, a real mesh or a real onset: the grid
           {{fraction(2, 4), fraction(4, 4)}, false, 0, quarter, {2, 4}, quarter, false},
           {{fraction(2, 4), fraction(4, 4)}, true, 0.25, quarter, {1, 3}, quarter, false},
           {{fraction(2, 4), fraction(4, 4)}, true, 0, real(0.5), {1, 2}, real(0.5), false},
           {{fraction(2, 4), real(1)}, true, 0, quarter, {2, 4}, quarter, false},
           // numbers the fraction path cannot hold: the grid, logged
           {{fraction(1, 0), fraction(1, 4)}, true, 0, quarter, {1, INT_MAX}, quarter, true},
           {{fraction(1, 1ull << 31), fraction(1, 4)}, true, 0, quarter, {0, 1}, quarter, true},
           {{fraction(1, 65536), fraction(1, 65537)}, true, 0, quarter, {0}, quarter, true},
           {{fraction(1e9, 3), fraction(1, 4)}, true, 0, quarter, {1, 1333333333}, quarter, true},
           // a numerator beyond the int range is clamped to it
           {{fraction(3e9, 4), fraction(1, 4)}, true, 0, quarter, {1, INT_MAX}, quarter, false},
       }) {
    // Built before the call so that its messages are caught, and anew for each case so that none
    // carry over.
    Logged logged;
    const QuantListOwner list(
        makequantList(c.onsets.data(), c.onsets.size(), c.force, c.origin, c.mesh));
    const std::string what = std::to_string(c.onsets[0].numerator) + "/" +
                             std::to_string(c.onsets[0].denominator) + "...";
    EXPECT_EQ(indicesOf(list), c.indices) << what;
    EXPECT_EQ(list->origin, c.origin) << what;
    // Compares the parts rather than the value, because 2/4 and 1/2 are equal in value but only
    // one is the expected mesh.
    EXPECT_EQ(list->mesh.numerator, c.expectedMesh.numerator) << what;
    EXPECT_EQ(list->mesh.denominator, c.expectedMesh.denominator) << what;
    EXPECT_EQ(list->mesh.isFraction, c.expectedMesh.isFraction) << what;
    EXPECT_EQ(!logged.lines.empty(), c.logs) << what;
    // The check above does not stop the test, so the first line is read only if there is one.
    if (c.logs && !logged.lines.empty()) {
      EXPECT_NE(logged.lines[0].find("the onsets go on the grid"), std::string::npos);
    }
  }
}

TEST(MetricQuantisation, EmptyInputAndCleaning) {
  const _Fract none[1] = {};
  // With no onsets the list is empty but keeps the origin and mesh it was given.
  const QuantListOwner empty(makequantList(none, 0, true, 0.5, fraction(1, 8)));
  EXPECT_EQ(empty->count, 0u);
  EXPECT_EQ(empty->origin, 0.5);
  EXPECT_EQ(empty->mesh.denominator, 8u);
  // No onset contradicts the claim, so an empty list counts as all fractions.
  EXPECT_TRUE(ISFr(none, 0));
  const _Fract mixed[] = {fraction(1, 2), real(1)};
  EXPECT_FALSE(ISFr(mixed, 2));
  EXPECT_TRUE(ISFr(mixed, 1));

  // A long list, in reverse with every index twice: a recursion per index
  // would exhaust the stack.
  std::vector<int> q;
  for (int k = 200000; k > 0; --k) q.insert(q.end(), {k, k});
  QuantListOwner list = quantList(q);
  // The returned list is written back through the owner's reference, so the owner holds the
  // cleaned list from here on.
  list.get() = clean(list.get());
  ASSERT_EQ(list->count, 200000u);
  for (int k = 0; k < 200000; ++k) ASSERT_EQ(list->indices[k], k + 1);
}

TEST(MetricMeters, ProgressionLimits) {
  // The trailing 3 makes the list unsorted and repeats an index, so that position matters as well
  // as value.
  const std::vector<int> q = {0, 2, 3, 4, 6, 3};
  struct Case {
    int i, d;
    MeterLimits limits, maximal;
  };
  // Each row gives position and period, then the limits as {C, K} from maxmeshlim and from maxlim.
  // A period below 1 yields zeros from the first and {-1, -1} from the second; a position outside
  // the list yields zeros from both.
  for (Case c : {Case{0, 1, {0, 0}, {0, 0}},
                 {2, 1, {1, 1}, {1, 1}},
                 {3, 1, {2, 0}, {2, 0}},  // back over the 3 at index 2
                 {5, 1, {1, 0}, {1, 0}},  // forward only among later indices
                 {0, 2, {0, 3}, {0, 3}},
                 {4, 2, {3, 0}, {3, 0}},
                 {3, 2, {2, 1}, {2, 1}},
                 {1, 4, {0, 1}, {-1, -1}},  // 2, 6 lies within 0, 2, 4, 6
                 {2, 3, {1, 1}, {1, 1}},
                 {0, 0, {0, 0}, {-1, -1}},
                 {5, 0, {0, 0}, {-1, -1}},  // a repeated index: a scan would never end
                 {2, -1, {0, 0}, {-1, -1}},
                 {6, 1, {0, 0}, {0, 0}},
                 {-1, 1, {0, 0}, {0, 0}}}) {
    const MeterLimits l = maxmeshlim(q.data(), int(q.size()), c.i, c.d);
    const MeterLimits m = maxlim(q.data(), int(q.size()), c.i, c.d);
    EXPECT_EQ(std::make_pair(l.C, l.K), std::make_pair(c.limits.C, c.limits.K))
        << "maxmeshlim " << c.i << " " << c.d;
    EXPECT_EQ(std::make_pair(m.C, m.K), std::make_pair(c.maximal.C, c.maximal.K))
        << "maxlim " << c.i << " " << c.d;
    // The oracle reads q[i] unchecked, so positions outside the list stay away from it, and so do
    // periods below 1.
    if (c.i >= 0 && c.i < int(q.size()) && c.d >= 1) {
      const auto oracle = plain::maxlim(q, c.i, c.d);
      EXPECT_EQ(std::make_pair(m.C, m.K), oracle) << "plain maxlim " << c.i << " " << c.d;
    }
  }
  EXPECT_TRUE(PosExt(q.data(), 6, 2, 1));
  EXPECT_FALSE(PosExt(q.data(), 6, 3, 1));
  // A period of 0 can be extended even from a position outside the list, whereas a period of 1
  // from there cannot.
  EXPECT_TRUE(PosExt(q.data(), 6, 9, 0));
  EXPECT_FALSE(PosExt(q.data(), 6, 6, 1));
  EXPECT_TRUE(NegExt(q.data(), 5, 1));
  EXPECT_FALSE(NegExt(q.data(), 1, 1));
  EXPECT_TRUE(NegExt(q.data(), -1, 0));
  EXPECT_FALSE(NegExt(q.data(), -1, 1));
  // In 32 bits INT_MAX + 1 would wrap to INT_MIN, and INT_MIN - 1 to INT_MAX, and each would then
  // find the other element. Both answers must be false.
  const int far[] = {INT_MAX, INT_MIN};
  EXPECT_FALSE(PosExt(far, 2, 0, 1));
  EXPECT_FALSE(NegExt(far, 1, 1));
}

TEST(MetricWeights, TheWeightsOfSmallMeters) {
  struct Case {
    std::vector<int> q;
    int m;
    double p;
    std::vector<double> weights;
  };
  // For {0, 2, 3, 4, 6} with m = 2, the 0 has length 3 from period 2 and length 2 from period 3: 3
  // + 2 = 5 with power 1, and 9 + 4 = 13 with power 2. The 3 in the middle has length 2 from
  // periods 1 and 3, giving 4 and 8.
  for (const Case& c : {
           // period 2 lies within period 1
           Case{{0, 1, 2, 3, 4}, 2, 1, {4, 4, 4, 4, 4}},
           {{0, 2, 3, 4, 6}, 2, 1, {5, 5, 4, 5, 5}},
           {{0, 2, 3, 4, 6}, 2, 2, {13, 13, 8, 13, 13}},
           {{0, 2, 3, 4, 6}, 5, 1, {0, 0, 0, 0, 0}},  // span below the minimum length
           {{7}, 1, 1, {0}},
           {{-4, -2, 0}, 2, 1, {2, 2, 2}},
           // a minimum length below 1 counts as 1
           {{0, 1, 2, 3, 4}, 0, 1, {4, 4, 4, 4, 4}},
           {{0, 1, 2, 3, 4}, -3, 1, {4, 4, 4, 4, 4}},
           {{0, 1, 3}, 0, 1, {2, 2, 2}},
           // spans and periods beyond the int range: pairs at 2^31, 2^31 - 1
           // and 2^32 - 1 apart
           {{INT_MIN, 0, INT_MAX}, 1, 1, {2, 2, 2}},
           {{INT_MIN, 0, INT_MAX}, INT_MAX, 1, {0, 0, 0}},
       }) {
    const QuantListOwner list = quantList(c.q, 1.0, fraction(1, 2));
    const ScaledWeightListOwner scaled(makescaList(c.m, 0.5, c.p, list.get()));
    // The factor is only stored at this stage; the weights below come out unscaled.
    EXPECT_EQ(scaled->factor, 0.5);
    EXPECT_EQ(weightsOf(scaled.get()), c.weights) << c.q.size() << " indices, m " << c.m;
    for (std::size_t j = 0; j < c.q.size(); ++j) {
      // Each point's onset is the origin plus mesh times index. Origin and mesh do not affect the
      // weights, which must equal those of the single-index function.
      EXPECT_EQ(scaled->points[j].E, 1.0 + 0.5 * c.q[j]);
      EXPECT_EQ(weight(c.q.data(), int(c.q.size()), int(j), c.m, c.p), c.weights[j]) << j;
    }
  }
  const int q[] = {0, 1, 2};
  // A position past the end, a negative one and an empty list each give weight 0.
  EXPECT_EQ(weight(q, 3, 3, 1, 1), 0);
  EXPECT_EQ(weight(q, 3, -1, 1, 1), 0);
  EXPECT_EQ(weight(q, 0, 0, 1, 1), 0);
  const QuantListOwner empty = quantList({});
  const ScaledWeightListOwner none(makescaList(2, 3, 1, empty.get()));
  EXPECT_EQ(none->count, 0u);
  EXPECT_EQ(none->factor, 3);
}

// The fast weights against the scans, on random index sets: ascending (the
// run path; spread out wide they take the hash path, which leaves weights as
// they are since a set scaled by a factor has the same meters), and shuffled
// or with repetitions (the scan path).
TEST(MetricWeights, FastWeightsAgreeWithTheScans) {
  // The fixed seed repeats the same sequence of numbers on each run, and the round number in the
  // messages identifies a failing set.
  std::mt19937 random(40);
  // Powers of 1.5 are generally inexact in binary, so this one also shows whether the fast path
  // adds the lengths in the oracle's order.
  const double powers[] = {1, 2, 1.5};
  for (int round = 0; round < 60; ++round) {
    std::set<int> drawn;
    const int size = 1 + int(random() % 14);
    // The width is at least the size, so there are enough distinct values for the drawing loop to
    // finish.
    const int width = size + int(random() % 28);
    while (int(drawn.size()) < size) drawn.insert(int(random() % width) - 9);
    std::vector<int> sorted(drawn.begin(), drawn.end());
    std::vector<int> shuffled = sorted;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    std::vector<int> repeated = sorted;
    repeated.insert(repeated.begin() + random() % repeated.size(), sorted[random() % size]);
    std::vector<int> wide;
    // Distances grow by the factor 4099 while the shift cancels out: 0, 1, 3 become 11, 4110,
    // 12308. The expected weights of the sorted set therefore serve for this one too.
    for (int v : sorted) wide.push_back(v * 4099 + 11);
    for (int m = 1; m <= 3; ++m) {
      // Lengths do not depend on the power, so the slow scan runs once per m and its result is
      // reused for every p.
      std::vector<std::vector<int>> lengths(size);
      for (int j = 0; j < size; ++j) lengths[j] = plain::meterLengths(sorted, j, m);
      for (double p : powers) {
        const std::string what = "round " + std::to_string(round) + " m " + std::to_string(m) +
                                 " p " + std::to_string(p);
        std::vector<double> expected;
        for (const auto& l : lengths) expected.push_back(plain::weight(l, p));
        for (const auto* q : {&sorted, &wide}) {
          // The temporary index list lives until the end of this statement, while the weights are
          // read after it, so the result must not refer back to the indices.
          const ScaledWeightListOwner fast(makescaList(m, 1, p, quantList(*q).get()));
          EXPECT_EQ(weightsOf(fast.get()), expected) << what << (q == &wide ? " wide" : "");
          for (int j = 0; j < size; ++j)
            EXPECT_EQ(weight(q->data(), size, j, m, p), expected[j]) << what << " onset " << j;
        }
        // These lists have their own order and positions, so the lengths found for the sorted set
        // do not apply and are scanned afresh.
        for (const auto* q : {&shuffled, &repeated}) {
          std::vector<double> scanned;
          for (std::size_t j = 0; j < q->size(); ++j)
            scanned.push_back(plain::weight(plain::meterLengths(*q, j, m), p));
          const ScaledWeightListOwner list(makescaList(m, 1, p, quantList(*q).get()));
          EXPECT_EQ(weightsOf(list.get()), scanned) << what;
          EXPECT_EQ(weight(q->data(), int(q->size()), 0, m, p), scanned[0]) << what;
        }
      }
    }
  }
}

TEST(MetricWeightLists, PointsInsertInOrderAndEqualOnsetsAdd) {
  // The owner's take hands its array to the function and keeps the one returned, so the block may
  // move at each insertion. The onsets that follow cover the middle, the front, the end and two
  // that are already present, such as 3 + 0.5 = 3.5.
  OnsetWeightArrayOwner a = pointsOf({{1, 1}, {3, 3}});  // a block of exactly two points
  for (auto [E, w] : {std::pair{2.0, 2.0}, {3.0, 0.5}, {0.0, 4.0}, {5.0, 1.0}, {2.0, 0.25}})
    a.take([&](OnsetWeightArray x) { return ExtWeightPoint(x.points, x.count, E, w); });
  EXPECT_EQ(pairsOf(a.get()),
            (std::vector<std::pair<double, double>>{{0, 4}, {1, 1}, {2, 2.25}, {3, 3.5}, {5, 1}}));
  OnsetWeightArrayOwner grown;
  // Runs through 499 down to 0 twice: the first pass inserts each onset at the front, the second
  // finds it present and adds 1, which leaves 500 points of weight 2.
  for (int k = 999; k >= 0; --k)
    grown.take([&](OnsetWeightArray x) { return ExtWeightPoint(x.points, x.count, k % 500, 1); });
  ASSERT_EQ(grown->count, 500u);
  for (int k = 0; k < 500; ++k) ASSERT_EQ(grown->points[k].E, k);
  for (int k = 0; k < 500; ++k) ASSERT_EQ(grown->points[k].weight, 2);
}

// One merge adds exactly as the insertions one by one would, whatever the
// order of the other points.
TEST(MetricWeightLists, MergeAddsAsInsertionsWould) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> w(0.1, 10);
  for (int round = 0; round < 40; ++round) {
    std::vector<OnsetWeightPoint> target, other;
    // Thirty draws from 40 values can repeat an onset. Both results start from copies of this one
    // sorted array, so repeated onsets stand in the same order in each.
    for (int k = 0; k < 30; ++k) target.push_back({double(random() % 40), w(random)});
    std::sort(target.begin(), target.end(), [](auto& a, auto& b) { return a.E < b.E; });
    // Half steps up to 24.5 make some points fall on target onsets and others between them.
    for (int k = 0; k < 25; ++k) other.push_back({double(random() % 50) * 0.5, w(random)});
    // Odd rounds pass the other points sorted and even rounds leave them as drawn.
    if (round % 2)
      std::sort(other.begin(), other.end(), [](auto& a, auto& b) { return a.E < b.E; });
    OnsetWeightArrayOwner one = pointsOf(target), merged = pointsOf(target);
    for (const OnsetWeightPoint& o : other)
      one.take(
          [&](OnsetWeightArray x) { return ExtWeightPoint(x.points, x.count, o.E, o.weight); });
    merged.take([&](OnsetWeightArray x) {
      return ExtWeightList(x.points, x.count, other.data(), other.size());
    });
    // Exact equality holds only if weights on the same onset are added in the same order both
    // ways.
    ASSERT_EQ(pairsOf(merged.get()), pairsOf(one.get())) << "round " << round;
  }
  OnsetWeightArrayOwner kept = pointsOf({{1, 2}});
  const OnsetWeightPoint* before = kept->points;
  kept.take([](OnsetWeightArray x) { return ExtWeightList(x.points, x.count, nullptr, 0); });
  // Merging nothing must return the same block, and the null pointer with count 0 must not be
  // read.
  EXPECT_EQ(kept->points, before);
  EXPECT_EQ(kept->count, 1u);
  OnsetWeightArrayOwner fromNone;
  const OnsetWeightPoint two[] = {{2, 1}, {1, 1}};
  fromNone.take([&](OnsetWeightArray x) { return ExtWeightList(x.points, x.count, two, 2); });
  EXPECT_EQ(pairsOf(fromNone.get()), (std::vector<std::pair<double, double>>{{1, 1}, {2, 1}}));
}

TEST(MetricWeightLists, UniDistributorScalesAndMergesIntoListZero) {
  const auto list = [](double factor, std::vector<OnsetWeightPoint> points) {
    OnsetWeightArrayOwner a = pointsOf(points);
    // Empties the local owner so that the block has a single holder, the scaled list returned
    // below.
    const OnsetWeightArray raw = std::exchange(a.get(), OnsetWeightArray{});
    return ScaledWeightListOwner({factor, raw.points, raw.count});
  };
  ScaledWeightLists lists;
  // With the factors applied, onset 0 gets 2 - 1 = 1, onset 1 gets 2 + 2 = 4, onset 2 gets 2 and
  // onset 3 gets -1. The third list is empty and adds nothing.
  lists.add(list(2, {{0, 1}, {1, 1}}));
  lists.add(list(0.5, {{1, 4}, {2, 4}}));
  lists.add(list(1, {}));
  lists.add(list(-1, {{0, 1}, {3, 1}}));
  const OnsetWeightArray merged = UniDistributor(lists.data(), lists.size());
  EXPECT_EQ(pairsOf(merged),
            (std::vector<std::pair<double, double>>{{0, 1}, {1, 4}, {2, 2}, {3, -1}}));
  // The result shares its block with list 0, which goes on owning it, so it is not given an owner
  // of its own here.
  EXPECT_EQ(lists[0].points, merged.points);
  EXPECT_EQ(lists[0].count, merged.count);
  EXPECT_EQ(lists[1].points[0].weight, 2);  // the other lists are scaled in place
  EXPECT_EQ(lists[3].points[1].weight, -1);

  // With no lists there is no list 0 to merge into, and the result is an empty array.
  const OnsetWeightArray none = UniDistributor(nullptr, 0);
  EXPECT_EQ(none.points, nullptr);
  EXPECT_EQ(none.count, 0u);
  ScaledWeightListOwner alone = list(3, {{1, 2}});
  const OnsetWeightArray scaled = scale(alone.get());
  // Scaling multiplies in place and returns the list's own points: 2 * 3 = 6.
  EXPECT_EQ(scaled.points, alone->points);
  EXPECT_EQ(alone->points[0].weight, 6);
}
