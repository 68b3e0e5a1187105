/*
 * Turns motifs into flat vectors of reals and decides whether two motifs relate by the least
 * distance between them. relates lays the forms of the first motif end to end, puts the second
 * motif's gestalt in another vector, and lets leastDistance step through the forms in strides of
 * gestaltSize. The append functions must therefore push exactly as many entries as gestaltSize
 * states, and they add to out without clearing it.
 */
#include "Frameworks/OmbrinoAnalysis/MelodicForms.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace melodic {

namespace {

constexpr int formsOfGroup[5] = {0, 1, 2, 2, 4};

void appendContour(Points p, std::vector<double>& out) {
  for (std::size_t i = 0; i + 1 < p.size(); ++i) out.push_back(sig(p[i + 1].H, p[i].H));
}

void appendElastic(Points p, std::vector<double>& out) {
  if (p.size() < 2) return;
  for (std::size_t i = 0; i + 1 < p.size(); ++i) {
    const double dE = p[i + 1].E - p[i].E, dH = p[i + 1].H - p[i].H;
    out.push_back(std::atan(dH / dE));
    // Each step gives a slope angle and the ratio of the next step's length to its own. The last
    // step has no successor, so -1 fills its place: entries stay paired for gestaltDistance, and
    // the filler adds 0 to a distance.
    if (i + 2 < p.size())
      out.push_back(M2D_ptsqrtNorm(p[i + 2].E - p[i + 1].E, p[i + 2].H - p[i + 1].H) /
                    M2D_ptsqrtNorm(dE, dH));
    else
      out.push_back(-1);
  }
}

void appendCentred(Points p, std::vector<double>& out) {
  const M2DPoint shift = minDist({const_cast<M2DPoint*>(p.data()), p.size(), 0, 0, 0});
  for (const M2DPoint& q : p) {
    const M2DPoint c = add(q.E, q.H, shift.E, shift.H);
    out.push_back(c.E);
    out.push_back(c.H);
  }
}

// The retrograde (about the last onset) and inversion (about the first
// pitch), as midretrograde and initinversion make them.
std::vector<M2DPoint> retrogradeOf(Points p) {
  std::vector<M2DPoint> r(p.size());
  // Onsets 0, 1, 3 become 3, 5, 6: reading from the back keeps them ascending. The motif must not
  // be empty, since back() is undefined then.
  const double axis = p.back().E;
  for (std::size_t i = 0; i < p.size(); ++i)
    r[i] = {2 * axis - p[p.size() - 1 - i].E, p[p.size() - 1 - i].H};
  return r;
}

std::vector<M2DPoint> inversionOf(Points p) {
  std::vector<M2DPoint> r(p.begin(), p.end());
  const double axis = p.front().H;
  for (M2DPoint& q : r) q.H = 2 * axis - q.H;
  return r;
}

}  // namespace

bool knownParadigm(int paradigm) { return paradigm >= M2DDiastematic && paradigm <= M2DRigid; }

int formCount(int group) { return group >= 1 && group <= 4 ? formsOfGroup[group] : 0; }

std::size_t gestaltSize(int paradigm, std::size_t n) {
  switch (paradigm) {
    case M2DDiastematic:
      return n > 0 ? n - 1 : 0;
    case M2DElastic:
      return n > 1 ? 2 * (n - 1) : 0;
    case M2DRigid:
      return 2 * n;
    default:
      return 0;
  }
}

void appendGestalt(int paradigm, Points motif, std::vector<double>& out) {
  switch (paradigm) {
    case M2DDiastematic:
      appendContour(motif, out);
      break;
    case M2DElastic:
      appendElastic(motif, out);
      break;
    case M2DRigid:
      appendCentred(motif, out);
      break;
    default:
      break;
  }
}

void appendForms(int paradigm, int group, Points motif, std::vector<double>& out) {
  const int forms = formCount(group);
  if (forms == 0 || !knownParadigm(paradigm)) return;
  // These flags must yield as many forms as formsOfGroup states, because leastDistance reads that
  // many.
  const bool retrograde = group == 2 || group == 4, inversion = group >= 3;
  if (paradigm == M2DDiastematic) {
    // The contour's forms come from its signs, not from transformed pitches
    // that could round.
    const std::size_t at = out.size();
    appendContour(motif, out);
    const std::size_t m = out.size() - at;
    // Reads by index, since push_back may move the block. Signs 1, 1, -1 give 1, -1, -1 for the
    // retrograde (reversed, each step now running the other way), -1, -1, 1 for the inversion and
    // -1, 1, 1 for both.
    const auto sign = [&](std::size_t i) { return out[at + i]; };
    if (retrograde)
      for (std::size_t i = 0; i < m; ++i) out.push_back(-sign(m - 1 - i));
    if (inversion)
      for (std::size_t i = 0; i < m; ++i) out.push_back(-sign(i));
    if (retrograde && inversion)
      for (std::size_t i = 0; i < m; ++i) out.push_back(sign(m - 1 - i));
    return;
  }
  appendGestalt(paradigm, motif, out);
  if (motif.empty()) return;  // no entries
  const std::vector<M2DPoint> r = retrograde ? retrogradeOf(motif) : std::vector<M2DPoint>();
  if (retrograde) appendGestalt(paradigm, r, out);
  if (inversion) appendGestalt(paradigm, inversionOf(motif), out);
  if (retrograde && inversion) appendGestalt(paradigm, inversionOf(r), out);
}

double entryReach(int paradigm, double epsilon, std::size_t n) {
  // related asks for a sum of squares below epsilon times the divisor it uses, and no single
  // squared gap exceeds that sum, so the root bounds each entry. A contour of 4 points with
  // epsilon 0.25 has bound 1 and reach 1.000001.
  double bound = epsilon;
  if (paradigm == M2DDiastematic) bound = epsilon * double(n);
  if (paradigm == M2DElastic) bound = epsilon * double(n > 1 ? n - 1 : 0);
  return std::sqrt(std::max(bound, 0.0)) * (1 + 1e-6);
}

bool relates(int paradigm, int group, double epsilon, Points a, Points b) {
  const int forms = formCount(group);
  if (forms == 0 || !knownParadigm(paradigm) || a.size() != b.size()) return false;
  if (paradigm == M2DElastic && a.size() < 2) return false;
  std::vector<double> f, g;
  appendForms(paradigm, group, a, f);
  appendGestalt(paradigm, b, g);
  const double least =
      leastDistance(paradigm, f.data(), forms, g.data(), gestaltSize(paradigm, a.size()));
  // The comparison is strict, so identical motifs do not relate at epsilon 0. Two single points
  // have empty contours at distance 0 and relate for a positive epsilon.
  return related(paradigm, epsilon, a.size(), least);
}

}  // namespace melodic
