// Performance scores: a stemma of depth 3 (three operators, each watching a
// weight over E of 10^3 events) beside a sibling branch, over kernels of
// 10^3 and 10^4 notes (E, H, L, D): the leaf's field at every event,
// performing the leaves, and one weight changed with the re-performance it
// causes (the changed subtree only). Then closest points: a segment and a
// triangle in three dimensions beside libccd on the same points (its
// point-segment and point-triangle distances), and walls of 4, 8 and 32
// corners. Field and performing should cost the same per event at both
// sizes; a weight change should cost what its subtree performs.
//
// The field operator: the same notes through two weighted operators and a
// field operator below them (the walls of onset and pitch in its default
// set), beside a sibling branch of its own, performed and re-performed after
// a weight change; and its integration beside Boost.Odeint's controlled
// Cash-Karp 5(4) and GSL's rkf45 with the same tolerances, on a plain field
// and on the score's own field.

#include <benchmark/benchmark.h>
#include <ccd/vec3.h>
#include <gsl/gsl_errno.h>
#include <gsl/gsl_odeiv2.h>

#include <QApplication>
#include <array>
#include <boost/numeric/odeint.hpp>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <vector>

#include "Frameworks/Gestura/GenericFieldOperator.h"
#include "Frameworks/Gestura/PerformanceOperator.h"
#include "Frameworks/Gestura/SimplexGeometry.h"

namespace {

using ns::Ref;

constexpr std::uint8_t E = 1, H = 2, L = 4, D = 8;
constexpr std::int32_t OnsetFlag = 0, PitchFlag = 1;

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

// One stemma of each kind and size, made when first asked for.
template <class S>
S& madeOf(std::int64_t n) {
  static std::map<std::int64_t, std::unique_ptr<S>> made;
  auto& s = made[n];
  if (!s) s = std::make_unique<S>(n);
  return *s;
}
Stemma& stemmaOf(std::int64_t n) { return madeOf<Stemma>(n); }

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

// Each iteration performs the leaves of the invalidated stemma.
void performLeaves(benchmark::State& state, LocalGestura& root) {
  for (auto _ : state) {
    state.PauseTiming();
    root.invalidate();
    state.ResumeTiming();
    benchmark::DoNotOptimize(root.makePerformedLGList());
  }
  perEvent(state, state.range(0));
}

// Each iteration changes the watcher's first weight and performs the
// stemma again; answers in how many the sibling was touched.
std::int64_t changeAndReperform(benchmark::State& state, LocalGestura& root, WeightWatcher& w,
                                const std::function<bool()>& siblingTouched) {
  root.makePerformedLGList();
  double factor = 1;
  std::int64_t touched = 0;
  for (auto _ : state) {
    factor = factor == 1 ? 1.25 : 1;
    w.setBaryWeightAt(factor, 0);
    root.makePerformedLGList();
    touched += siblingTouched();
  }
  perEvent(state, state.range(0));
  return touched;
}

void BM_PerformLeaves(benchmark::State& state) {
  performLeaves(state, *stemmaOf(state.range(0)).root);
}
BENCHMARK(BM_PerformLeaves)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The middle operator's weight changes: its subtree (two operators) is
// performed again, the sibling stays calculated.
void BM_WeightChangeAndReperform(benchmark::State& state) {
  Stemma& s = stemmaOf(state.range(0));
  state.counters["sibling_recomputed"] = static_cast<double>(changeAndReperform(
      state, *s.root, *s.chain[1]->weightWatcher(), [&] { return !s.sibling->isCalculated(); }));
}
BENCHMARK(BM_WeightChangeAndReperform)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// ---- the field operator

}  // namespace

// A field operator that counts its field evaluations (the cached ones not).
class CountingFieldOperator : public GenericFieldOperator {
  NS_CLASS(CountingFieldOperator)
 public:
  PerformanceField calcPerformanceFieldAt(PerformanceField v, MatrixEvent* e) override {
    ++evaluations;
    return GenericFieldOperator::calcPerformanceFieldAt(v, e);
  }
  std::uint64_t evaluations = 0;
};

