// Homology of sum complexes (vertices Z/n, facets the k-subsets whose sum mod
// n is 0 or 1) by the engine, with the dense Smith normal form of the tests
// beside it as the peer on the smaller sizes. Counters: faces per dimension
// and the time per boundary-matrix entry.

#include <benchmark/benchmark.h>

#include <string>

#include "tests/Figurel/HomologyTestSupport.h"

namespace {

using namespace homology_test;

// Every face of j >= 2 vertices is a boundary row of j entries.
double boundaryEntries(const std::vector<int>& faces) {
  double entries = 0;
  for (std::size_t d = 1; d < faces.size(); ++d) entries += static_cast<double>(faces[d]) * (d + 1);
  return entries;
}

// Runs one computation on the sum complex of the state's n and k; it answers
// the faces by dimension, which the counters report.
template <class Compute>
void onSumComplex(benchmark::State& state, Compute compute) {
  const auto facets =
      sumComplex(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), {0, 1});
  std::vector<int> faces;
  for (auto _ : state) {
    faces = compute(facets);
    benchmark::DoNotOptimize(faces.data());
  }
  for (std::size_t d = 0; d < faces.size(); ++d) state.counters["f" + std::to_string(d)] = faces[d];
  state.counters["entry"] =
      benchmark::Counter(boundaryEntries(faces) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_HomologyOfSumComplex(benchmark::State& state) {
  onSumComplex(state, [&state](const std::vector<Facet>& facets) {
    const EngineRun run = runEngine(facets);
    if (run.status != 0) state.SkipWithError("engine failed");
    return run.groups().faces;
  });
}
BENCHMARK(BM_HomologyOfSumComplex)
    ->ArgsProduct({benchmark::CreateDenseRange(8, 14, 1), {3, 4, 5}})
    ->Unit(benchmark::kMicrosecond);

void BM_DenseSmithOfSumComplex(benchmark::State& state) {
  onSumComplex(state, [](const std::vector<Facet>& facets) { return denseGroups(facets).faces; });
}
BENCHMARK(BM_DenseSmithOfSumComplex)
    ->ArgsProduct({benchmark::CreateDenseRange(8, 10, 1), {3, 4, 5}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
