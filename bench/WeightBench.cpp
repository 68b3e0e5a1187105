// Weight evaluation: 1-D and 2-D weights of 10^2..10^4 events evaluated
// over 10^6 points, and a watcher of four weights over 10^5 events. A
// sorted weight finds its neighbours by binary search, so the cost per
// point grows with the logarithm of the event count.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Frameworks/Ombrette/Weight/Weight.h"
#include "Frameworks/Ombrette/Weight/WeightWatcher.h"

namespace {

constexpr int PointCount = 1'000'000;

ns::Ref<MatrixEvent> point(std::uint8_t space, std::vector<double> coords) {
  return MatrixEvent::newFromPointerWithSpace(coords.data(), space);
}

// Events on a grid: n onsets (1-D), or sqrt(n) onsets of sqrt(n) pitches (2-D).
ns::Ref<Weight> makeWeight(std::uint8_t space, int n) {
  auto w = ns::make<Weight>();
  w->setSpaceTo(space);
  if (space == 1) {
    for (int i = 0; i < n; ++i) w->addWeightAtEHLDGC(std::sin(i * 0.7), i * 0.25, 0, 0, 0, 0, 0);
  } else {
    const int side = static_cast<int>(std::sqrt(n));
    for (int i = 0; i < side; ++i)
      for (int j = 0; j < side; ++j)
        w->addWeightAtEHLDGC(std::cos(i * 0.3 + j), i * 0.25, 40 + j, 0, 0, 0, 0);
  }
  w->sort();
  w->setTolerance(0.5);
  return w;
}

std::vector<ns::Ref<MatrixEvent>> makePoints(std::uint8_t space, double xmax, double ymax,
                                             int count) {
  std::vector<ns::Ref<MatrixEvent>> points;
  points.reserve(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) {
    const double x = std::fmod(k * 0.6180339887, 1.0) * xmax;
    const double y = 40 + std::fmod(k * 0.4142135623, 1.0) * ymax;
    points.push_back(space == 1 ? point(1, {x}) : point(3, {x, y}));
  }
  return points;
}

void evaluate(benchmark::State& state, std::uint8_t space) {
  const int n = static_cast<int>(state.range(0));
  auto w = makeWeight(space, n);
  const double xmax = space == 1 ? n * 0.25 : std::sqrt(n) * 0.25;
  const auto points = makePoints(space, xmax, std::sqrt(n), PointCount);
  std::size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(w->splineAt(points[k].get()));
    if (++k == points.size()) k = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Weight1D(benchmark::State& state) { evaluate(state, 1); }
void BM_Weight2D(benchmark::State& state) { evaluate(state, 3); }
BENCHMARK(BM_Weight1D)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_Weight2D)->Arg(100)->Arg(1000)->Arg(10000);

// Four weights (two over E, two over E and H) at 10^5 note events over E, H and L.
void BM_WeightWatcher(benchmark::State& state) {
  const int events = static_cast<int>(state.range(0));
  auto watcher = ns::make<WeightWatcher>();
  std::vector<ns::Ref<Weight>> weights{makeWeight(1, 1000), makeWeight(1, 100),
                                       makeWeight(3, 1000), makeWeight(3, 100)};
  for (std::size_t i = 0; i < weights.size(); ++i) {
    watcher->addWeightObject(weights[i].get());
    watcher->setDeformationAt(i % 2 ? 0.3 : 0, static_cast<std::uint32_t>(i));
  }
  std::vector<ns::Ref<MatrixEvent>> notes;
  for (int k = 0; k < events; ++k)
    notes.push_back(point(7, {std::fmod(k * 0.618, 1.0) * 250, 40.0 + k % 30, 64}));
  std::size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(watcher->weightSumAt(notes[k].get()));
    if (++k == notes.size()) k = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WeightWatcher)->Arg(100000);

}  // namespace
