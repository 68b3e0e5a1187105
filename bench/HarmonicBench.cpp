// Viterbi runs over 12 to 72 states beside a plain log-domain peer, chord
// ratings against every locus, and chord sequences over the 72 loci: the
// Viterbi best path, the local search and the harmonic weights.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "Frameworks/Ombrette/Weight/MatrixEvent.h"
#include "Frameworks/Ombrette/Weight/Weight.h"
#include "Frameworks/OmbrinoAnalysis/Chord.h"
#include "Frameworks/OmbrinoAnalysis/ChordSequence.h"
#include "Frameworks/OmbrinoAnalysis/TQViterbi.h"

namespace {

// Builds an engine with a random but repeatable model: the seed is fixed, so BM_Viterbi and its
// log-domain peer get identical tables and observations for the same N and T. N, L and T are set
// before the allocation calls, and the fill loops then take their bounds from the sizes of a and
// b.
ns::Ref<TQViterbi> engineOver(std::int32_t states, std::int32_t times) {
  auto v = ns::make<TQViterbi>();
  v->N = states;
  v->L = 24;
  v->T = times;
  v->viterbiAllocation();
  v->viterbiAllocateModelUsePiUseSFUseCustomFactors(false, false, false);
  std::uint32_t x = 12345;
  auto next = [&x] {
    x = x * 1664525u + 1013904223u;
    // Dropping the low 8 bits leaves a 24-bit number, and dividing by 2^24 puts it in [0, 1). The
    // result stays strictly below 1, which the symbol draw relies on.
    return (x >> 8) / 16777216.0;
  };
  for (std::size_t i = 0; i < v->a.size(); ++i) v->a[i] = next();
  for (std::size_t i = 0; i < v->b.size(); ++i) v->b[i] = next();
  // Truncation gives symbols 0 to 23, all below L = 24: a draw of 0.5 becomes 12, and the largest
  // possible draw still becomes 23.
  for (std::int32_t t = 0; t < times; ++t) v->ob[t] = static_cast<std::int32_t>(next() * 24);
  v->normalizeA();
  v->normalizeB();
  return v;
}

// Rate and invert together make the library report time divided by the count. Ten iterations over
// 1000 times with n = 12 give 10,000 steps and 1,440,000 state pairs. Time 0 counts as a full step
// although it has no predecessors.
void setPerStatePairCounters(benchmark::State& state, std::int32_t n, std::int32_t times) {
  const double steps = static_cast<double>(state.iterations()) * times;
  state.counters["ns_per_step"] =
      benchmark::Counter(steps, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["ns_per_state_pair"] =
      benchmark::Counter(steps * n * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Viterbi(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  const auto times = static_cast<std::int32_t>(state.range(1));
  auto v = engineOver(n, times);
  for (auto _ : state) {
    // Reset before each run so that every iteration enters the algorithm with the same nextT.
    v->nextT = 0;
    v->viterbiAlgorithm();
    benchmark::DoNotOptimize(v->logP);
  }
  setPerStatePairCounters(state, n, times);
}
BENCHMARK(BM_Viterbi)
    ->ArgsProduct({{12, 24, 72}, {1000, 10000, 100000}})
    ->ArgNames({"N", "T"})
    ->Unit(benchmark::kMillisecond);

// The peer: the textbook recursion on logarithms, predecessors side by side.
void BM_ViterbiLogDomainPeer(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const auto times = static_cast<std::int32_t>(state.range(1));
  auto v = engineOver(static_cast<std::int32_t>(n), times);
  std::vector<double> logAT(n * n), logB(v->b.size()), d(n), next(n);
  // One back pointer per time and state: 72 states over 100,000 times take 7.2 million entries,
  // about 29 MB. Row 0 stays unused, since time 0 has no predecessor.
  std::vector<std::int32_t> psi(n * static_cast<std::size_t>(times)), path(times);
  // Transposes while taking logarithms: row j of logAT holds the transitions from every k into j,
  // so the inner loop below reads consecutive memory. This work stays outside the timed loop.
  for (std::size_t k = 0; k < n; ++k)
    for (std::size_t j = 0; j < n; ++j) logAT[j * n + k] = std::log(v->a[k * n + j]);
  for (std::size_t i = 0; i < logB.size(); ++i) logB[i] = std::log(v->b[i]);
  const auto l = static_cast<std::size_t>(v->L);
  for (auto _ : state) {
    // Uniform start: each state begins with probability 1/n, hence the -log(n).
    for (std::size_t j = 0; j < n; ++j) d[j] = -std::log(double(n)) + logB[j * l + v->ob[0]];
    for (std::int32_t t = 1; t < times; ++t) {
      for (std::size_t j = 0; j < n; ++j) {
        const double* row = logAT.data() + j * n;
        // Predecessor 0 is the starting maximum and the comparison is strict, so a tie keeps the
        // lowest state index.
        double m = d[0] + row[0];
        std::int32_t h = 0;
        for (std::size_t k = 1; k < n; ++k)
          if (d[k] + row[k] > m) m = d[k] + row[k], h = static_cast<std::int32_t>(k);
        // Written to a second buffer because the remaining states j still need the old scores in
        // d.
        next[j] = m + logB[j * l + v->ob[t]];
        psi[t * n + j] = h;
      }
      // Exchanges the buffers without copying; the stale scores now in next are all overwritten in
      // the following step.
      d.swap(next);
    }
    std::size_t best = 0;
    for (std::size_t j = 1; j < n; ++j)
      if (d[j] > d[best]) best = j;
    path[times - 1] = static_cast<std::int32_t>(best);
    // Walks back from the best final state: the pointer stored at time t names the state at t - 1.
    // It stops after t = 1, the first row that was filled.
    for (std::int32_t t = times - 1; t > 0; --t) path[t - 1] = psi[t * n + path[t]];
    benchmark::DoNotOptimize(path.data());
  }
  setPerStatePairCounters(state, static_cast<std::int32_t>(n), times);
}
BENCHMARK(BM_ViterbiLogDomainPeer)
    ->ArgsProduct({{12, 24, 72}, {1000, 10000, 100000}})
    ->ArgNames({"N", "T"})
    ->Unit(benchmark::kMillisecond);

// Method 1 (third streams) and method 2 (Noll) over all 72 loci.
void BM_RateChordAgainstAllLoci(benchmark::State& state) {
  auto seq = ns::make<ChordSequence>();
  seq->setMethod(static_cast<int>(state.range(1)));
  auto chord = ns::make<Chord>(seq);
  const double pitches[8] = {60, 64, 67, 70, 74, 77, 81, 85};
  // Takes the first tones of the table, so three tones are 60, 64 and 67. The argument must not
  // exceed the eight entries.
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

// A sequence of n chords of three or four tones, one per onset, with its
// Riemann logic computed.
ns::Ref<ChordSequence> randomSequence(std::int64_t n) {
  auto seq = ns::make<ChordSequence>();
  auto events = ns::make<OrderedList>();
  std::uint32_t x = 777;
  auto next = [&x](std::uint32_t m) {
    x = x * 1664525u + 1013904223u;
    // Yields 0 to m - 1; m must not be zero.
    return (x >> 8) % m;
  };
  for (std::int64_t i = 0; i < n; ++i) {
    const double root = 48 + next(24);
    const std::uint32_t tones = 3 + next(2);
    for (std::uint32_t k = 0; k < tones; ++k) {
      auto e = ns::make<MatrixEvent>();
      e->initWithSpace(3);
      // All tones of one chord share the onset i, and successive chords lie one unit apart.
      e->setDoubleValueAtIndex(static_cast<double>(i), 0);
      // Tones are stacked three apart with a shift of 0 or 1, so two tones of a chord cannot
      // coincide: root 60 gives 60 or 61, then 63 or 64, then 66 or 67.
      e->setDoubleValueAtIndex(root + 3 * k + next(2), 1);
      events->addObject(e.get());
    }
  }
  // The chords have to exist before their Riemann logic can be computed.
  seq->generateChordsFromEHList(events.get());
  seq->generateRiemannLogic();
  return seq;
}

void setPerChordCounter(benchmark::State& state, std::int64_t chords) {
  state.counters["ns_per_chord"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * chords,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Model building (symbols, emissions, transitions) and the engine's run.
void BM_ChordSequenceViterbiBestPath(benchmark::State& state) {
  auto seq = randomSequence(state.range(0));
  for (auto _ : state) {
    seq->viterbiCalcBestPathUseLevelMatrix(true);
    benchmark::DoNotOptimize(seq->chordAt(0)->locusOfPath(0));
  }
  setPerChordCounter(state, state.range(0));
  // Each chord is charged with 72 * 72 = 5184 pairs, so 1000 chords count as 5,184,000 per
  // iteration.
  state.counters["ns_per_locus_pair"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * state.range(0) * 72 * 72,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ChordSequenceViterbiBestPath)
    ->Arg(1000)
    ->Arg(10000)
    ->ArgName("chords")
    ->Unit(benchmark::kMillisecond);

// The local search chord by chord with the default depths (causal 1, final
// 0): calcBestPathAt for every chord, each call dropping every chord's
// weights, which calcBestPath does once (bench_Tonvel times it whole).
void BM_ChordSequenceLocalSearch(benchmark::State& state) {
  auto seq = randomSequence(state.range(0));
  for (auto _ : state)
    for (int i = 0; i < seq->count(); ++i) seq->calcBestPathAt(i);
  setPerChordCounter(state, state.range(0));
  state.counters["combinations_per_chord"] = seq->approxCalculations() / seq->count();
}
BENCHMARK(BM_ChordSequenceLocalSearch)
    ->Arg(1000)
    ->Arg(10000)
    ->ArgName("chords")
    ->Unit(benchmark::kMillisecond);

// The chord weights along a found path and the harmonic weight, tone weights
// computed afresh each time.
void BM_ChordSequenceHarmonicWeights(benchmark::State& state) {
  auto seq = randomSequence(state.range(0));
  // The weights are taken along this path, so it is found once beforehand and its cost stays out
  // of the timing.
  seq->viterbiCalcBestPathUseLevelMatrix(true);
  for (auto _ : state) {
    // Drops the weights left by the previous iteration, so that each pass measures their
    // computation and not a reuse.
    seq->invalidateWeights();
    seq->bestPathWeight();
    // A fresh weight per iteration keeps results from piling up across iterations.
    auto weight = ns::make<Weight>();
    weight->setSpaceTo(1 | 2);
    seq->addTonvelWeightsToWeight(weight.get());
    benchmark::DoNotOptimize(weight->count());
  }
  setPerChordCounter(state, state.range(0));
}
BENCHMARK(BM_ChordSequenceHarmonicWeights)
    ->Arg(1000)
    ->Arg(10000)
    ->ArgName("chords")
    ->Unit(benchmark::kMillisecond);

}  // namespace
