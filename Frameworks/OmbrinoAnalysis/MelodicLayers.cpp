// Motif layers: made from the layer below, each motif extended by the points
// an onset-sorted index names, and counted before any is made by a window
// over the onsets.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "Frameworks/OmbrinoAnalysis/KernelHeap.h"
#include "Frameworks/OmbrinoAnalysis/MelodicForms.h"
#include "Frameworks/OmbrinoAnalysis/MelodicOwners.h"
#include "Frameworks/OmbrinoAnalysis/MelodicRoad.h"
#include "Frameworks/OmbrinoAnalysis/MelodicWeights.h"

using melodic::Points;
using melodic::pointsOf;

namespace {

using LayerOwner = M2DMotifLayerOwner;
using MotifOwner = M2DMotifOwner;

void append(LayerOwner& layer, MotifOwner motif) {
  M2DMotifLayer& l = layer.get();
  l.M2D_motif = kernel::withRoom(l.M2D_motif, l.length, l.length + 1);
  l.M2D_motif[l.length++] = motif.release();
}

bool increasing(Points p) {
  for (std::size_t i = 0; i + 1 < p.size(); ++i)
    if (!(p[i].E < p[i + 1].E)) return false;
  return true;
}

// The points by onset (then by index), those of NaN onset left out: such a
// point is never later than another.
class OnsetIndex {
 public:
  explicit OnsetIndex(Points points) : points_(points) {
    for (std::size_t i = 0; i < points.size(); ++i)
      if (!std::isnan(points[i].E)) order_.push_back(i);
    std::stable_sort(order_.begin(), order_.end(),
                     [&](std::size_t a, std::size_t b) { return points[a].E < points[b].E; });
  }
  // The indices, in list order, of the points of an onset above last and at
  // most span after first, as insPoint takes them.
  void candidates(double first, double last, double span, std::vector<std::size_t>& out) const {
    out.clear();
    const auto onset = [&](std::size_t i) { return points_[i].E; };
    auto from = std::partition_point(order_.begin(), order_.end(),
                                     [&](std::size_t i) { return !(onset(i) > last); });
    auto to = std::partition_point(from, order_.end(),
                                   [&](std::size_t i) { return !(onset(i) - first > span); });
    out.assign(from, to);
    if (!std::is_sorted(out.begin(), out.end())) std::sort(out.begin(), out.end());
  }

 private:
  Points points_;
  std::vector<std::size_t> order_;
};

LayerOwner singletons(Points points) {
  LayerOwner layer;
  for (const M2DPoint& q : points) append(layer, MotifOwner(PtList(q.E, q.H)));
  return layer;
}

// Layer k from layer k - 1: each motif with each later point within the span.
LayerOwner extend(const M2DMotifLayer& below, Points points, double span, const OnsetIndex& index,
                  melodic::Ticker& ticker, double from, double share) {
  LayerOwner layer;
  std::vector<std::size_t> next;
  for (std::uint64_t m = 0; below.M2D_motif && m < below.length; ++m) {
    const M2DMotif& P = below.M2D_motif[m];
    const Points p = pointsOf(P);
    ticker.tick(from + share * double(m) / double(below.length), 1 + p.size());
    if (p.empty()) continue;
    if (!increasing(p)) {
      // Not one genPow made: every later point goes through insPoint.
      for (const M2DPoint& q : points)
        if (q.E > p.back().E)
          if (MotifOwner r(insPoint(&q, span, P)); r->length > 0) append(layer, std::move(r));
      continue;
    }
    index.candidates(p.front().E, p.back().E, span, next);
    for (std::size_t i : next) {
      MotifOwner r(M2DMotif{kernel::allocate<M2DPoint>(p.size() + 1), p.size() + 1, 0, 0, 0});
      std::copy(p.begin(), p.end(), r->M2D_comp);
      r->M2D_comp[p.size()] = points[i];
      append(layer, std::move(r));
    }
  }
  return layer;
}

bool refused(const M2DMotifList* ML, int k, double span, Points points) {
  return !ML || !ML->layer || k < 1 || std::uint64_t(k) >= ML->length || !(span >= 0) ||
         points.empty();
}

// Layers up to k made from those the list holds, then stored; with a
// length, the list first takes that many layers (M2D_resizeMotifList), at
// the end too, so that a stop leaves everything as it was.
void build(M2DMotifList& ML, int k, double span, Points points, melodic::Ticker& ticker,
           std::optional<std::uint64_t> length = std::nullopt) {
  const bool sameSpan = ML.span == span;
  std::int64_t card = std::max(ML.card, 0);
  if (length) card = std::min<std::int64_t>(card, std::int64_t(*length) - 1);
  const int first = sameSpan ? int(card) + 1 : 1;
  std::vector<LayerOwner> made;
  if (first <= k) {
    made.reserve(std::size_t(k - first + 1));
    const OnsetIndex index(k > 1 ? points : Points());
    for (int j = first; j <= k; ++j) {
      const double share = 1.0 / double(k - first + 1), from = share * double(j - first);
      if (j == 1)
        made.push_back(singletons(points));
      else
        made.push_back(extend(made.empty() ? ML.layer[j - 1] : made.back().get(), points, span,
                              index, ticker, from, share));
    }
  }
  if (length) M2D_resizeMotifList(&ML, *length);
  if (made.empty()) return;
  for (int j = first; j <= k; ++j) {
    releaseM2DMotifLayer(&ML.layer[j]);
    ML.layer[j] = made[std::size_t(j - first)].release();
  }
  // Layers of the old span above k are stale.
  if (!sameSpan)
    for (std::uint64_t j = std::uint64_t(k) + 1; j < ML.length; ++j)
      releaseM2DMotifLayer(&ML.layer[j]);
  ML.card = k;
  ML.span = span;
}

std::uint64_t satAdd(std::uint64_t a, std::uint64_t b) {
  std::uint64_t r;
  return __builtin_add_overflow(a, b, &r) ? UINT64_MAX : r;
}

std::uint64_t satMul(std::uint64_t a, std::uint64_t b) {
  std::uint64_t r;
  return __builtin_mul_overflow(a, b, &r) ? UINT64_MAX : r;
}

// The product of (1 + m x) over the multiplicities of a sliding window of
// onsets, up to x^degree: a queue of two stacks, the front one holding the
// products from each entry to its end. Coefficients saturate; each is at
// most the whole window's, so one below UINT64_MAX is exact.
class WindowProduct {
 public:
  explicit WindowProduct(std::size_t degree) : width_(degree + 1), back_(width_, 0) {
    back_[0] = 1;
  }
  void push(std::uint64_t m) {
    backItems_.push_back(m);
    times(back_.data(), m);
  }
  void pop() {
    if (frontItems_ == 0) flip();
    --frontItems_;
    front_.resize(frontItems_ * width_);
  }
  // Coefficient t of the window's product, for t = 0..degree.
  void product(std::vector<std::uint64_t>& out) const {
    out.assign(width_, 0);
    if (frontItems_ == 0) {
      out = back_;
      return;
    }
    const std::uint64_t* f = front_.data() + (frontItems_ - 1) * width_;
    for (std::size_t t = 0; t < width_; ++t)
      for (std::size_t s = 0; s <= t; ++s) out[t] = satAdd(out[t], satMul(f[s], back_[t - s]));
  }

