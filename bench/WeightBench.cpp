// Weights: building from 10^3 to 10^6 events (appended then sorted, and
// inserted one by one into a sorted weight), up to and including the first
// evaluation (which makes the event table), evaluation per point at 10^2,
// 10^4 and 10^6 events in one and two dimensions (scattered points, and
// points in ascending order), and a watcher of four weights of 10^4 events.
// Building should cost the same per event at every size; evaluation should
// grow with the logarithm of the event count only.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

#include "Frameworks/Ombrette/Weight/Weight.h"
#include "Frameworks/Ombrette/Weight/WeightWatcher.h"

namespace {

constexpr int PointCount = 1 << 18;

ns::Ref<MatrixEvent> point(std::uint8_t space, std::vector<double> coords) {
  return MatrixEvent::newFromPointerWithSpace(coords.data(), space);
}

// The k-th of n grid positions in a scattered order (a full cycle mod n).
std::int64_t scattered(std::int64_t k, std::int64_t n) { return (k * 7919 + 13) % n; }

// Events on a grid, added in a scattered order: n onsets (1-D), or sqrt(n)
// onsets of sqrt(n) pitches (2-D). Sorted first (insertion at its place) or
// after filling (appended, then one sort).
ns::Ref<Weight> makeWeight(std::uint8_t space, std::int64_t n, bool sortFirst = false) {
  auto w = ns::make<Weight>();
  w->setSpaceTo(space);
  if (sortFirst) w->sort();
  const auto side = static_cast<std::int64_t>(std::sqrt(static_cast<double>(n)));
  const std::int64_t count = space == 1 ? n : side * side;
  for (std::int64_t k = 0; k < count; ++k) {
    const std::int64_t i = scattered(k, count);
    if (space == 1)
      w->addWeightAtEHLDGC(std::sin(i * 0.7), i * 0.25, 0, 0, 0, 0, 0);
    else
      w->addWeightAtEHLDGC(std::cos(i * 0.3), (i / side) * 0.25, 40 + i % side, 0, 0, 0, 0);
  }
  w->sort();
  w->setTolerance(0.5);
  return w;
}

// Building costs per event, with the first evaluation; dropping the weight
// afterwards is timed on its own (drop_per_event, in seconds).
void build(benchmark::State& state, std::uint8_t space, bool sortFirst) {
  const std::int64_t n = state.range(0);
  const auto p = point(space, {1.3, 41.5});
  double dropped = 0;
  for (auto _ : state) {
    auto w = makeWeight(space, n, sortFirst);
    benchmark::DoNotOptimize(w->splineAt(p.get()));
    state.PauseTiming();
    const auto start = std::chrono::steady_clock::now();
    w = nullptr;
    dropped += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.ResumeTiming();
  }
  const double events = static_cast<double>(n) * static_cast<double>(state.iterations());
  state.counters["per_event"] =
      benchmark::Counter(events, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["drop_per_event"] = dropped / events;
}

void BM_BuildAppended(benchmark::State& state) { build(state, 1, false); }
void BM_BuildInserted(benchmark::State& state) { build(state, 1, true); }
void BM_BuildAppended2D(benchmark::State& state) { build(state, 3, false); }
BENCHMARK(BM_BuildAppended)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildInserted)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildAppended2D)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMillisecond);

// One weight per size and space, kept between the cases that use it.
Weight& cachedWeight(std::uint8_t space, std::int64_t n) {
  static std::map<std::pair<int, std::int64_t>, ns::Ref<Weight>> weights;
  auto& w = weights[{space, n}];
  if (!w) w = makeWeight(space, n);
  return *w;
}

// Points over the weight's box and its margins, scattered or ascending in x.
std::vector<ns::Ref<MatrixEvent>> makePoints(std::uint8_t space, std::int64_t n, bool ascending) {
  const double side = std::sqrt(static_cast<double>(n));
  const double xmax = space == 1 ? n * 0.25 : side * 0.25;
  std::vector<ns::Ref<MatrixEvent>> points;
  points.reserve(PointCount);
  for (int k = 0; k < PointCount; ++k) {
    const double fx =
        ascending ? static_cast<double>(k) / PointCount : std::fmod(k * 0.6180339887, 1.0);
    const double x = fx * (xmax + 1) - 0.5;
    const double y = 39.5 + std::fmod(k * 0.4142135623, 1.0) * (side + 1);
    points.push_back(space == 1 ? point(1, {x}) : point(3, {x, y}));
  }
  return points;
}

void evaluate(benchmark::State& state, std::uint8_t space, bool ascending) {
  const std::int64_t n = state.range(0);
  const Weight& w = cachedWeight(space, n);
  const auto points = makePoints(space, n, ascending);
  // The first evaluation makes the weight's event table.
  benchmark::DoNotOptimize(w.splineAt(points[0].get()));
  std::size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(w.splineAt(points[k].get()));
    if (++k == points.size()) k = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Scattered1D(benchmark::State& state) { evaluate(state, 1, false); }
void BM_Scattered2D(benchmark::State& state) { evaluate(state, 3, false); }
void BM_Ascending1D(benchmark::State& state) { evaluate(state, 1, true); }
void BM_Ascending2D(benchmark::State& state) { evaluate(state, 3, true); }
BENCHMARK(BM_Scattered1D)->Arg(100)->Arg(10000)->Arg(1000000);
BENCHMARK(BM_Scattered2D)->Arg(100)->Arg(10000)->Arg(1000000);
BENCHMARK(BM_Ascending1D)->Arg(100)->Arg(10000)->Arg(1000000);
BENCHMARK(BM_Ascending2D)->Arg(100)->Arg(10000)->Arg(1000000);

// Peer: one read of memory at a place no prefetch foresees, as a chase
// through a random cycle over 8 and 16 MB (the coordinates and values of a
// weight of 10^6 events).
void BM_MemoryRead(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0)) / sizeof(std::size_t);
  std::vector<std::size_t> next(n);
  std::iota(next.begin(), next.end(), std::size_t{0});
  std::mt19937_64 random(7);
  // Sattolo's shuffle: a single cycle through every slot.
  for (std::size_t i = n - 1; i > 0; --i)
    std::swap(next[i], next[std::uniform_int_distribution<std::size_t>(0, i - 1)(random)]);
  std::size_t k = 0;
  for (auto _ : state) {
    k = next[k];
    benchmark::DoNotOptimize(k);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MemoryRead)->Arg(8 << 20)->Arg(16 << 20);

// Four weights of 10^4 events (two over E, two over E and H, every second
// one deformed) at scattered note events over E, H and L.
void BM_WeightWatcher(benchmark::State& state) {
  const std::int64_t n = state.range(0);
  auto watcher = ns::make<WeightWatcher>();
  const std::uint8_t spaces[] = {1, 3, 1, 3};
  for (std::uint32_t i = 0; i < 4; ++i) {
    watcher->addWeightObject(&cachedWeight(spaces[i], n));
    watcher->setDeformationAt(i % 2 ? 0.3 : 0, i);
  }
  const double side = std::sqrt(static_cast<double>(n));
  std::vector<ns::Ref<MatrixEvent>> notes;
  for (int k = 0; k < PointCount; ++k)
    notes.push_back(point(7, {std::fmod(k * 0.618, 1.0) * side * 0.25, 40.0 + k % 90, 64}));
  benchmark::DoNotOptimize(watcher->weightSumAt(notes[0].get()));
  std::size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(watcher->weightSumAt(notes[k].get()));
    if (++k == notes.size()) k = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WeightWatcher)->Arg(10000);

}  // namespace
