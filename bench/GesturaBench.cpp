// Performance scores: a stemma of depth 3 (three operators, each watching a
// weight over E of 10^3 events) beside a sibling branch, over kernels of
// 10^3 and 10^4 notes (E, H, L, D): the leaf's field at every event,
// performing the leaves, and one weight changed with the re-performance it
// causes (the changed subtree only). Then closest points: a segment and a
// triangle in three dimensions beside libccd on the same points (its
// point-segment and point-triangle distances), and walls of 4, 8 and 32
// corners. Field and performing should cost the same per event at both
// sizes; a weight change should cost what its subtree performs.

#include <benchmark/benchmark.h>
#include <ccd/vec3.h>

#include <array>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "Frameworks/Gestura/PerformanceOperator.h"
#include "Frameworks/Gestura/SimplexGeometry.h"

namespace {

using ns::Ref;

constexpr std::uint8_t E = 1, H = 2, L = 4, D = 8;

Ref<MatrixEvent> eventOf(std::uint8_t space, std::vector<double> coords) {
  return MatrixEvent::newFromPointerWithSpace(coords.data(), space);
}

// Notes as an import gives them: onsets rising by varied steps, chords of
// one to three pitches, velocities and durations that vary.
Ref<ns::Array> notes(std::int64_t n) {
  std::mt19937 random(5);
  std::uniform_int_distribution<int> pitch(40, 90), velocity(30, 110), chord(1, 3);
  std::uniform_real_distribution<double> step(0.125, 1.0), length(0.1, 2.0);
  auto list = ns::Array::mutableArray();
  double onset = 0;
  while (static_cast<std::int64_t>(list->count()) < n) {
    onset += step(random);
    for (int c = chord(random); c > 0 && static_cast<std::int64_t>(list->count()) < n; --c)
      list->addObject(eventOf(
          E | H | L | D, {onset, double(pitch(random)), double(velocity(random)), length(random)}));
  }
  return list;
}

// A weight over E of 10^3 events spread over the kernel's onsets.
Ref<Weight> onsetWeight(double last, int seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> value(0.5, 1.5);
  auto w = ns::make<Weight>();
  w->setSpaceTo(E);
  for (int i = 0; i < 1000; ++i) w->addWeightAtEHLDGC(value(random), last * i / 999, 0, 0, 0, 0, 0);
  w->sort();
  return w;
}

struct Stemma {
  explicit Stemma(std::int64_t n) {
    root->setKernel(notes(n).get());
    const double last = root->frameEndAt(0);
    LocalGestura* mother = root.get();
    for (int depth = 0; depth < 3; ++depth) {
      auto* op = ns::as<PerformanceOperator>(
          mother->makeDaughterWithOperator(&PerformanceOperator::staticClass()));
      op->setSpaceTo(depth == 1 ? E | D : E);
      op->setFieldIsParallelAtTo(0, depth == 1);
      op->weightWatcher()->addWeightObject(onsetWeight(last, depth).get());
      chain.push_back(op);
      mother = op;
    }
    sibling = ns::as<PerformanceOperator>(
        root->makeDaughterWithOperator(&PerformanceOperator::staticClass()));
    sibling->setSpaceTo(E);
    sibling->weightWatcher()->addWeightObject(onsetWeight(last, 9).get());
    root->setPerformanceDepth(-1);
  }
  Ref<LocalGestura> root = ns::make<LocalGestura>();
  std::vector<PerformanceOperator*> chain;
  PerformanceOperator* sibling = nullptr;
};

Stemma& stemmaOf(std::int64_t n) {
  static std::map<std::int64_t, std::unique_ptr<Stemma>> made;
  auto& s = made[n];
  if (!s) s = std::make_unique<Stemma>(n);
  return *s;
}

void perEvent(benchmark::State& state, std::int64_t n) {
  state.counters["per_event"] =
      benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_LeafField(benchmark::State& state) {
  Stemma& s = stemmaOf(state.range(0));
  const std::vector<Ref<ns::Object>> kernel = s.root->kernel()->myArray()->items();
  for (auto _ : state)
    for (const auto& e : kernel)
      benchmark::DoNotOptimize(
          s.chain.back()->performanceFieldPointerAt(static_cast<MatrixEvent*>(e.get())));
  perEvent(state, state.range(0));
}
BENCHMARK(BM_LeafField)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PerformLeaves(benchmark::State& state) {
  Stemma& s = stemmaOf(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    s.root->invalidate();
    state.ResumeTiming();
    benchmark::DoNotOptimize(s.root->makePerformedLGList());
  }
  perEvent(state, state.range(0));
}
BENCHMARK(BM_PerformLeaves)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The middle operator's weight changes: its subtree (two operators) is
// performed again, the sibling stays calculated.
void BM_WeightChangeAndReperform(benchmark::State& state) {
  Stemma& s = stemmaOf(state.range(0));
  s.root->makePerformedLGList();
  double factor = 1;
  std::int64_t siblingRecomputed = 0;
  for (auto _ : state) {
    factor = factor == 1 ? 1.25 : 1;
    s.chain[1]->weightWatcher()->setBaryWeightAt(factor, 0);
    s.root->makePerformedLGList();
    siblingRecomputed += !s.sibling->isCalculated();
  }
  state.counters["sibling_recomputed"] = static_cast<double>(siblingRecomputed);
  perEvent(state, state.range(0));
}
BENCHMARK(BM_WeightChangeAndReperform)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// ---- closest points

constexpr int PointCount = 4096;

struct Points {
  std::vector<std::array<double, 3>> x, a, b, c;
  Points() {
    std::mt19937 random(3);
    std::uniform_real_distribution<double> coordinate(-10, 10);
    auto one = [&] {
      return std::array<double, 3>{coordinate(random), coordinate(random), coordinate(random)};
    };
    for (int i = 0; i < PointCount; ++i) {
      x.push_back(one());
      a.push_back(one());
      b.push_back(one());
      c.push_back(one());
    }
  }
};

const Points& points() {
  static const Points p;
  return p;
}

ccd_vec3_t vec(const std::array<double, 3>& p) { return {{p[0], p[1], p[2]}}; }

void perPoint(benchmark::State& state) {
  state.counters["per_point"] =
      benchmark::Counter(static_cast<double>(PointCount) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Our kernel on plain coordinates, with its corners given as m points.
void kernel(benchmark::State& state, int m) {
  const Points& p = points();
  for (auto _ : state)
    for (int i = 0; i < PointCount; ++i) {
      double corners[9];
      for (int j = 0; j < 3; ++j) {
        corners[j] = p.a[i][j];
        corners[3 + j] = p.b[i][j];
        corners[6 + j] = p.c[i][j];
      }
      double bary[3];
      benchmark::DoNotOptimize(
          simplex_geometry::closestPoint(corners, m, 3, p.x[i].data(), true, bary));
    }
  perPoint(state);
}

// The same through simplices and events, as the field operator asks.
void objects(benchmark::State& state, int m) {
  const Points& p = points();
  std::vector<Ref<Simplex>> simplices;
  std::vector<Ref<MatrixEvent>> events;
  for (int i = 0; i < PointCount; ++i) {
    auto s = ns::make<Simplex>();
    s->initWithSpaceAndDimension(E | H | L, static_cast<std::uint32_t>(m - 1));
    for (int k = 0; k < m; ++k) {
      const auto& corner = k == 0 ? p.a[i] : k == 1 ? p.b[i] : p.c[i];
      s->replacePointAtWith(k, eventOf(E | H | L, {corner[0], corner[1], corner[2]}).get());
    }
    simplices.push_back(s);
    events.push_back(eventOf(E | H | L, {p.x[i][0], p.x[i][1], p.x[i][2]}));
  }
  for (auto _ : state)
    for (int i = 0; i < PointCount; ++i) {
      simplices[i]->calculateForEvent(nullptr);
      benchmark::DoNotOptimize(simplices[i]->minimalSimplexPointTo(events[i].get()));
    }
  perPoint(state);
}

// libccd's distance of the same points.
template <class Distance>
void ccd(benchmark::State& state, Distance distance) {
  const Points& p = points();
  for (auto _ : state)
    for (int i = 0; i < PointCount; ++i) {
      ccd_vec3_t witness;
      benchmark::DoNotOptimize(
          distance(vec(p.x[i]), vec(p.a[i]), vec(p.b[i]), vec(p.c[i]), witness));
    }
  perPoint(state);
}

void BM_SegmentKernel(benchmark::State& state) { kernel(state, 2); }
void BM_SegmentSimplex(benchmark::State& state) { objects(state, 2); }
void BM_SegmentCcd(benchmark::State& state) {
  ccd(state, [](ccd_vec3_t x, ccd_vec3_t a, ccd_vec3_t b, ccd_vec3_t, ccd_vec3_t& w) {
    return ccdVec3PointSegmentDist2(&x, &a, &b, &w);
  });
}
void BM_TriangleKernel(benchmark::State& state) { kernel(state, 3); }
void BM_TriangleSimplex(benchmark::State& state) { objects(state, 3); }
void BM_TriangleCcd(benchmark::State& state) {
  ccd(state, [](ccd_vec3_t x, ccd_vec3_t a, ccd_vec3_t b, ccd_vec3_t c, ccd_vec3_t& w) {
    return ccdVec3PointTriDist2(&x, &a, &b, &c, &w);
  });
}
BENCHMARK(BM_SegmentKernel);
BENCHMARK(BM_SegmentSimplex);
BENCHMARK(BM_SegmentCcd);
BENCHMARK(BM_TriangleKernel);
BENCHMARK(BM_TriangleSimplex);
BENCHMARK(BM_TriangleCcd);

// Walls of a frame box of 3, 4 and 6 dimensions: 4, 8 and 32 corners.
void BM_Wall(benchmark::State& state) {
  const auto space = static_cast<std::uint8_t>(state.range(0));
  auto score = ns::make<LocalGestura>();
  Frame frame;
  for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = {0, 4.0 + i};
  score->initWithLGFrame(frame);
  const Ref<LGInitialSet> wall = LGInitialSet::newWallForLGInSpaceAt(score.get(), space, 1);
  Simplex* s = wall->simplex();
  std::mt19937 random(4);
  std::uniform_real_distribution<double> coordinate(-3, 9);
  std::vector<Ref<MatrixEvent>> events;
  const std::int32_t n = s->dimension();
  for (int i = 0; i < PointCount; ++i) {
    std::vector<double> x(static_cast<std::size_t>(n));
    for (double& v : x) v = coordinate(random);
    events.push_back(eventOf(space, x));
  }
  for (auto _ : state)
    for (const auto& e : events) {
      s->calculateForEvent(nullptr);
      benchmark::DoNotOptimize(s->minimalSimplexPointTo(e.get()));
    }
  state.counters["corners"] = s->pointCount();
  perPoint(state);
}
BENCHMARK(BM_Wall)->Arg(E | H | L)->Arg(E | H | L | D)->Arg(63);

}  // namespace
