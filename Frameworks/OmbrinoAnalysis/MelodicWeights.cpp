// The building blocks of the melodic weights, each as its definition reads;
// the road's three functions that need faster ways live beside it
// (MelodicLayers.cpp, MelodicWeighting.cpp).
#include "Frameworks/OmbrinoAnalysis/MelodicWeights.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "Frameworks/OmbrinoAnalysis/KernelHeap.h"
#include "Frameworks/OmbrinoAnalysis/MelodicForms.h"
#include "Frameworks/OmbrinoAnalysis/MelodicIndex.h"

using melodic::Points;
using melodic::pointsOf;

namespace {

// Presence, content and weight start at 0; the points are left for the caller to fill, and each
// caller here writes them all before returning.
M2DMotif motifOf(std::uint64_t n) { return {kernel::allocate<M2DPoint>(n), n, 0, 0, 0}; }

M2DMotif copyOf(Points p) {
  M2DMotif m = motifOf(p.size());
  std::copy(p.begin(), p.end(), m.M2D_comp);
  return m;
}

// Compares with ==, so -0.0 matches 0.0, and a NaN coordinate matches nothing, itself included.
bool samePoint(const M2DPoint& p, double E, double H) { return p.E == E && p.H == H; }

// Clamps before narrowing: a count of 2^31 comes back as 2147483647 instead of turning negative.
std::int32_t saturated(std::uint64_t n) {
  return std::int32_t(std::min<std::uint64_t>(n, INT32_MAX));
}

}  // namespace

