// Viterbi runs over the 72 loci and chord ratings against every locus.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "Frameworks/OmbrinoAnalysis/Chord.h"
#include "Frameworks/OmbrinoAnalysis/TQViterbi.h"

namespace {

ns::Ref<TQViterbi> engineOver72States(std::int32_t times) {
  auto v = ns::make<TQViterbi>();
  v->N = 72;
  v->L = 24;
  v->T = times;
  v->viterbiAllocation();
  v->viterbiAllocateModelUsePiUseSFUseCustomFactors(false, false, false);
  std::uint32_t x = 12345;
  auto next = [&x] {
    x = x * 1664525u + 1013904223u;
    return (x >> 8) / 16777216.0;
  };
  for (std::size_t i = 0; i < v->a.size(); ++i) v->a[i] = next();
  for (std::size_t i = 0; i < v->b.size(); ++i) v->b[i] = next();
  for (std::int32_t t = 0; t < times; ++t) v->ob[t] = static_cast<std::int32_t>(next() * 24);
  v->normalizeA();
  v->normalizeB();
  return v;
}

void BM_Viterbi72States(benchmark::State& state) {
  const auto times = static_cast<std::int32_t>(state.range(0));
  auto v = engineOver72States(times);
  for (auto _ : state) {
    v->nextT = 0;
    v->viterbiAlgorithm();
    benchmark::DoNotOptimize(v->P);
  }
  const double steps = static_cast<double>(state.iterations()) * times;
  state.counters["ns_per_step"] =
      benchmark::Counter(steps, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["ns_per_state_pair"] = benchmark::Counter(
      steps * 72 * 72, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Viterbi72States)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Method 1 (third streams) and method 2 (Noll) over all 72 loci.
void BM_RateChordAgainstAllLoci(benchmark::State& state) {
  auto seq = ns::make<ChordSequence>();
  seq->setMethod(static_cast<int>(state.range(1)));
  auto chord = ns::make<Chord>(seq);
  const double pitches[8] = {60, 64, 67, 70, 74, 77, 81, 85};
  for (std::int64_t i = 0; i < state.range(0); ++i) chord->addPitch(pitches[i]);
  for (auto _ : state) {
    chord->calcRiemannMatrix();
    benchmark::DoNotOptimize(chord->riemannMatrix().data());
  }
  state.counters["ns_per_locus"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 72,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["streams"] = static_cast<double>(chord->thirdStreamList()->count());
}
BENCHMARK(BM_RateChordAgainstAllLoci)
    ->ArgsProduct({{3, 4, 5, 6, 7, 8}, {1, 2}})
    ->ArgNames({"tones", "method"});

}  // namespace
