#pragma once
// What the gestalt paradigms compare, as flat vectors of reals: a motif's
// gestalt (its contour, its elastic gestalt or its centred points) and the
// forms of the first motif under a symmetry group. The paradigm functions
// and the layer weighting both relate motifs through these, so that they
// answer alike to the last bit.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "Frameworks/OmbrinoAnalysis/MelodicWeights.h"

namespace melodic {

using Points = std::span<const M2DPoint>;

inline Points pointsOf(const M2DMotif& m) {
  return m.M2D_comp ? Points(m.M2D_comp, m.length) : Points();
}

// 2^e times the count, as l_presence and l_content scale their sums; e is
// clamped, since a count times 2^2000 is infinite and times 2^-2000 is 0
// alike.
inline double scaled(std::uint64_t count, std::int64_t e) {
  return std::ldexp(double(count), int(std::clamp<std::int64_t>(e, -2000, 2000)));
}

bool knownParadigm(int paradigm);
// The number of forms of the group (0 for an unknown group).
int formCount(int group);
// Entries of a gestalt of n points.
std::size_t gestaltSize(int paradigm, std::size_t n);
// The motif's own gestalt, appended to out.
void appendGestalt(int paradigm, Points motif, std::vector<double>& out);
// The gestalts of the group's forms (identity, then retrograde and inversion
// as the group has them, then the retrograde of the inversion), appended.
void appendForms(int paradigm, int group, Points motif, std::vector<double>& out);
// The summed squared difference of two gestalts: entry by entry for
// contours, point by point (both coordinates at once) otherwise.
inline double gestaltDistance(int paradigm, const double* a, const double* b, std::size_t size) {
  double sum = 0;
  if (paradigm == M2DDiastematic) {
    for (std::size_t i = 0; i < size; ++i) sum += (b[i] - a[i]) * (b[i] - a[i]);
    return sum;
  }
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    const double x = b[i] - a[i], y = b[i + 1] - a[i + 1];
    sum += x * x + y * y;
  }
  return sum;
}
// The least gestaltDistance of `count` forms (one after the other) to b.
inline double leastDistance(int paradigm, const double* forms, int count, const double* b,
                            std::size_t size) {
  double least = std::numeric_limits<double>::infinity();
  for (int k = 0; k < count; ++k)
    least = std::min(least, gestaltDistance(paradigm, forms + k * size, b, size));
  return least;
}
// Whether the least distance over the forms relates motifs of n points.
inline bool related(int paradigm, double epsilon, std::size_t n, double least) {
  switch (paradigm) {
    case M2DDiastematic:
      return n > 0 && epsilon > least / double(n);
    case M2DElastic:
      return n > 1 && least / double(n - 1) < epsilon;
    case M2DRigid:
      return least < epsilon;
    default:
      return false;
  }
}
// How far one gestalt entry of b may lie from the same entry of a form of a
// (as computed, b's minus the form's) when the two relate: a bound with room
// for rounding, infinite when any may relate.
double entryReach(int paradigm, double epsilon, std::size_t n);

// The relation of paradigm and group, tested on a's forms and b's gestalt.
bool relates(int paradigm, int group, double epsilon, Points a, Points b);

}  // namespace melodic
