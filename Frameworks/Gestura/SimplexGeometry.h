#pragma once
// The geometry of simplices on plain coordinates: m points of n coordinates
// each, stored point after point (point i at points + i * n), n at most 6.
// Distances are squared throughout and sums run in double precision.
//
// Edge vectors p_i - p_0 count as independent while each keeps a residual
// above a small fraction of the longest edge once the earlier ones are
// projected out; a zero-length edge or a corner in the plane of others is
// dependent, so no singular system is ever solved. The closest point of a
// regular simplex with independent edges follows its projection and then its
// faces (ties keep the earlier face); any other simplex is solved by Wolfe's
// active-set method, in time polynomial in its points.

#include <cstdint>
#include <span>

namespace simplex_geometry {

constexpr std::int32_t MaxDimension = 6;

// The number of independent edge vectors p_i - p_0 (0 for fewer than 2 points).
std::int32_t edgeRank(const double* points, std::int32_t m, std::int32_t n);

// Barycentric coordinates (m of them) of the orthogonal projection of x onto
// the affine hull; false, writing nothing, when the edges are dependent.
bool projection(const double* points, std::int32_t m, std::int32_t n, const double* x,
                double* bary);

// Sum of bary[i] * p_i.
void combination(const double* points, std::int32_t m, std::int32_t n, const double* bary,
                 double* out);

double squaredDistance(const double* a, const double* b, std::int32_t n);

// The closest point of the closed simplex to x: its barycentric coordinates
// (m of them, non-negative, summing to 1) into bary, and its squared
// distance as the answer. regular is the simplex's flag: only a regular
// simplex is projected. m is at least 1.
double closestPoint(const double* points, std::int32_t m, std::int32_t n, const double* x,
                    bool regular, double* bary);

}  // namespace simplex_geometry