extern "C" {

int sig(double a, double b) { return a > b ? 1 : a < b ? -1 : 0; }

M2DPoint diff(double pE, double pH, double qE, double qH) { return {pE - qE, pH - qH}; }

M2DPoint add(double pE, double pH, double qE, double qH) { return {pE + qE, pH + qH}; }

// Mirrors H in a fresh copy, so m keeps its points: about axis 60, an H of 64 becomes 2 * 60 - 64
// = 56. The result is the caller's to release.
M2DMotif inversion(double axis, M2DMotif m) {
  M2DMotif r = copyOf(pointsOf(m));
  for (std::uint64_t i = 0; i < r.length; ++i) r.M2D_comp[i].H = 2 * axis - r.M2D_comp[i].H;
  return r;
}

M2DMotif initinversion(M2DMotif m) {
  // The emptiness test guards the read of the first point. With that point's H as the axis, the
  // first point keeps its own H.
  return inversion(pointsOf(m).empty() ? 0 : m.M2D_comp[0].H, m);
}

M2DMotif retrograde(double axis, M2DMotif m) {
  const Points p = pointsOf(m);
  M2DMotif r = motifOf(p.size());
  for (std::size_t i = 0; i < p.size(); ++i) {
    // Read from the end, because mirroring reverses the order of onsets: 0, 1, 3 about axis 3 are
    // taken as 3, 1, 0 and give 3, 5, 6, rising again.
    const M2DPoint& q = p[p.size() - 1 - i];
    r.M2D_comp[i] = {2 * axis - q.E, q.H};
  }
  return r;
}

M2DMotif midretrograde(M2DMotif m) {
  const Points p = pointsOf(m);
  return retrograde(p.empty() ? 0 : p.back().E, m);
}

// Three outcomes: the index of the first equal point from start on, the list's size when there is
// none, and -1 when start lies outside the list. An empty list therefore gives -1 for every start.
std::int64_t ptMemberNumber(int start, double E, double H, M2DMotif list) {
  const Points p = pointsOf(list);
  if (start < 0 || std::uint64_t(start) >= p.size()) return -1;
  for (std::size_t i = std::size_t(start); i < p.size(); ++i)
    if (samePoint(p[i], E, H)) return std::int64_t(i);
  return std::int64_t(p.size());
}

bool ptIndexMember(int start, double E, double H, M2DMotif list) {
  const std::int64_t i = ptMemberNumber(start, E, H, list);
  // Both kinds of miss, -1 and the size, must be ruled out; the sign is tested before the cast to
  // unsigned.
  return i >= 0 && std::uint64_t(i) < pointsOf(list).size();
}

// Tests whether a is an ordered subsequence of b, gaps allowed. Each point of a takes the earliest
// equal point of b still ahead, which leaves the most for the points after it. An empty a is a
// member of every b.
bool compMember(M2DMotif a, M2DMotif b) {
  const Points x = pointsOf(a), y = pointsOf(b);
  std::size_t j = 0;
  for (const M2DPoint& q : x) {
    while (j < y.size() && !samePoint(y[j], q.E, q.H)) ++j;
    if (j == y.size()) return false;
    // Stepping past the match stops one point of b from serving twice: A, A is not a member of A,
    // B.
    ++j;
  }
  return true;
}

M2DMotif M2D_clean(M2DMotif list) {
  if (!list.M2D_comp) return list;
  melodic::PointIndex seen(list.length);
  std::uint64_t kept = 0;
  for (std::uint64_t i = 0; i < list.length; ++i) {
    const M2DPoint q = list.M2D_comp[i];
    // Compacts in place, keeping points in their order; kept never exceeds i, so no point is
    // overwritten before it is read. The caller's array itself changes.
    if (seen.enter(q.E, q.H, std::int64_t(kept))) list.M2D_comp[kept++] = q;
  }
  list.length = kept;
  return list;
}

// The array passed in may be replaced when a point is appended, so the caller must go on with the
// returned one.
M2DWeightList M2D_ExtWeightPoint(M2DWeightPoint* array, std::uint64_t count, M2DWeightPoint point) {
  for (std::uint64_t i = 0; i < count; ++i)
    if (array[i].E == point.E && array[i].H == point.H) {
      array[i].weight += point.weight;
      return {array, count};
    }
  array = kernel::withRoom(array, count, count + 1);
  array[count] = point;
  return {array, count + 1};
}

M2DWeightList M2D_ExtWeightList(M2DWeightPoint* array, std::uint64_t count,
                                const M2DWeightPoint* other, std::uint64_t n) {
  if (!other || n == 0) return {array, count};
  // Checked before the array is touched, so that count + n cannot wrap to a small size.
  if (count > UINT64_MAX - n) throw std::bad_alloc();
  // Room for the worst case, in which no point of other is present yet; the loop below then never
  // has to grow the array.
  array = kernel::withRoom(array, count, count + n);
  melodic::PointIndex index(count + n);
  for (std::uint64_t i = 0; i < count; ++i) index.enter(array[i].E, array[i].H, std::int64_t(i));
  for (std::uint64_t j = 0; j < n; ++j) {
    const M2DWeightPoint& p = other[j];
    const std::int64_t at = index.find(p.E, p.H);
    if (at >= 0) {
      array[at].weight += p.weight;
    } else {
      // Indexing the appended point lets a later repeat in other find it: A with weight 1 and then
      // A with weight 2 end as one entry of weight 3.
      index.enter(p.E, p.H, std::int64_t(count));
      array[count++] = p;
    }
  }
  return {array, count};
}

M2DWeightListArray M2D_WeightDistributor(void*, std::uint64_t n) {
  return {kernel::allocateZeroed<M2DWeightList>(n), n};
}

// Folds the later lists into lists[0] in turn, storing each result back because the array may be
// replaced. The returned list shares its array with lists[0], so only one of the two may be
// released.
M2DWeightList M2D_UniDistributor(M2DWeightList* lists, std::uint64_t n) {
  if (!lists || n == 0) return {nullptr, 0};
  for (std::uint64_t k = 1; k < n; ++k)
    lists[0] =
        M2D_ExtWeightList(lists[0].M2D_wP, lists[0].length, lists[k].M2D_wP, lists[k].length);
  return lists[0];
}

M2DWeightList BigArcolWeightList(void*, std::uint64_t) { return {nullptr, 0}; }

M2DMotif PtList(double E, double H) {
  M2DMotif m = motifOf(1);
  m.M2D_comp[0] = {E, H};
  return m;
}

// Stores m's own point array, not a copy: after this, releasing the layer frees it. An empty m is
// not stored, and the array comes back unchanged.
M2DMotifLayer preMotif(M2DMotif* array, std::uint64_t count, M2DMotif m) {
  if (pointsOf(m).empty()) return {array, count};
  array = kernel::withRoom(array, count, count + 1);
  // The ranges overlap by count - 1 motifs, which memmove allows and memcpy does not.
  std::memmove(array + 1, array, count * sizeof(M2DMotif));
  array[0] = m;
  return {array, count + 1};
}

M2DMotif insPoint(const M2DPoint* q, double span, M2DMotif P) {
  const Points p = pointsOf(P);
  if (!q || p.empty()) return {};
  std::size_t i = 0;
  while (i < p.size() && p[i].E <= q->E) ++i;
  // The extent the motif would have with q in it, read from the end points and so relying on P
  // being in onset order: onsets 0, 2 with q at 5 give 5, refused for a span of 4.
  if (std::max(q->E, p.back().E) - std::min(q->E, p.front().E) > span) return {};
  // i is just past the points at or before q, so p[i - 1] is the one that could share its onset;
  // refusing it keeps onsets strictly rising.
  if (i > 0 && p[i - 1].E == q->E) return {};
  M2DMotif r = motifOf(p.size() + 1);
  std::copy(p.begin(), p.begin() + i, r.M2D_comp);
  r.M2D_comp[i] = *q;
  std::copy(p.begin() + i, p.end(), r.M2D_comp + i + 1);
  return r;
}

// A view into m's array from its second point on: it lives only as long as m and must not be
// released, since its pointer is not the start of an allocation.
M2DMotif restList(M2DMotif m) {
  if (pointsOf(m).size() < 2) return {};
  return {m.M2D_comp + 1, m.length - 1, m.presence, m.content, m.weight};
}

// The result shares the list's arrays. A k out of range gives an empty layer, so the loops of
// callers simply run zero times.
M2DMotifLayer genMotifLayer(M2DMotifList* ML, int k) {
  if (!ML || !ML->layer || k < 0 || std::uint64_t(k) >= ML->length) return {};
  return ML->layer[k];
}

double M2D_ptNorm(double x, double y) { return x * x + y * y; }

double M2D_ptsqrtNorm(double x, double y) { return std::sqrt(M2D_ptNorm(x, y)); }

// The mean of the squared lengths, without a root: (3, 4) and (0, 1) give (25 + 1) / 2 = 13.
double compNorm(M2DMotif m) {
  const Points p = pointsOf(m);
  if (p.empty()) return 0;
  double sum = 0;
  for (const M2DPoint& q : p) sum += M2D_ptNorm(q.E, q.H);
  return sum / double(p.size());
}

// The negated mean point, that is, the shift that brings the motif's mean to the origin: (0, 60)
// and (2, 64) give (-1, -62).
M2DPoint minDist(M2DMotif m) {
  const Points p = pointsOf(m);
  if (p.empty()) return {0, 0};
  double E = 0, H = 0;
  for (const M2DPoint& q : p) {
    E += q.E;
    H += q.H;
  }
  return {-(E / double(p.size())), -(H / double(p.size()))};
}

// One sign per step between neighbours, so n points give n - 1: H of 60, 64, 64, 62 gives 1, 0,
// -1.
M2DSignList diaGestalt(M2DMotif m) {
  const Points p = pointsOf(m);
  if (p.size() < 2) return {};
  M2DSignList r{kernel::allocate<std::int32_t>(p.size() - 1), p.size() - 1};
  for (std::size_t i = 0; i + 1 < p.size(); ++i) r.sign[i] = sig(p[i + 1].H, p[i].H);
  return r;
}

M2DMotif elastGestalt(M2DMotif m) {
  const Points p = pointsOf(m);
  if (p.size() < 2) return {};
  std::vector<double> g;
  melodic::appendGestalt(M2DElastic, p, g);
  M2DMotif r = motifOf(p.size() - 1);
  // The gestalt's doubles are laid straight over the points as E, H pairs, so it must hold no more
  // than two doubles for each of the n - 1 points.
  std::memcpy(r.M2D_comp, g.data(), g.size() * sizeof(double));
  return r;
}

double rigiDist(M2DMotif a, M2DMotif b) {
  const Points x = pointsOf(a), y = pointsOf(b);
  // Infinity keeps motifs of unequal size outside any finite bound, and the distance below reads
  // f.size() entries from both gestalts.
  if (x.size() != y.size()) return std::numeric_limits<double>::infinity();
  std::vector<double> f, g;
  melodic::appendGestalt(M2DRigid, x, f);
  melodic::appendGestalt(M2DRigid, y, g);
  return melodic::gestaltDistance(M2DRigid, f.data(), g.data(), f.size());
}

bool diastemParadigm(int group, double epsilon, M2DMotif a, M2DMotif b) {
  return melodic::relates(M2DDiastematic, group, epsilon, pointsOf(a), pointsOf(b));
}

bool elastParadigm(int group, double epsilon, M2DMotif a, M2DMotif b) {
  return melodic::relates(M2DElastic, group, epsilon, pointsOf(a), pointsOf(b));
}

bool rigidParadigm(int group, double epsilon, M2DMotif a, M2DMotif b) {
  return melodic::relates(M2DRigid, group, epsilon, pointsOf(a), pointsOf(b));
}

bool epsilonRelation(int paradigm, int group, double epsilon, M2DMotif a, M2DMotif b) {
  return melodic::relates(paradigm, group, epsilon, pointsOf(a), pointsOf(b));
}

// m is always the first motif of the relation and the listed one the second. An entry equal to m
// is tested like the others.
std::int32_t EpsiCount(const M2DMotif* array, std::uint64_t count, int paradigm, int group,
                       double epsilon, M2DMotif m) {
  std::uint64_t n = 0;
  for (std::uint64_t i = 0; array && i < count; ++i)
    n += epsilonRelation(paradigm, group, epsilon, m, array[i]);
  return saturated(n);
}

std::int32_t countSubmotifs(const M2DMotif* array, std::uint64_t count, M2DMotif m) {
  std::uint64_t n = 0;
  for (std::uint64_t i = 0; array && i < count; ++i) n += compMember(m, array[i]);
  return saturated(n);
}

// Sums, over the motifs of m's own layer related to m, how many motifs of layer k hold each. A
// motif of layer k that holds two of them counts twice.
double l_presence(int paradigm, int group, int k, double epsilon, M2DMotif m, M2DMotifList ML) {
  const std::uint64_t c = pointsOf(m).size();
  // Keeps the casts of c to int below in range.
  if (c > INT_MAX) return 0;
  const M2DMotifLayer own = genMotifLayer(&ML, int(c)), larger = genMotifLayer(&ML, k);
  std::uint64_t sum = 0;
  for (std::uint64_t i = 0; own.M2D_motif && i < own.length; ++i)
    if (epsilonRelation(paradigm, group, epsilon, m, own.M2D_motif[i]))
      sum += std::uint64_t(countSubmotifs(larger.M2D_motif, larger.length, own.M2D_motif[i]));
  return melodic::scaled(sum, std::int64_t(c) - k);
}

// The downward counterpart of l_presence: each motif of layer k contained in m adds the number of
// motifs in that layer it is related to. Equal motifs each add their share.
double l_content(int paradigm, int group, int k, double epsilon, M2DMotif m, M2DMotifList ML) {
  const std::uint64_t c = pointsOf(m).size();
  if (c > INT_MAX) return 0;
  const M2DMotifLayer smaller = genMotifLayer(&ML, k);
  std::uint64_t sum = 0;
  for (std::uint64_t i = 0; smaller.M2D_motif && i < smaller.length; ++i)
    if (compMember(smaller.M2D_motif[i], m))
      sum += std::uint64_t(EpsiCount(smaller.M2D_motif, smaller.length, paradigm, group, epsilon,
                                     smaller.M2D_motif[i]));
  return melodic::scaled(sum, k - std::int64_t(c));
}

M2DMotif weightedMotif(int paradigm, int group, int K, double epsilon, M2DMotif m,
                       M2DMotifList ML) {
  // Clears values of an earlier weighing, so that the early return gives zeros. m is a copy, but
  // its points are still the caller's array.
  m.presence = m.content = m.weight = 0;
  const std::uint64_t c = pointsOf(m).size();
  if (c < 2 || c > INT_MAX) return m;
  const M2DMotifLayer own = genMotifLayer(&ML, int(c));
  const double E = EpsiCount(own.M2D_motif, own.length, paradigm, group, epsilon, m);
  // Layers beyond the list's add nothing.
  const std::int64_t top = std::min<std::int64_t>(K, std::int64_t(ML.layer ? ML.length : 0) - 1);
  // Both sums start from the count in m's own layer; presence then climbs and content descends.
  // With c = 3 and top = 4, presence adds layer 4 and content adds layer 2.
  m.presence = m.content = E;
  for (std::int64_t k = std::int64_t(c) + 1; k <= top; ++k)
    m.presence += l_presence(paradigm, group, int(k), epsilon, m, ML);
  for (std::int64_t k = 2; k <= std::min<std::int64_t>(std::int64_t(c) - 1, top); ++k)
    m.content += l_content(paradigm, group, int(k), epsilon, m, ML);
  m.weight = m.presence * m.content;
  return m;
}

void mergeMotif(M2DWeightPoint* array, std::uint64_t count, M2DMotif m) {
  for (const M2DPoint& q : pointsOf(m))
    for (std::uint64_t i = 0; array && i < count; ++i)
      if (array[i].E == q.E && array[i].H == q.H) {
        array[i].weight += m.weight;
        // Only the first equal entry takes the weight, but a point repeated in m adds it once per
        // occurrence.
        break;
      }
}

void mergeArcolWeightList(M2DWeightPoint* array, std::uint64_t count, const M2DMotif* motifs,
                          std::uint64_t n) {
  for (std::uint64_t i = 0; motifs && i < n; ++i) mergeMotif(array, count, motifs[i]);
}

M2DWeightList defaultList(M2DMotif points) {
  const Points p = pointsOf(points);
  // M2D_clean compacts in place, so it is given a copy. distinct points into that copy, which must
  // last until the list is filled.
  kernel::Block<M2DPoint> copy(kernel::allocate<M2DPoint>(p.size()));
  std::copy(p.begin(), p.end(), copy.get());
  const M2DMotif distinct = M2D_clean({copy.get(), p.size(), 0, 0, 0});
  M2DWeightList list{kernel::allocate<M2DWeightPoint>(distinct.length), distinct.length};
  for (std::uint64_t i = 0; i < distinct.length; ++i)
    list.M2D_wP[i] = {distinct.M2D_comp[i].E, distinct.M2D_comp[i].H, 0};
  return list;
}

void releaseM2DMotif(M2DMotif* m) {
  if (!m) return;
  std::free(m->M2D_comp);
  *m = {};
}

// The point arrays go first, since the pointers to them sit in the motif array freed last.
// Clearing the record makes a second release do nothing.
void releaseM2DMotifLayer(M2DMotifLayer* layer) {
  if (!layer) return;
  for (std::uint64_t i = 0; layer->M2D_motif && i < layer->length; ++i)
    std::free(layer->M2D_motif[i].M2D_comp);
  std::free(layer->M2D_motif);
  *layer = {};
}

void releaseM2DMotifList(M2DMotifList* ML) {
  if (!ML) return;
  M2D_resizeMotifList(ML, 0);
  *ML = {};
}

void releaseM2DWeightList(M2DWeightList* list) {
  if (!list) return;
  std::free(list->M2D_wP);
  *list = {};
}

void releaseM2DWeightListArray(M2DWeightListArray* lists) {
  if (!lists) return;
  for (std::uint64_t k = 0; lists->lists && k < lists->length; ++k)
    releaseM2DWeightList(&lists->lists[k]);
  std::free(lists->lists);
  *lists = {};
}

void releaseM2DSignList(M2DSignList* signs) {
  if (!signs) return;
  std::free(signs->sign);
  *signs = {};
}

void M2D_resizeMotifList(M2DMotifList* ML, std::uint64_t length) {
  if (!ML) return;
  const std::uint64_t had = ML->layer ? ML->length : 0, kept = std::min(had, length);
  M2DMotifLayer* layers = ML->layer;
  if (length != had) {
    // If this throws, the list is still untouched, which build in MelodicLayers.cpp relies on.
    layers =
        length ? kernel::allocate<M2DMotifLayer>(length) : nullptr;  // before anything is freed
    // Kept layers move over by pointer, so only dropped ones are released below: from 5 layers to
    // 3, layers 0 to 2 move and 3 and 4 are freed.
    std::copy(ML->layer, ML->layer + kept, layers);
    std::fill(layers + kept, layers + length, M2DMotifLayer{});
  }
  for (std::uint64_t k = length; k < had; ++k) releaseM2DMotifLayer(&ML->layer[k]);
  if (layers != ML->layer) std::free(ML->layer);
  ML->layer = layers;
  ML->length = length;
  const std::int64_t top =
      length == 0 ? 0 : std::int64_t(std::min<std::uint64_t>(length - 1, INT32_MAX));
  // card may not pass the last index, so 3 layers allow at most 2; a lower card stays, as the
  // layers up to it are kept.
  if (ML->card > top) ML->card = std::int32_t(top);
}
}
