// The metric weights on score-like onsets (eighths, one in five a rest) of
// 10^4 and 10^5 notes, as time per onset (s/onset): quantising on both paths,
// the weights for minimum lengths 2 and 8 and powers 1 and 2, and merging 8
// voices' weight lists. The peers do the same with libstdc++: std::lcm and
// std::gcd folds with std::sort and std::unique for quantising, std::merge
// and a pass adding equal onsets for merging. The same weights by NumPy are
// bench/metric_weights_numpy.py, on the index sets that
//
//   bench_Metric --write_index_sets=PREFIX
//
// writes to PREFIX-10000.txt and PREFIX-100000.txt (one index a line).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "Frameworks/OmbrinoAnalysis/MetricOwners.h"
#include "Frameworks/OmbrinoAnalysis/MetricWeights.h"

namespace {

// One fourth as an exact fraction. The peer's decimal path divides by it, so an onset of 1.5 beats
// lands on index 1.5 * 4 = 6.
constexpr _Fract quarter{1, 4, true};

// The eighths that sound, counted from 0 (the rests left out).
std::vector<std::int64_t> soundingEighths(std::int64_t n) {
  // The fixed seed makes every call with the same n give the same eighths, so the library, its
  // peer and the written index sets all work on one input.
  std::mt19937 random(108);
  std::vector<std::int64_t> eighths;
  // The loop ends on the number of eighths kept, not on k, so k runs to roughly 1.25 n.
  for (std::int64_t k = 0; std::int64_t(eighths.size()) < n; ++k)
    if (random() % 5 != 0) eighths.push_back(k);
  return eighths;
}

// In whole notes as a score writes them (3/8, 1/4, 1/2, 2/1), or in beats.
std::vector<_Fract> onsets(std::int64_t n, bool fractions) {
  std::vector<_Fract> out;
  for (std::int64_t k : soundingEighths(n)) {
    // Reduces k/8 to lowest terms: k = 6 gives g = 2 and 3/4, k = 16 gives 2/1. Since gcd(0, 8) is
    // 8, k = 0 becomes 0/1.
    const std::int64_t g = std::gcd(k, std::int64_t{8});
    out.push_back(fractions ? _Fract{double(k / g), std::uint64_t(8 / g), true}
                            : _Fract{0.5 * double(k), 1, false});
  }
  return out;
}

QuantListOwner indexSet(std::int64_t n) {
  const std::vector<_Fract> o = onsets(n, true);
  return QuantListOwner(makequantList(o.data(), o.size(), true, 0, quarter));
}

// The rate counts n onsets in every iteration and kInvert turns it into seconds per onset: 10000
// onsets in 2 ms read as 200 ns.
void perOnset(benchmark::State& state, std::int64_t n) {
  state.counters["s/onset"] = benchmark::Counter(
      double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_makequantList(benchmark::State& state) {
  const std::int64_t n = state.range(0);
  const std::vector<_Fract> o = onsets(n, state.range(1) != 0);
  for (auto _ : state) {
    // The owner goes out of scope in each pass, so its destructor is timed together with the
    // quantising.
    QuantListOwner list(makequantList(o.data(), o.size(), true, 0, quarter));
    benchmark::DoNotOptimize(list->indices);
  }
  perOnset(state, n);
}

// Sorting has to come first, because std::unique drops only neighbouring duplicates. The argument
// is taken by value so that a caller can move its vector in.
std::vector<int> sortedOnce(std::vector<int> indices) {
  std::sort(indices.begin(), indices.end());
  indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
  return indices;
}

void BM_QuantisationPeer(benchmark::State& state) {
  const std::int64_t n = state.range(0);
  const bool fractions = state.range(1) != 0;
  const std::vector<_Fract> o = onsets(n, fractions);
  _Fract mesh = quarter;
  benchmark::DoNotOptimize(mesh);  // a mesh known only at run time, as ours
  for (auto _ : state) {
    // Made anew in each pass, since sortedOnce takes the vector's contents away.
    std::vector<int> indices(o.size());
    if (fractions) {
      // The common denominator. The denominators from onsets divide 8, so L is at most 8 and L /
      // denominator leaves no remainder; with L = 8, 3/4 becomes index 6.
      const std::int64_t L = std::accumulate(
          o.begin(), o.end(), std::int64_t{1},
          [](std::int64_t l, const _Fract& f) { return std::lcm(l, std::int64_t(f.denominator)); });
      // Zero is the neutral start, as gcd(0, x) is x. It stays zero if every index is zero, which
      // is why the division below uses at least 1.
      std::int64_t G = 0;
      for (std::size_t k = 0; k < o.size(); ++k) {
        indices[k] = int(std::int64_t(o[k].numerator) * (L / std::int64_t(o[k].denominator)));
        G = std::gcd(G, std::int64_t(indices[k]));
      }
      for (int& i : indices) i = int(i / std::max<std::int64_t>(G, 1));
    } else {
      for (std::size_t k = 0; k < o.size(); ++k) {
        const double h = double(mesh.denominator) * o[k].numerator / mesh.numerator;
        // Rounds to the nearest index with halves going up: 2.5 becomes 3.
        indices[k] = int(h - std::floor(h) < 0.5 ? std::floor(h) : std::ceil(h));
      }
    }
    benchmark::DoNotOptimize(sortedOnce(std::move(indices)).data());
  }
  perOnset(state, n);
}

void BM_makescaList(benchmark::State& state) {
  const std::int64_t n = state.range(0);
  // Built before the loop, so quantising is not part of the measured time.
  const QuantListOwner list = indexSet(n);
  double sum = 0;
  for (auto _ : state) {
    const ScaledWeightListOwner weights(
        makescaList(int(state.range(1)), 1, double(state.range(2)), list.get()));
    // Reset in each pass, so the counter reports the sum of one pass however many are run. The
    // summing itself is timed.
    sum = 0;
    for (std::uint64_t j = 0; j < weights->count; ++j) sum += weights->points[j].weight;
  }
  perOnset(state, n);
  state.counters["weight sum"] = sum;
}

// 8 voices, each onset in one to three of them, each voice with its factor.
std::vector<std::vector<OnsetWeightPoint>> voices(std::int64_t n) {
  std::mt19937 random(8);
  std::vector<std::vector<OnsetWeightPoint>> lists(8);
  for (std::int64_t k : soundingEighths(n))
    for (int v = 0, count = 1 + random() % 3; v < count; ++v)
      lists[random() % 8].push_back({0.5 * double(k), 1 + double(random() % 1000) / 100});
  // One onset can draw the same voice twice. Such points are neighbours, because k only rises, and
  // their onsets are exactly equal, both being 0.5 * k; the first is kept. Each list thus ends up
  // strictly ascending, which the merging peer needs.
  for (auto& list : lists) {
    const auto end =
        std::unique(list.begin(), list.end(), [](auto& a, auto& b) { return a.E == b.E; });
    list.erase(end, list.end());
  }
  return lists;
}

ScaledWeightLists copied(const std::vector<std::vector<OnsetWeightPoint>>& lists) {
  ScaledWeightLists out;
  for (std::size_t v = 0; v < lists.size(); ++v) {
    // This malloc block passes to the owner, so the way it is allocated must keep matching the way
    // the owner releases it.
    auto* points =
        static_cast<OnsetWeightPoint*>(std::malloc(lists[v].size() * sizeof(OnsetWeightPoint)));
    std::copy(lists[v].begin(), lists[v].end(), points);
    // The factors rise from 0.5 for voice 0 to 2.25 for voice 7.
    out.add(ScaledWeightListOwner({0.5 + 0.25 * double(v), points, lists[v].size()}));
  }
  return out;
}

void BM_UniDistributor(benchmark::State& state) {
  const auto lists = voices(state.range(0));
  for (auto _ : state) {
    // Copying the input is kept out of the time, but the copy's destruction at the end of the pass
    // is not; the merging peer is timed the same way.
    state.PauseTiming();
    ScaledWeightLists input = copied(lists);
    state.ResumeTiming();
    benchmark::DoNotOptimize(UniDistributor(input.data(), input.size()).points);
  }
  perOnset(state, state.range(0));
}

void BM_MergePeer(benchmark::State& state) {
  const auto lists = voices(state.range(0));
  const auto byOnset = [](const OnsetWeightPoint& a, const OnsetWeightPoint& b) {
    return a.E < b.E;
  };
  for (auto _ : state) {
    state.PauseTiming();
    // A fresh copy is needed in each pass, because the factors are multiplied into the points in
    // place and would otherwise pile up.
    ScaledWeightLists input = copied(lists);
    state.ResumeTiming();
    std::vector<OnsetWeightPoint> merged, next;
    for (std::size_t v = 0; v < input.size(); ++v) {
      const ScaledWeightList& list = input[v];
      for (std::uint64_t j = 0; j < list.count; ++j) list.points[j].weight *= list.factor;
      // std::merge writes through the iterator and does not grow its target, so next must have its
      // full size beforehand.
      next.resize(merged.size() + list.count);
      std::merge(merged.begin(), merged.end(), list.points, list.points + list.count, next.begin(),
                 byOnset);
      // Rebuilds merged from next, adding up equal onsets. Weight 4 at factor 0.5 and weight 3 at
      // factor 1 on one onset give a single point of 5.
      merged.clear();
      for (const OnsetWeightPoint& p : next)
        if (!merged.empty() && merged.back().E == p.E)
          merged.back().weight += p.weight;
        else
          merged.push_back(p);
    }
    benchmark::DoNotOptimize(merged.data());
  }
  perOnset(state, state.range(0));
}

bool writeIndexSets(const std::string& prefix) {
  for (std::int64_t n : {10000, 100000}) {
    const std::string path = prefix + "-" + std::to_string(n) + ".txt";
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) return false;
    const QuantListOwner list = indexSet(n);
    for (std::uint64_t j = 0; j < list->count; ++j) std::fprintf(file, "%d\n", list->indices[j]);
    // Buffered output may fail only when it is flushed, so closing is checked too. A file already
    // finished for the smaller size stays in place.
    if (std::fclose(file) != 0) return false;
  }
  return true;
}

}  // namespace

// The second argument picks the path: 1 for fractions, 0 for decimals.
BENCHMARK(BM_makequantList)->ArgsProduct({{10000, 100000}, {1, 0}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuantisationPeer)
    ->ArgsProduct({{10000, 100000}, {1, 0}})
    ->Unit(benchmark::kMillisecond);
// The arguments are onsets, minimum length and power. Each of the eight combinations runs for a
// single pass, so its figure is one measurement, not an average.
BENCHMARK(BM_makescaList)
    ->ArgsProduct({{10000, 100000}, {2, 8}, {1, 2}})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
BENCHMARK(BM_UniDistributor)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergePeer)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  constexpr const char* flag = "--write_index_sets=";
  // Looked for before the benchmark library reads the arguments. When the flag is found, the
  // program writes the files and leaves without running a benchmark.
  for (int k = 1; k < argc; ++k)
    if (std::strncmp(argv[k], flag, std::strlen(flag)) == 0) {
      if (writeIndexSets(argv[k] + std::strlen(flag))) return 0;
      std::fprintf(stderr, "%s: could not write the index sets\n", argv[0]);
      return 1;
    }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
