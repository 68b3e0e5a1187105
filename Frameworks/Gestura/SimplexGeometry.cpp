#include "Frameworks/Gestura/SimplexGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace simplex_geometry {

namespace {

// An edge is dependent when less than this fraction of the longest edge
// remains of it once the earlier edges are projected out.
constexpr double RelativeRankTolerance = 1e-9;
// Wolfe's method: the optimality gap, relative to the largest squared
// length, and the weight below which a point leaves the corral.
constexpr double GapTolerance = 1e-13;
constexpr double WeightTolerance = 1e-12;

using Vector = std::array<double, MaxDimension>;

double dot(const double* a, const double* b, std::int32_t n) {
  double s = 0;
  for (std::int32_t j = 0; j < n; ++j) s += a[j] * b[j];
  return s;
}

// Modified Gram-Schmidt over the edges p_i - p_0, repeated for an edge that
// lost more than half its squared length (twice is enough)
// (i = 1 .. m-1). With skipDependent the dependent edges are left out and
// their number is not counted; without it the first one ends the work.
// q holds the orthonormal vectors, r the upper-triangular coefficients
// (r[j][i]: edge i along q_j). Answers the number of vectors made.
struct EdgeBasis {
  // Only the entries made are read.
  std::array<Vector, MaxDimension> q;
  std::array<Vector, MaxDimension> r;
  std::int32_t count = 0;
  bool complete = false;  // every edge independent