 private:
  void times(std::uint64_t* p, std::uint64_t m) const {
    for (std::size_t t = width_ - 1; t > 0; --t) p[t] = satAdd(p[t], satMul(p[t - 1], m));
  }
  // The back stack turned over: the oldest entry ends on top of the front.
  void flip() {
    std::vector<std::uint64_t> product(width_, 0);
    product[0] = 1;
    front_.clear();
    for (auto m = backItems_.rbegin(); m != backItems_.rend(); ++m) {
      times(product.data(), *m);
      front_.insert(front_.end(), product.begin(), product.end());
    }
    frontItems_ = backItems_.size();
    backItems_.clear();
    std::fill(back_.begin(), back_.end(), 0);
    back_[0] = 1;
  }
  std::size_t width_;
  std::vector<std::uint64_t> back_, backItems_, front_;
  std::size_t frontItems_ = 0;
};

}  // namespace

namespace melodic {

bool makeLayers(M2DMotifList& ML, int K, double span, M2DMotif points, const Progress& progress) {
  if (K < 0) return true;
  const std::uint64_t length = std::uint64_t(K) + 1;
  if (K < 1 || !(span >= 0) || pointsOf(points).empty()) {
    M2D_resizeMotifList(&ML, length);  // genPow would make nothing
    return true;
  }
  Ticker ticker(progress);
  try {
    build(ML, K, span, pointsOf(points), ticker, length);
  } catch (const Ticker::Stopped&) {
    return false;
  }
  return true;
}

}  // namespace melodic

extern "C" {

M2DMotifLayer genPow(M2DMotifList* ML, int k, double span, M2DMotif points) {
  if (refused(ML, k, span, pointsOf(points))) return {};
  const melodic::Progress none;
  melodic::Ticker ticker(none);
  build(*ML, k, span, pointsOf(points), ticker);
  return ML->layer[k];
}

void M2D_motifCounts(int K, double span, M2DMotif points, std::uint64_t* counts) {
  if (K < 0 || !counts) return;
  std::fill(counts, counts + K + 1, 0);
  const Points p = pointsOf(points);
  if (K == 0 || p.empty() || !(span >= 0)) return;
  counts[1] = p.size();
  // Distinct onsets with the number of points at each; a motif of k points
  // starting at onset g takes one point of each of k - 1 later onsets at
  // most the span after g.
  std::vector<double> onsets;
  for (const M2DPoint& q : p)
    if (!std::isnan(q.E)) onsets.push_back(q.E);
  std::sort(onsets.begin(), onsets.end());
  std::vector<double> g;
  std::vector<std::uint64_t> m;
  for (double e : onsets)
    if (g.empty() || g.back() != e) {
      g.push_back(e);
      m.push_back(1);
    } else {
      ++m.back();
    }
  const auto within = [&](std::size_t j, std::size_t i) { return !(g[j] - g[i] > span); };
  std::size_t widest = 0;
  for (std::size_t i = 0, end = 0; i < g.size(); ++i) {
    end = std::max(end, i + 1);
    while (end < g.size() && within(end, i)) ++end;
    widest = std::max(widest, end - i - 1);
  }
  const std::size_t degree = std::min<std::size_t>(std::size_t(K) - 1, widest);
  WindowProduct window(degree);
  std::vector<std::uint64_t> e;
  for (std::size_t i = 0, end = 0; i < g.size(); ++i) {
    if (end < i + 1) end = i + 1;
    while (end < g.size() && within(end, i)) window.push(m[end++]);
    window.product(e);
    for (std::size_t t = 1; t <= degree; ++t)
      counts[t + 1] = satAdd(counts[t + 1], satMul(m[i], e[t]));
    if (i + 1 < end) window.pop();
  }
}
}