NS_REGISTER_CLASS(CountingFieldOperator, GenericFieldOperator, 0)

namespace {

// Root, two weighted operators and a field operator; beside them a weighted
// operator with a field operator of its own. The operators above the field
// operators leave onset and pitch out of their hierarchies, so the walls of
// E and H enter the default sets: E' = w(E), H' = 1 is followed back to the
// first of them.
// Performing shows the progress panel.
void ensureApplication() {
  static int argc = 1;
  static char name[] = "bench_Gestura";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return new QApplication(argc, argv);
  }();
  (void)app;
}

struct FieldStemma {
  explicit FieldStemma(std::int64_t n) {
    ensureApplication();
    root->setKernel(notes(n).get());
    const double last = root->frameEndAt(0);
    auto weighted = [&](LocalGestura* mother, int seed) {
      auto* op = ns::as<PerformanceOperator>(
          mother->makeDaughterWithOperator(&PerformanceOperator::staticClass()));
      op->setSpaceTo(E);
      op->weightWatcher()->addWeightObject(onsetWeight(last, seed).get());
      return op;
    };
    auto fieldBelow = [](PerformanceOperator* op) {
      op->setHierarchyAtTo(OnsetFlag, false);
      op->setHierarchyAtTo(PitchFlag, false);
      GenericFieldOperator::applyTo(CountingFieldOperator::staticClass(), nullptr, op);
      return ns::as<CountingFieldOperator>(op->daughterAt(0));
    };
    chain.push_back(weighted(root.get(), 1));
    chain.push_back(weighted(chain[0], 2));
    field = fieldBelow(chain[1]);
    field->setCmax(100000);
    sibling = fieldBelow(weighted(root.get(), 3));
    sibling->setCmax(100000);
    root->setPerformanceDepth(-1);
  }
  Ref<LocalGestura> root = ns::make<LocalGestura>();
  std::vector<PerformanceOperator*> chain;
  CountingFieldOperator* field = nullptr;
  CountingFieldOperator* sibling = nullptr;
};

FieldStemma& fieldStemmaOf(std::int64_t n) { return madeOf<FieldStemma>(n); }

// The field operator's statistics after the last run, and its field
// evaluations over all runs: per evaluation, and per Fehlberg step taken as
// six evaluations (a rejected trial makes five).
void fieldCounters(benchmark::State& state, CountingFieldOperator& op, std::uint64_t from) {
  using C = benchmark::Counter;
  const auto evaluations = static_cast<double>(op.evaluations - from);
  state.counters["hashHits"] = op.hashHits();
  state.counters["calcCount"] = op.calcCount();
  state.counters["aborted"] = static_cast<double>(op.abortedKernel()->count());
  state.counters["evaluations_per_event"] =
      evaluations / double(state.iterations()) / double(op.kernel()->count());
  state.counters["per_evaluation"] = C(evaluations, C::kIsRate | C::kInvert);
  state.counters["per_step"] = C(evaluations / 6, C::kIsRate | C::kInvert);
}

void BM_FieldPerform(benchmark::State& state) {
  FieldStemma& s = fieldStemmaOf(state.range(0));
  const std::uint64_t from = s.field->evaluations;
  performLeaves(state, *s.root);
  fieldCounters(state, *s.field, from);
}
// Each event takes some 40 integrations: a run of 10^4 events takes
// minutes, so each size runs once.
BENCHMARK(BM_FieldPerform)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The second operator's weight changes: the field operator below it is
// invalidated and performed again; the sibling keeps its counters.
void BM_FieldWeightChangeAndReperform(benchmark::State& state) {
  FieldStemma& s = fieldStemmaOf(state.range(0));
  s.root->makePerformedLGList();
  const std::uint64_t from = s.field->evaluations;
  const std::uint32_t siblingCalcs = s.sibling->calcCount(), siblingHits = s.sibling->hashHits();
  state.counters["sibling_changed"] =
      static_cast<double>(changeAndReperform(state, *s.root, *s.chain[1]->weightWatcher(), [&] {
        return s.sibling->calcCount() != siblingCalcs || s.sibling->hashHits() != siblingHits;
      }));
  fieldCounters(state, *s.field, from);
}
BENCHMARK(BM_FieldWeightChangeAndReperform)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// ---- the integration beside Boost.Odeint and GSL

