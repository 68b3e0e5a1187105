// Score-file import beside the MIDI import of the same notes (bench/
// EighthNotes.h), for 10^4 and 10^5 notes: the framework's reading of the
// score file's text alone, the whole import into the predicate tree, and
// MSScoreReader's whole import of the MIDI file's bytes.
//
// Counters: per_note is the time of one iteration per note; vs_midi is the
// MIDI import's time (best of five, taken in the same run) over the
// benchmark's own best of five, so above 1 means faster than the MIDI import.
// Nothing made is freed inside the clock.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "Application/MSScoreReader.h"
#include "Application/ScoreFileReader.h"
#include "Frameworks/Predicates/CompoundPredicate.h"
#include "Platform/MusicNotation/MusicScore.h"
#include "bench/BestOfFive.h"
#include "bench/EighthNotes.h"

namespace {

using Clock = std::chrono::steady_clock;

ns::Ref<CompoundPredicate> midiImport(const smf::Bytes& bytes) {
  return MSScoreReader().makePredFromMusicSequenceDataWithName(bytes, nullptr);
}

// The score read from its text, which the reading takes over.
std::unique_ptr<ns::MusicScore> parse(std::string text) {
  auto score = std::make_unique<ns::MusicScore>();
  score->readScorefileText(std::move(text));
  return score;
}

ns::Ref<CompoundPredicate> scoreImport(std::string text) {
  const auto score = parse(std::move(text));
  return ScoreFileReader().makePredFromScoreWithName(*score, nullptr);
}

void report(benchmark::State& state, double seconds) {
  const int notes = static_cast<int>(state.range(0));
  state.counters["per_note"] = benchmark::Counter(
      notes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  const smf::Bytes bytes = eighths::midiFile(notes);
  state.counters["vs_midi"] = bestOfFive([&] { return midiImport(bytes); }) / seconds;
}

// Each iteration reads a copy of the text made outside the clock, as a
// document reads the text of its file.
template <class F>
void overText(benchmark::State& state, F&& read) {
  const std::string text = eighths::scoreFile(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    std::string copy = text;
    state.ResumeTiming();
    auto made = read(std::move(copy));
    state.PauseTiming();
    { const auto gone = std::move(made); }
    state.ResumeTiming();
  }
  double best = 1e300;
  for (int i = 0; i < 5; ++i) {
    std::string copy = text;
    const auto start = Clock::now();
    const auto made = read(std::move(copy));
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  report(state, best);
}

void BM_ScoreFileParse(benchmark::State& state) { overText(state, parse); }

void BM_ScoreFileImport(benchmark::State& state) { overText(state, scoreImport); }

void BM_MidiImport(benchmark::State& state) {
  const smf::Bytes bytes = eighths::midiFile(static_cast<int>(state.range(0)));
  const auto once = [&] { return midiImport(bytes); };
  runWithoutFreeing(state, once);
  report(state, bestOfFive(once));
}

}  // namespace

BENCHMARK(BM_ScoreFileParse)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScoreFileImport)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MidiImport)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