  EdgeBasis(const double* points, std::int32_t m, std::int32_t n, bool skipDependent) {
    const std::int32_t k = m - 1;
    double longest = 0;
    for (std::int32_t i = 1; i < m; ++i)
      longest = std::max(longest, squaredDistance(points + i * n, points, n));
    const double floor = RelativeRankTolerance * std::sqrt(longest);
    complete = true;
    for (std::int32_t i = 0; i < k; ++i) {
      if (count == n || longest == 0) {
        complete = false;
        if (!skipDependent) return;
        continue;
      }
      Vector v{};
      for (std::int32_t j = 0; j < n; ++j) v[j] = points[(i + 1) * n + j] - points[j];
      Vector coefficients{};
      double length = dot(v.data(), v.data(), n);
      for (int pass = 0; pass < 2 && count > 0; ++pass) {
        for (std::int32_t b = 0; b < count; ++b) {
          const double c = dot(q[b].data(), v.data(), n);
          coefficients[b] += c;
          for (std::int32_t j = 0; j < n; ++j) v[j] -= c * q[b][j];
        }
        const double left = dot(v.data(), v.data(), n);
        const bool enough = left > 0.5 * length;
        length = left;
        if (enough) break;
      }
      const double norm = std::sqrt(length);
      if (!(norm > floor)) {
        complete = false;
        if (!skipDependent) return;
        continue;
      }
      for (std::int32_t b = 0; b < count; ++b) r[b][count] = coefficients[b];
      r[count][count] = norm;
      for (std::int32_t j = 0; j < n; ++j) q[count][j] = v[j] / norm;
      ++count;
    }
  }
};

// Wolfe's minimum-norm point of the convex hull of the points moved by -x.
double wolfe(const double* points, std::int32_t m, std::int32_t n, const double* x, double* bary) {
  std::vector<double> q(static_cast<std::size_t>(m) * n);
  double largest = 0;
  std::int32_t first = 0;
  double nearest = INFINITY;
  for (std::int32_t i = 0; i < m; ++i) {
    for (std::int32_t j = 0; j < n; ++j) q[i * n + j] = points[i * n + j] - x[j];
    const double len = dot(&q[i * n], &q[i * n], n);
    largest = std::max(largest, len);
    if (len < nearest) nearest = len, first = i;
  }
  std::vector<std::int32_t> corral{first};
  std::vector<double> weight{1.0};
  auto current = [&](Vector& y) {
    y.fill(0);
    for (std::size_t s = 0; s < corral.size(); ++s)
      for (std::int32_t j = 0; j < n; ++j) y[j] += weight[s] * q[corral[s] * n + j];
  };
  std::vector<double> corner, affine;
  for (std::int32_t major = 0; major < 10 * m + 20; ++major) {
    Vector y;
    current(y);
    std::int32_t entering = 0;
    double lowest = INFINITY;
    for (std::int32_t i = 0; i < m; ++i) {
      const double d = dot(&q[i * n], y.data(), n);
      if (d < lowest) lowest = d, entering = i;
    }
    if (dot(y.data(), y.data(), n) - lowest <= GapTolerance * largest) break;
    if (std::find(corral.begin(), corral.end(), entering) != corral.end()) break;
    corral.push_back(entering);
    weight.push_back(0);
    for (std::int32_t minor = 0; minor < m + 2; ++minor) {
      const auto size = static_cast<std::int32_t>(corral.size());
      corner.resize(static_cast<std::size_t>(size) * n);
      for (std::int32_t s = 0; s < size; ++s) std::copy_n(&q[corral[s] * n], n, &corner[s * n]);
      affine.resize(static_cast<std::size_t>(size));
      const Vector origin{};
      if (!projection(corner.data(), size, n, origin.data(), affine.data())) {
        // Rounding made the corral dependent: keep the last good weights.
        corral.pop_back();
        weight.pop_back();
        major = 10 * m + 20;
        break;
      }
      if (*std::min_element(affine.begin(), affine.end()) > WeightTolerance) {
        weight = affine;
        break;
      }
      double theta = 1;
      for (std::int32_t s = 0; s < size; ++s)
        if (affine[s] <= WeightTolerance && weight[s] - affine[s] > 0)
          theta = std::min(theta, weight[s] / (weight[s] - affine[s]));
      for (std::int32_t s = 0; s < size; ++s)
        weight[s] = theta * affine[s] + (1 - theta) * weight[s];
      std::int32_t kept = 0;
      for (std::int32_t s = 0; s < size; ++s)
        if (weight[s] > WeightTolerance) {
          corral[kept] = corral[s];
          weight[kept++] = weight[s];
        }
      if (kept == 0) kept = 1;  // cannot happen with weights summing to 1
      corral.resize(static_cast<std::size_t>(kept));
      weight.resize(static_cast<std::size_t>(kept));
    }
  }
  double sum = 0;
  for (double w : weight) sum += w;
  std::fill_n(bary, m, 0.0);
  for (std::size_t s = 0; s < corral.size(); ++s) bary[corral[s]] = weight[s] / sum;
  Vector y;
  current(y);
  return dot(y.data(), y.data(), n) / (sum * sum);
}

// Working storage on the stack for the small simplices of the projection
// path, on the heap beyond.
class Scratch {
 public:
  explicit Scratch(std::size_t size) : heap_(size > fixed_.size() ? size : 0) {}
  double* data() { return heap_.empty() ? fixed_.data() : heap_.data(); }

 private:
  std::array<double, (MaxDimension + 1) * MaxDimension> fixed_;
  std::vector<double> heap_;
};

// The points without point i, into out.
void face(const double* points, std::int32_t m, std::int32_t n, std::int32_t i, double* out) {
  std::copy_n(points, i * n, out);
  std::copy_n(points + (i + 1) * n, (m - i - 1) * n, out + i * n);
}

// The smallest closest-point result over the faces (each for the point x),
// the earlier face on ties, placed back at the positions of the face's points.
double overFaces(const double* points, std::int32_t m, std::int32_t n, const double* x,
                 bool facesRegular, bool askRank, double* bary) {
  Scratch facePoints(static_cast<std::size_t>(m - 1) * n);
  Scratch faceBary(static_cast<std::size_t>(m - 1));
  double best = INFINITY;
  for (std::int32_t i = 0; i < m; ++i) {
    face(points, m, n, i, facePoints.data());
    const bool regular = askRank ? edgeRank(facePoints.data(), m - 1, n) == m - 2 : facesRegular;
    const double d = closestPoint(facePoints.data(), m - 1, n, x, regular, faceBary.data());
    if (!(d < best)) continue;
    best = d;
    for (std::int32_t p = 0, f = 0; p < m; ++p) bary[p] = p == i ? 0.0 : faceBary.data()[f++];
  }
  return best;
}

}  // namespace

