// MIDI import: reading a standard MIDI file into a sequence alone, and the
// whole import into the predicate tree, for files of 10^3 to 10^5 notes.
// The counter per_note is the time of one iteration divided by the notes.

#include <benchmark/benchmark.h>

#include "Application/MSScoreReader.h"
#include "Frameworks/Predicates/CompoundPredicate.h"
#include "Platform/MusicSequence/MusicSequence.h"
#include "tests/Platform/MusicSequence/SmfBytes.h"

namespace {

// Four tracks of eighth notes, a few of them sounding together, with
// note-offs in running status as files commonly write them.
smf::Bytes fileOf(int notes) {
  constexpr int tracks = 4;
  smf::Bytes out = smf::header(1, tracks + 1, 480);
  smf::append(out, smf::Track().tempo(0, 500000).meta(0, 0x58, {3, 2, 24, 8}).end().chunk());
  for (int t = 0; t < tracks; ++t) {
    smf::Track track;
    track.meta(0, 0x03, {'V', std::uint8_t('1' + t)});
    for (int i = t; i < notes; i += tracks) {
      const auto key = std::uint8_t(48 + (i * 7) % 36);
      track.event(0, {std::uint8_t(0x90 | t), key, std::uint8_t(40 + i % 80)});
      track.event(240, {key, 0});
    }
    smf::append(out, track.end().chunk());
  }
  return out;
}

void perNote(benchmark::State& state) {
  state.counters["per_note"] = benchmark::Counter(
      static_cast<double>(state.range(0)),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ReadSequence(benchmark::State& state) {
  const smf::Bytes bytes = fileOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    ns::MusicSequence sequence;
    sequence.loadSMFData(bytes);
    benchmark::DoNotOptimize(sequence);
  }
  perNote(state);
}

void BM_ImportScore(benchmark::State& state) {
  const smf::Bytes bytes = fileOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    MSScoreReader reader;
    benchmark::DoNotOptimize(reader.makePredFromMusicSequenceDataWithName(bytes, nullptr));
  }
  perNote(state);
}

}  // namespace

BENCHMARK(BM_ReadSequence)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportScore)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);
