// The melodic weights on score-like melodies: motif layers (genPow), the
// weighting of the layers under each paradigm (group 4) and the weight list,
// with K = 3 and a span of about four onsets. Beside them, in the same run,
// the relation counts E(m) of the rigid paradigm under the identity group
// (a squared distance between centred motifs below epsilon) by nanoflann's
// KD-tree radius count, its counts checked equal to ours.
#include <benchmark/benchmark.h>

#include <nanoflann.hpp>
#include <random>
#include <vector>

#include "Frameworks/OmbrinoAnalysis/MelodicOwners.h"
#include "Frameworks/OmbrinoAnalysis/MelodicRoad.h"
#include "Frameworks/OmbrinoAnalysis/MelodicWeights.h"

namespace {

constexpr int K = 3;
constexpr double kSpan = 3;  // durations average 0.8 beats: about four onsets
// Squared distances of centred three-point motifs on this grid are multiples
// of 1/36: 1.01 lies clear of them, so rounding cannot split the two counts.
constexpr double kEpsilon[] = {0, 0.5, 0.02, 1.01};  // by paradigm

// A melody line: durations of a sixteenth to a half (eighths most), one
// onset in ten a two-note chord, pitches a walk of seconds and thirds with
// a leap now and then, within three octaves.
std::vector<M2DPoint> melody(std::size_t n) {
  std::mt19937 random(1);
  const double durations[] = {0.25, 0.5, 0.5, 0.5, 0.5, 1, 1, 1.5, 2};
  const int steps[] = {-2, -1, -1, 1, 1, 2, -3, 3, -4, 4, -7, 7, 0};
  std::vector<M2DPoint> points;
  double E = 0;
  int H = 67;
  while (points.size() < n) {
    points.push_back({E, double(H)});
    if (random() % 10 == 0 && points.size() < n) points.push_back({E, double(H - 4)});
    E += durations[random() % std::size(durations)];
    H += steps[random() % std::size(steps)];
    if (H < 48 || H > 84) H = 67 + (H < 48 ? 5 : -5);
  }
  return points;
}

M2DMotif view(std::vector<M2DPoint>& p) { return {p.data(), p.size(), 0, 0, 0}; }

M2DMotifListOwner layers(std::vector<M2DPoint>& points) {
  M2DMotifListOwner list;
  M2D_resizeMotifList(&list.get(), K + 1);
  for (int k = 1; k <= K; ++k) genPow(&list.get(), k, kSpan, view(points));
  return list;
}

std::uint64_t motifs(const M2DMotifList& list) {
  std::uint64_t n = 0;
  for (int k = 1; k <= K; ++k) n += list.layer[k].length;
  return n;
}

// The pairs of motifs of one layer, as the definitions compare them.
double pairs(const M2DMotifList& list) {
  double n = 0;
  for (int k = 2; k <= K; ++k) n += double(list.layer[k].length) * double(list.layer[k].length);
  return n;
}

void BM_genPow(benchmark::State& state) {
  std::vector<M2DPoint> points = melody(std::size_t(state.range(0)));
  std::uint64_t made = 0;
  for (auto _ : state) {
    M2DMotifListOwner list = layers(points);
    made = motifs(list.get());
    benchmark::DoNotOptimize(list->layer[K].M2D_motif);
  }
  state.counters["motifs"] = double(made);
  state.counters["per_motif"] = benchmark::Counter(
      double(made), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_genPow)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_arcolWeightList(benchmark::State& state) {
  std::vector<M2DPoint> points = melody(std::size_t(state.range(0)));
  M2DMotifListOwner list = layers(points);
  weightedGenMotifList(M2DRigid, 4, K, kEpsilon[M2DRigid], list.get());
  for (auto _ : state) {
    M2DWeightListOwner weights(arcolWeightList(M2DRigid, 4, K, 0, view(points), list.get()));
    benchmark::DoNotOptimize(weights->M2D_wP);
  }
  state.counters["per_motif"] = benchmark::Counter(
      double(motifs(list.get()) - list->layer[1].length),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_arcolWeightList)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_weightedGenMotifList(benchmark::State& state) {
  const int paradigm = int(state.range(0));
  std::vector<M2DPoint> points = melody(std::size_t(state.range(1)));
  M2DMotifListOwner list = layers(points);
  for (auto _ : state) weightedGenMotifList(paradigm, 4, K, kEpsilon[paradigm], list.get());
  const double weighed = double(motifs(list.get()) - list->layer[1].length);
  const auto inverted = benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert;
  state.counters["motifs"] = weighed;
  state.counters["per_motif"] = benchmark::Counter(weighed, inverted);
  state.counters["per_pair"] = benchmark::Counter(pairs(list.get()), inverted);
}
BENCHMARK(BM_weightedGenMotifList)
    ->ArgsProduct({{M2DDiastematic, M2DElastic, M2DRigid}, {100, 1000, 3000}})
    ->ArgNames({"paradigm", "n"})
    ->Unit(benchmark::kMillisecond);

// --- the rigid relation counts of layer 3, ours and nanoflann's -------------

struct CentredMotifs {
  std::vector<double> coords;  // 2 K per motif
  std::size_t kdtree_get_point_count() const { return coords.size() / (2 * K); }
  double kdtree_get_pt(std::size_t i, std::size_t d) const { return coords[i * 2 * K + d]; }
  template <class Box>
  bool kdtree_get_bbox(Box&) const {
    return false;
  }
};

CentredMotifs centred(const M2DMotifLayer& layer) {
  CentredMotifs c;
  for (std::uint64_t i = 0; i < layer.length; ++i) {
    const M2DMotif& m = layer.M2D_motif[i];
    const M2DPoint shift = minDist(m);
    for (int j = 0; j < K; ++j) {
      c.coords.push_back(m.M2D_comp[j].E + shift.E);
      c.coords.push_back(m.M2D_comp[j].H + shift.H);
    }
  }
  return c;
}

// Counts the points within the radius, as RadiusResultSet finds them.
struct CountWithin {
  double radius;
  std::size_t count = 0;
  void init() {}
  std::size_t size() const { return count; }
  bool full() const { return true; }
  bool addPoint(double dist, std::size_t) {
    if (dist < radius) ++count;
    return true;
  }
  double worstDist() const { return radius; }
};

std::vector<std::uint32_t> kdCounts(const CentredMotifs& motifs, double epsilon) {
  using Tree =
      nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<double, CentredMotifs>,
                                          CentredMotifs, 2 * K>;
  Tree tree(2 * K, motifs, nanoflann::KDTreeSingleIndexAdaptorParams(10));
  tree.buildIndex();
  std::vector<std::uint32_t> counts;
  for (std::size_t i = 0; i < motifs.kdtree_get_point_count(); ++i) {
    CountWithin within{epsilon};
    tree.findNeighbors(within, motifs.coords.data() + i * 2 * K, nanoflann::SearchParams());
    counts.push_back(std::uint32_t(within.count));
  }
  return counts;
}

void relationCounts(benchmark::State& state, bool peer) {
  std::vector<M2DPoint> points = melody(std::size_t(state.range(0)));
  M2DMotifListOwner list = layers(points);
  const M2DMotifLayer& layer = list->layer[K];
  const double epsilon = kEpsilon[M2DRigid];
  const std::vector<std::uint32_t> ours = melodic::relativeCounts(M2DRigid, 1, epsilon, layer, K);
  if (kdCounts(centred(layer), epsilon) != ours) {
    state.SkipWithError("the counts differ");
    return;
  }
  for (auto _ : state) {
    if (peer)
      benchmark::DoNotOptimize(kdCounts(centred(layer), epsilon).data());
    else
      benchmark::DoNotOptimize(melodic::relativeCounts(M2DRigid, 1, epsilon, layer, K).data());
  }
  double related = 0;
  for (std::uint32_t c : ours) related += c;
  state.counters["motifs"] = double(layer.length);
  state.counters["mean_E"] = related / double(layer.length);
  state.counters["per_motif"] =
      benchmark::Counter(double(layer.length), benchmark::Counter::kIsIterationInvariantRate |
                                                   benchmark::Counter::kInvert);
}

void BM_rigidCounts(benchmark::State& state) { relationCounts(state, false); }
void BM_rigidCounts_nanoflann(benchmark::State& state) { relationCounts(state, true); }
BENCHMARK(BM_rigidCounts)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_rigidCounts_nanoflann)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