double squaredDistance(const double* a, const double* b, std::int32_t n) {
  double s = 0;
  for (std::int32_t j = 0; j < n; ++j) s += (a[j] - b[j]) * (a[j] - b[j]);
  return s;
}

std::int32_t edgeRank(const double* points, std::int32_t m, std::int32_t n) {
  return m < 2 ? 0 : EdgeBasis(points, m, n, true).count;
}

bool projection(const double* points, std::int32_t m, std::int32_t n, const double* x,
                double* bary) {
  if (m == 1) {
    bary[0] = 1;
    return true;
  }
  const EdgeBasis basis(points, m, n, false);
  if (!basis.complete) return false;
  const std::int32_t k = m - 1;
  Vector b{};
  for (std::int32_t j = 0; j < n; ++j) b[j] = x[j] - points[j];
  Vector c{};
  for (std::int32_t i = 0; i < k; ++i) c[i] = dot(basis.q[i].data(), b.data(), n);
  Vector lambda{};
  for (std::int32_t i = k - 1; i >= 0; --i) {
    double s = c[i];
    for (std::int32_t l = i + 1; l < k; ++l) s -= basis.r[i][l] * lambda[l];
    lambda[i] = s / basis.r[i][i];
  }
  double sum = 0;
  for (std::int32_t i = 0; i < k; ++i) sum += lambda[i];
  bary[0] = 1 - sum;
  std::copy_n(lambda.begin(), k, bary + 1);
  return true;
}

void combination(const double* points, std::int32_t m, std::int32_t n, const double* bary,
                 double* out) {
  std::fill_n(out, n, 0.0);
  for (std::int32_t i = 0; i < m; ++i)
    for (std::int32_t j = 0; j < n; ++j) out[j] += bary[i] * points[i * n + j];
}

double closestPoint(const double* points, std::int32_t m, std::int32_t n, const double* x,
                    bool regular, double* bary) {
  if (m == 1) {
    bary[0] = 1;
    return squaredDistance(points, x, n);
  }
  if (!regular) return wolfe(points, m, n, x, bary);
  if (m == 2) {
    // A segment of some length: its projection parameter clamped to the
    // segment, which is where the projection and its two faces lead.
    Vector edge{}, along{};
    for (std::int32_t j = 0; j < n; ++j) {
      edge[j] = points[n + j] - points[j];
      along[j] = x[j] - points[j];
    }
    const double length = dot(edge.data(), edge.data(), n);
    if (length > 0) {
      const double t = dot(along.data(), edge.data(), n) / length;
      if (t < 0 || t > 1) {
        const std::int32_t end = t < 0 ? 0 : 1;
        bary[end] = 1;
        bary[1 - end] = 0;
        return squaredDistance(points + end * n, x, n);
      }
      bary[0] = 1 - t;
      bary[1] = t;
      if (n == 1) return 0.0;
      for (std::int32_t j = 0; j < n; ++j) along[j] -= t * edge[j];
      return dot(along.data(), along.data(), n);
    }
  }
  std::array<double, MaxDimension + 1> lambda{};
  if (m > n + 1 || !projection(points, m, n, x, lambda.data()))
    return overFaces(points, m, n, x, false, true, bary);
  Vector y;
  combination(points, m, n, lambda.data(), y.data());
  if (std::all_of(lambda.begin(), lambda.begin() + m, [](double l) { return l >= 0; })) {
    std::copy_n(lambda.begin(), m, bary);
    return m - 1 == n ? 0.0 : squaredDistance(x, y.data(), n);
  }
  // The faces of independent points are independent, so regular.
  return overFaces(points, m, n, y.data(), true, false, bary) + squaredDistance(x, y.data(), n);
}

}  // namespace simplex_geometry