constexpr int Starts = 256;
constexpr double AbsError = 1e-5, RelError = 1e-9;

// Start points and spans that vary as the field operator's do: onsets and
// pitches of the notes, backwards over a few units to some tens.
struct Starts4 {
  std::vector<std::array<double, 4>> x;
  std::vector<double> span;
  Starts4() {
    std::mt19937 random(6);
    std::uniform_real_distribution<double> onset(0, 500), pitch(40, 90), velocity(30, 110),
        length(0.1, 2.0), time(-40, -2);
    for (int i = 0; i < Starts; ++i) {
      x.push_back({onset(random), pitch(random), velocity(random), length(random)});
      span.push_back(time(random));
    }
  }
};

const Starts4& starts() {
  static const Starts4 s;
  return s;
}

// A smooth field of four coordinates: the onset's speed bends with the
// onset and the pitch, the pitch rises at 1, velocity and duration drift.
struct PlainField {
  void operator()(const double* y, double* dy) const {
    dy[0] = 1 + 0.4 * std::sin(0.7 * y[0]) * std::cos(0.05 * y[1]);
    dy[1] = 1;
    dy[2] = 0.01 * (64 - y[2]);
    dy[3] = 0.02 * std::cos(y[0]);
  }
};

// The score's own field at the point, as the field operator integrates it.
struct ScoreField {
  GenericFieldOperator* op;
  void operator()(const double* y, double* dy) const {
    PerformanceField p;
    p.count = 4;
    for (std::size_t i = 0; i < 4; ++i) p[i] = y[i];
    const PerformanceField f = op->performanceFieldPointerAtOn(p, E | H | L | D);
    for (std::size_t i = 0; i < 4; ++i) dy[i] = f[i];
  }
};

// Counts what a peer's field is asked.
template <class F>
struct Counted {
  F f;
  std::uint64_t* evaluations;
  void operator()(const double* y, double* dy) const {
    ++*evaluations;
    f(y, dy);
  }
};

void perStep(benchmark::State& state, std::uint64_t steps, std::uint64_t evaluations) {
  using C = benchmark::Counter;
  state.counters["steps"] = C(static_cast<double>(steps) / double(state.iterations()));
  state.counters["per_step"] = C(static_cast<double>(steps), C::kIsRate | C::kInvert);
  state.counters["per_evaluation"] = C(static_cast<double>(evaluations), C::kIsRate | C::kInvert);
}

template <class F>
void ours(benchmark::State& state, F f) {
  const Starts4& s = starts();
  field_integration::Settings settings;
  settings.absError = AbsError;
  settings.relError = RelError;
  settings.budget = 1000000;
  std::uint64_t steps = 0, evaluations = 0;
  for (auto _ : state)
    for (int i = 0; i < Starts; ++i) {
      const field_integration::Result r =
          field_integration::integrate(4, s.x[i].data(), s.span[i], settings, f);
      steps += r.steps;
      evaluations += r.evaluations;
    }
  perStep(state, steps, evaluations);
}

// Boost.Odeint: the controlled Cash-Karp 5(4) stepper, adaptive to the end.
template <class F>
void odeint(benchmark::State& state, F f) {
  namespace o = boost::numeric::odeint;
  using State = std::array<double, 4>;
  const Starts4& s = starts();
  std::uint64_t steps = 0, evaluations = 0;
  const Counted<F> counted{f, &evaluations};
  auto system = [&](const State& y, State& dy, double) { counted(y.data(), dy.data()); };
  for (auto _ : state)
    for (int i = 0; i < Starts; ++i) {
      State y = s.x[i];
      auto stepper = o::make_controlled(AbsError, RelError, o::runge_kutta_cash_karp54<State>());
      const double dt = -std::pow(AbsError, 0.2);
      steps += o::integrate_adaptive(stepper, system, y, 0.0, s.span[i], dt);
      benchmark::DoNotOptimize(y);
    }
  perStep(state, steps, evaluations);
}

