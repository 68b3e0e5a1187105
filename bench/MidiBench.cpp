// MIDI import on the same bytes in memory, for files of 10^3 to 10^6 notes
// in sixteen tracks and a conductor track: a C MIDI library's parse alone
// (libsmf), our reader alone, and our whole import into the predicate tree.
// Two files of each size: "played", whose keys, velocities, gaps and
// overlapping durations are drawn at random as played music varies, and
// "eighths", a grid of eighth notes whose few keys, velocities and one
// duration repeat (and so share the most values).
//
// Counters: per_note is the time of one iteration per note; vs_smf is
// libsmf's time on the same bytes (best of five, taken in the same run)
// over ours, so above 1 means faster than libsmf. The import also reports
// the tree's bytes per note (heap in use while the tree lives), the peak of
// one import per note (the tree and the sequence it is made from), and the
// time to free the tree (free_ms, best of five like the import) and its
// share of the import time (free_share).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>

#include "Application/MSScoreReader.h"
#include "Frameworks/Predicates/CompoundPredicate.h"
#include "Platform/Foundation/ObjectPool.h"
#include "Platform/MusicSequence/MusicSequence.h"
#include "bench/BestOfFive.h"
#include "bench/EighthNotes.h"
#include "bench/PlayedNotes.h"
#include "bench/SmfPeer.h"
#include "tests/Platform/MusicSequence/SmfBytes.h"

namespace {

using Clock = std::chrono::steady_clock;

// libsmf's parse alone, without freeing what it made.
double smfSeconds(const smf::Bytes& bytes) {
  return bestOfFive([&] { return smfParse(bytes); });
}

// The counters every benchmark reports: per_note, and vs_smf against
// libsmf's parse of the same bytes measured now.
void report(benchmark::State& state, const smf::Bytes& bytes, double ourSeconds) {
  const auto notes = static_cast<double>(state.range(0));
  state.counters["per_note"] = benchmark::Counter(
      notes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["vs_smf"] = smfSeconds(bytes) / ourSeconds;
}

// Heap bytes in use, counting objects by the cells they hold rather than by
// the blocks their pool keeps.
std::size_t heapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd - ns::ObjectPool::bytesOfBlocks() + ns::ObjectPool::bytesInUse();
}

ns::Ref<CompoundPredicate> import(const smf::Bytes& bytes) {
  MSScoreReader reader;
  return reader.makePredFromMusicSequenceDataWithName(bytes, nullptr);
}

using MakeFile = smf::Bytes (*)(int notes);

void BM_SmfLoad(benchmark::State& state, MakeFile file) {
  const smf::Bytes bytes = file(static_cast<int>(state.range(0)));
  runWithoutFreeing(state, [&] { return smfParse(bytes); });
  report(state, bytes, smfSeconds(bytes));
}

void BM_ReadSequence(benchmark::State& state, MakeFile file) {
  const smf::Bytes bytes = file(static_cast<int>(state.range(0)));
  const auto read = [&] {
    ns::MusicSequence sequence;
    sequence.loadSMFData(bytes);
    return sequence;
  };
  runWithoutFreeing(state, read);
  report(state, bytes, bestOfFive(read));
}

void BM_ImportScore(benchmark::State& state, MakeFile file) {
  const smf::Bytes bytes = file(static_cast<int>(state.range(0)));
  const auto once = [&] { return import(bytes); };
  runWithoutFreeing(state, once);
  const double seconds = bestOfFive(once);
  report(state, bytes, seconds);

  const auto notes = static_cast<double>(state.range(0));
  const std::size_t heapBefore = heapInUse();
  ns::Ref<CompoundPredicate> tree = import(bytes);
  state.counters["tree_per_note"] = static_cast<double>(heapInUse() - heapBefore) / notes;
  tree = nullptr;
  // Freeing is timed like the import: the best of five, each on a tree just
  // imported.
  double freeSeconds = 1e300;
  for (int i = 0; i < 5; ++i) {
    tree = import(bytes);
    const auto start = Clock::now();
    tree = nullptr;
    freeSeconds =
        std::min(freeSeconds, std::chrono::duration<double>(Clock::now() - start).count());
  }
  state.counters["free_ms"] = 1e3 * freeSeconds;
  state.counters["free_share"] = freeSeconds / seconds;
  // The sequence lives while the tree is made: the peak of an import is both.
  const std::size_t sequenceBefore = heapInUse();
  ns::MusicSequence sequence;
  sequence.loadSMFData(bytes);
  state.counters["peak_per_note"] =
      state.counters["tree_per_note"] + static_cast<double>(heapInUse() - sequenceBefore) / notes;
}

void sizes(benchmark::internal::Benchmark* b) {
  b->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK_CAPTURE(BM_SmfLoad, played, played::midiFile)->Apply(sizes);
BENCHMARK_CAPTURE(BM_ReadSequence, played, played::midiFile)->Apply(sizes);
BENCHMARK_CAPTURE(BM_ImportScore, played, played::midiFile)->Apply(sizes);
BENCHMARK_CAPTURE(BM_SmfLoad, eighths, eighths::midiFile)->Apply(sizes);
BENCHMARK_CAPTURE(BM_ReadSequence, eighths, eighths::midiFile)->Apply(sizes);
BENCHMARK_CAPTURE(BM_ImportScore, eighths, eighths::midiFile)->Apply(sizes);
