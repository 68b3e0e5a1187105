/*
 * Quantises onsets to integer grid indices, weighs each index by the maximal arithmetic
 * progressions through it, and merges the resulting weight lists. makequantList turns fractions
 * into ascending unique indices, makescaList turns those into weighted points, and UniDistributor
 * scales several lists and folds them into the first. Weighing has two routes: strictly ascending
 * indices go to the run-based functions of the metric namespace, other input to the plain scans
 * here. The scans compute in 64 bits so that sums and differences of int indices do not overflow.
 */
#include "Frameworks/OmbrinoAnalysis/MetricWeights.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <numeric>
#include <vector>

#include "Frameworks/OmbrinoAnalysis/HarmonicPrimitives.h"
#include "Frameworks/OmbrinoAnalysis/KernelHeap.h"
#include "Frameworks/OmbrinoAnalysis/MeterRuns.h"
#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Log.h"

namespace {

using Value = std::int64_t;

using kernel::allocate;
using kernel::Block;

bool byOnset(const OnsetWeightPoint& a, const OnsetWeightPoint& b) { return a.E < b.E; }

// Merges the ascending `other` into the ascending `points` as ExtWeightPoint
// would insert them one by one: a point of an onset already there adds its
// weight to the first point of that onset, in the order the points come.
std::uint64_t merge(const OnsetWeightPoint* points, std::uint64_t count,
                    const OnsetWeightPoint* other, std::uint64_t n, OnsetWeightPoint* out) {
  // i walks points, j walks other and k counts what is written, so out needs room for count + n
  // points.
  std::uint64_t i = 0, k = 0;
  for (std::uint64_t j = 0; j < n;) {
    const double e = other[j].E;
    while (i < count && points[i].E < e) out[k++] = points[i++];
    // With points (1,2) (1,5) (3,1) and other (1,4) (2,7), the first point of onset 1 becomes
    // (1,6), its twin stays (1,5), then (2,7) and (3,1) follow.
    if (i < count && points[i].E == e)
      out[k++] = points[i++];
    else
      out[k++] = other[j++];
    // When the point came from points, j has not moved yet and this loop is what consumes
    // other[j]; without it the outer loop would not advance.
    for (; j < n && other[j].E == e; ++j) out[k - 1].weight += other[j].weight;
  }
  while (i < count) out[k++] = points[i++];
  return k;
}

// Searches the half-open range from..to-1, so an empty range finds nothing. v is 64 bits wide: a
// value beyond the int range simply matches no index.
bool occurs(const int* q, Value from, Value to, Value v) {
  for (Value j = from; j < to; ++j)
    if (q[j] == v) return true;
  return false;
}

// The plain scans, on any list (the period may exceed the int range).
MeterLimits scanLimits(const int* q, Value n, Value i, Value d) {
  // A period of 0 has to stop here: the loops below would look for v itself and, once a repetition
  // is found, never end.
  if (d == 0 || !q || i < 0 || i >= n) return {0, 0};
  const Value v = q[i];
  // For q = 0 2 4 6 7, i = 1 and d = 2, the forward search finds 4 and 6 and the backward one 0,
  // giving C = 1 and K = 2.
  Value K = 0, C = 0;
  while (occurs(q, i + 1, n, v + (K + 1) * d)) ++K;
  while (occurs(q, 0, i, v - (C + 1) * d)) ++C;
  return {int(C), int(K)};
}

MeterLimits scanMaximal(const int* q, Value n, Value i, Value d) {
  if (d < 1) return {-1, -1};
  const MeterLimits own = scanLimits(q, n, i, d);
  // Compares distances, not step counts. In 0 1 2 3 4 at i = 2, period 2 reaches 1 * 2 each way
  // and period 1 reaches 2 * 1, so period 1 covers it.
  const auto covers = [&](Value e) {
    const MeterLimits by = scanLimits(q, n, i, e);
    return by.C * e >= own.C * d && by.K * e >= own.K * d;
  };
  // The proper divisors in pairs (e, d / e): whether any covers does not
  // depend on the order they are tried in.
  for (Value e = 1; e * e <= d && e < d; ++e)
    if (d % e == 0 && (covers(e) || (e > 1 && e * e < d && covers(d / e)))) return {-1, -1};
  return own;
}

double scanWeight(const int* q, Value n, Value i, Value m, double p) {
  const Value span = Value(q[n - 1]) - q[0];
  double sum = 0;
  // Reads q[0] and q[n - 1], so n must be at least 1; both callers see to that.
  if (span < m) return sum;
  // For 0 1 2 4 with i = 2, m = 2, p = 2 the span 4 admits d = 1 and 2. Period 1 has C = 2, K = 0;
  // period 2 has C = K = 1 and is not covered, as period 1 does not reach 4. Each adds 2^2, so the
  // sum is 8.
  for (Value d = 1; d * m <= span; ++d) {
    const MeterLimits l = scanMaximal(q, n, i, d);
    // The refused (-1, -1) gives L = -2 and drops out here, since m is at least 1.
    if (const Value L = Value(l.K) + l.C; L >= m) sum += std::pow(double(L), p);
  }
  return sum;
}

// Looks for a neighbour pair that does not rise; equal neighbours count as one. Lists of 0 or 1
// index pass.
bool ascendingOnce(const int* q, std::uint64_t n) {
  return std::adjacent_find(q, q + n, std::greater_equal<int>()) == q + n;
}

// The fraction path of makequantList: false (logged, nothing written) when
// its numbers leave the int range or a denominator is 0.
bool fractionIndices(const _Fract* onsets, std::uint64_t count, QuantList& list) {
  const auto refuse = [](const char* why) {
    ns::log::info(ns::format("makequantList: %s; the onsets go on the grid", why));
    return false;
  };
  Value L = 1;
  for (std::uint64_t k = 0; k < count; ++k) {
    const std::uint64_t b = onsets[k].denominator;
    if (b == 0) return refuse("an onset has the denominator 0");
    // With L and b both within the int range, their least common multiple and the index products
    // below fit into 64 bits.
    if (b > INT_MAX) return refuse("a denominator exceeds the int range");
    L = std::lcm(L, Value(b));
    if (L > INT_MAX) return refuse("the common denominator exceeds the int range");
  }
  Value G = 0;
  for (std::uint64_t k = 0; k < count; ++k) {
    // truncated, then clamped like a rounding (NaN gives 0)
    const Value index =
        Value(tonvel_round(std::trunc(onsets[k].numerator))) * (L / Value(onsets[k].denominator));
    // Refusing after some indices are stored is harmless to the result: the grid pass in
    // makequantList refills every slot, and the mesh is set only at the end.
    if (index < INT_MIN || index > INT_MAX)
      return refuse("an index on the common denominator exceeds the int range");
    list.indices[k] = int(index);
    G = k == 0 ? index : std::gcd(G, index);
  }
  if (G == 0) G = 1;  // every onset at 0
  for (std::uint64_t k = 0; k < count; ++k) list.indices[k] = int(list.indices[k] / G);
  // Onsets 3/4 and 3/2 give L = 4, indices 3 and 6 and G = 3, so the list becomes 1 and 2 on the
  // mesh 3/4.
  list.mesh = {double(G), std::uint64_t(L), true};
  return true;
}

}  // namespace