// GSL: rkf45 under the standard control of y, evolved to the end.
template <class F>
void gsl(benchmark::State& state, F f) {
  const Starts4& s = starts();
  std::uint64_t steps = 0, evaluations = 0;
  Counted<F> counted{f, &evaluations};
  auto function = [](double, const double y[], double dydt[], void* params) -> int {
    (*static_cast<Counted<F>*>(params))(y, dydt);
    return GSL_SUCCESS;
  };
  gsl_odeiv2_system system{function, nullptr, 4, &counted};
  gsl_odeiv2_step* step = gsl_odeiv2_step_alloc(gsl_odeiv2_step_rkf45, 4);
  gsl_odeiv2_control* control = gsl_odeiv2_control_y_new(AbsError, RelError);
  gsl_odeiv2_evolve* evolve = gsl_odeiv2_evolve_alloc(4);
  for (auto _ : state)
    for (int i = 0; i < Starts; ++i) {
      std::array<double, 4> y = s.x[i];
      double t = 0, h = -std::pow(AbsError, 0.2);
      gsl_odeiv2_evolve_reset(evolve);
      gsl_odeiv2_step_reset(step);
      while (t > s.span[i])
        if (gsl_odeiv2_evolve_apply(evolve, control, step, &system, &t, s.span[i], &h, y.data()) !=
            GSL_SUCCESS)
          break;
      steps += evolve->count;
      benchmark::DoNotOptimize(y);
    }
  gsl_odeiv2_evolve_free(evolve);
  gsl_odeiv2_control_free(control);
  gsl_odeiv2_step_free(step);
  perStep(state, steps, evaluations);
}

GenericFieldOperator& scoreFieldOperator() { return *fieldStemmaOf(1000).field; }

void BM_IntegratePlainOurs(benchmark::State& state) { ours(state, PlainField{}); }
void BM_IntegratePlainOdeint(benchmark::State& state) { odeint(state, PlainField{}); }
void BM_IntegratePlainGsl(benchmark::State& state) { gsl(state, PlainField{}); }
BENCHMARK(BM_IntegratePlainOurs);
BENCHMARK(BM_IntegratePlainOdeint);
BENCHMARK(BM_IntegratePlainGsl);

// integrateFieldFrom:at: itself, through the score's events and field.
void BM_IntegrateScoreOurs(benchmark::State& state) {
  GenericFieldOperator& op = scoreFieldOperator();
  op.setAbsIntegrationError(AbsError)->setRelIntegrationError(RelError)->setCmax(1000000);
  const Starts4& s = starts();
  std::vector<Ref<MatrixEvent>> events;
  for (const auto& x : s.x) events.push_back(eventOf(E | H | L | D, {x[0], x[1], x[2], x[3]}));
  std::uint64_t steps = 0, evaluations = 0;
  for (auto _ : state)
    for (int i = 0; i < Starts; ++i)
      benchmark::DoNotOptimize(op.integrateFieldFromAt(events[i].get(), s.span[i]));
  // The same integrations counted through the driver, which the operator calls.
  ScoreField f{&op};
  field_integration::Settings settings;
  settings.absError = AbsError;
  settings.relError = RelError;
  settings.budget = 1000000;
  for (int i = 0; i < Starts; ++i) {
    const field_integration::Result r =
        field_integration::integrate(4, s.x[i].data(), s.span[i], settings, f);
    steps += r.steps;
    evaluations += r.evaluations;
  }
  const double runs = static_cast<double>(state.iterations());
  perStep(state, static_cast<std::uint64_t>(double(steps) * runs),
          static_cast<std::uint64_t>(double(evaluations) * runs));
}
void BM_IntegrateScoreOdeint(benchmark::State& state) {
  odeint(state, ScoreField{&scoreFieldOperator()});
}
void BM_IntegrateScoreGsl(benchmark::State& state) {
  gsl(state, ScoreField{&scoreFieldOperator()});
}
BENCHMARK(BM_IntegrateScoreOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IntegrateScoreOdeint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IntegrateScoreGsl)->Unit(benchmark::kMillisecond);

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