extern "C" {

int lcm(int a, int b) {
  const Value product = Value(a) * b;
  if (product == 0) return 0;
  const int larger = std::max(a, b);
  // Reached only when the signs differ, as in lcm(-2, 3), which gives 3.
  if (product < larger) return larger;
  // Two negatives: the search from the larger reaches a common multiple
  // before 0 only when they are equal.
  if (a < 0) return a == b ? a : 0;
  const Value multiple = Value(a) / std::gcd(a, b) * b;
  return multiple > INT_MAX ? 0 : int(multiple);
}

int LCM(const int* values, int n) {
  if (!values || n <= 0) return 1;
  int r = values[0];
  // Once r is 0, also after an overflow, it stays 0 to the end.
  for (int k = 1; k < n; ++k) r = lcm(r, values[k]);
  return r;
}

int lcd(int a, int b) {
  // Widened first because the magnitude of INT_MIN has no int representation.
  const Value divisor = std::gcd(Value(a), Value(b));
  return divisor > INT_MAX ? INT_MIN : int(divisor);
}

int LCD(const int* values, int n) {
  if (!values || n <= 0) return 0;
  int r = values[0];
  for (int k = 1; k < n; ++k) r = lcd(r, values[k]);
  return r;
}

int taktel_round(double x) { return tonvel_round(x); }

double eval(_Fract f) {
  if (f.isFraction && f.denominator == 0) return std::numeric_limits<double>::infinity();
  return fractDoubleValue(f);
}

int gridOnset(double origin, _Fract mesh, _Fract onset) {
  const double x = eval(onset) - origin;
  // Dividing by the fraction means multiplying by its denominator: origin 0.5, mesh 1/4 and onset
  // 5/4 give 4 * 0.75 / 1 = 3.
  if (mesh.isFraction && mesh.numerator != 0)
    return taktel_round(double(mesh.denominator) * x / mesh.numerator);
  if (mesh.numerator == 0) return MetricNoGridIndex;
  return taktel_round(x / mesh.numerator);
}

OnsetWeightArray ExtWeightPoint(OnsetWeightPoint* points, std::uint64_t count, double E,
                                double weight) {
  const OnsetWeightPoint point{E, weight};
  const std::uint64_t at = std::lower_bound(points, points + count, point, byOnset) - points;
  if (at < count && points[at].E == E) {
    points[at].weight += weight;
    return {points, count};
  }
  // The block may move as it grows, so only the answered pointer is valid afterwards.
  points = kernel::withRoom(points, count, count + 1);
  std::memmove(points + at + 1, points + at, (count - at) * sizeof(OnsetWeightPoint));
  points[at] = point;
  return {points, count + 1};
}

OnsetWeightArray ExtWeightList(OnsetWeightPoint* points, std::uint64_t count,
                               const OnsetWeightPoint* other, std::uint64_t n) {
  if (!other || n == 0) return {points, count};
  // Points of equal onset keep their order, so a stable sort adds them as the
  // insertions one by one would.
  std::vector<OnsetWeightPoint> sorted;
  if (!std::is_sorted(other, other + n, byOnset)) {
    sorted.assign(other, other + n);
    std::stable_sort(sorted.begin(), sorted.end(), byOnset);
    other = sorted.data();
  }
  if (count > UINT64_MAX - n) throw std::bad_alloc();
  // Allocated before the old array is freed, so a failure leaves points untouched; merge still
  // reads them until then.
  Block<OnsetWeightPoint> out(allocate<OnsetWeightPoint>(count + n));
  const std::uint64_t merged = merge(points, count, other, n, out.get());
  std::free(points);
  return {out.release(), merged};
}

OnsetWeightArray scale(ScaledWeightList list) {
  // The record is a copy but its points are the caller's. The factor is not reset, so a second
  // call would multiply again.
  for (std::uint64_t k = 0; k < list.count; ++k) list.points[k].weight *= list.factor;
  return {list.points, list.count};
}

OnsetWeightArray UniDistributor(ScaledWeightList* lists, std::uint64_t n) {
  if (!lists || n == 0) return {nullptr, 0};
  for (std::uint64_t k = 0; k < n; ++k) scale(lists[k]);
  for (std::uint64_t k = 1; k < n; ++k) {
    const OnsetWeightArray merged =
        ExtWeightList(lists[0].points, lists[0].count, lists[k].points, lists[k].count);
    // Stored after each merge because ExtWeightList has freed the old block; should a later merge
    // raise, lists[0] still holds a live array.
    lists[0].points = merged.points;
    lists[0].count = merged.count;
  }
  return {lists[0].points, lists[0].count};
}

bool ISFr(const _Fract* onsets, std::uint64_t count) {
  return std::all_of(onsets, onsets + (onsets ? count : 0),
                     [](const _Fract& f) { return f.isFraction; });
}

bool ISMember(const int* values, int n, int v) { return values && occurs(values, 0, n, v); }

QuantList clean(QuantList list) {
  if (!list.indices) return list;
  int* const end = list.indices + list.count;
  if (!std::is_sorted(list.indices, end)) std::sort(list.indices, end);  // scores come in order
  // unique only drops equal neighbours, hence the sort. 4 1 4 becomes 1 4 with count 2; the block
  // keeps its size.
  list.count = std::unique(list.indices, end) - list.indices;
  return list;
}

QuantList makequantList(const _Fract* onsets, std::uint64_t count, bool force, double origin,
                        _Fract mesh) {
  QuantList list{origin, mesh, nullptr, 0};
  if (!onsets || count == 0) return list;
  list.indices = allocate<int>(count);
  list.count = count;
  const bool fractions = force && mesh.isFraction && origin == 0 && ISFr(onsets, count);
  if (!fractions || !fractionIndices(onsets, count, list))
    for (std::uint64_t k = 0; k < count; ++k) list.indices[k] = gridOnset(origin, mesh, onsets[k]);
  return clean(list);
}

bool PosExt(const int* q, int n, int i, int d) {
  if (d == 0) return true;
  return q && i >= 0 && i < n && occurs(q, i + 1, n, Value(q[i]) + d);
}

bool NegExt(const int* q, int i, int d) {
  if (d == 0) return true;
  // Only indices before i are read, so no length is passed; the caller must keep i inside the
  // array.
  return q && i >= 0 && occurs(q, 0, i, Value(q[i]) - d);
}

MeterLimits maxmeshlim(const int* q, int n, int i, int d) { return scanLimits(q, n, i, d); }

MeterLimits maxlim(const int* q, int n, int i, int d) { return scanMaximal(q, n, i, d); }

double weight(const int* q, int n, int i, int m, double p) {
  if (!q || i < 0 || i >= n) return 0;
  m = std::max(m, 1);
  if (ascendingOnce(q, n)) return metric::runWeight({q, std::size_t(n)}, i, m, p);
  return scanWeight(q, n, i, m, p);
}

ScaledWeightList makescaList(int m, double factor, double p, QuantList list) {
  if (!list.indices || list.count == 0) return {factor, nullptr, 0};
  m = std::max(m, 1);
  const int* q = list.indices;
  const std::uint64_t n = list.count;
  // Held in a Block because allocating w may still raise.
  Block<OnsetWeightPoint> points(allocate<OnsetWeightPoint>(n));
  std::vector<double> w(n);
  if (ascendingOnce(q, n))
    metric::runWeights({q, n}, m, p, w.data());
  else
    for (std::uint64_t j = 0; j < n; ++j) w[j] = scanWeight(q, n, j, m, p);
  const double unit = eval(list.mesh);
  // Maps indices back to onsets: origin 1, mesh 1/4 and index 3 give 1.75.
  for (std::uint64_t j = 0; j < n; ++j) points[j] = {list.origin + unit * q[j], w[j]};
  return {factor, points.release(), n};
}

void releaseQuantList(QuantList* list) {
  if (!list) return;
  std::free(list->indices);
  // Nulling the pointer makes a second release do nothing.
  list->indices = nullptr;
  list->count = 0;
}

void releaseScaledWeightList(ScaledWeightList* list) {
  if (!list) return;
  std::free(list->points);
  list->points = nullptr;
  list->count = 0;
}

void releaseOnsetWeightArray(OnsetWeightArray* array) {
  if (!array) return;
  std::free(array->points);
  array->points = nullptr;
  array->count = 0;
}
}
