// Score-file import beside the MIDI import of the same notes, for 10^4 and
// 10^5 notes of two cases: notes as real scores vary them (tests/Platform/
// MusicNotation/VariedNotes.h) and the MIDI benchmark's eighth notes
// (bench/EighthNotes.h). For each, the framework's reading of the score
// file's text alone, the whole import into the predicate tree, and
// MSScoreReader's whole import of the MIDI file's bytes.
//
// Counters: per_note is the time of one iteration per note; vs_midi, of the
// score file's, is the MIDI import's least time over ours in forty turns of
// both, so above 1 means faster than the MIDI import. Nothing made is freed
// inside the clock but the score the whole import reads into.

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
#include "tests/Platform/MusicNotation/VariedNotes.h"

namespace {

using Clock = std::chrono::steady_clock;

// The same notes as a score file and as a MIDI file.
struct Files {
  std::string (*score)(int notes);
  smf::Bytes (*midi)(int notes);
};
const Files variedNotes{varied::scoreFile, varied::midiFile};
const Files eighthNotes{eighths::scoreFile, eighths::midiFile};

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

void perNote(benchmark::State& state) {
  state.counters["per_note"] = benchmark::Counter(
      static_cast<double>(state.range(0)),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Each iteration reads a copy of the text made outside the clock, as a
// document reads the text of its file. Then the reading and the MIDI import
// run in turns, so that both meet the same load on a shared machine, and
// vs_midi is the least time of the MIDI import over the least of ours.
template <class F>
void overText(benchmark::State& state, const Files& files, F&& read) {
  const std::string text = files.score(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    std::string copy = text;
    state.ResumeTiming();
    auto made = read(std::move(copy));
    state.PauseTiming();
    { const auto gone = std::move(made); }
    state.ResumeTiming();
  }
  perNote(state);
  const smf::Bytes bytes = files.midi(static_cast<int>(state.range(0)));
  double ours = 1e300, midi = 1e300;
  for (int turn = 0; turn < 40; ++turn) {
    std::string copy = text;
    auto start = Clock::now();
    {
      const auto made = read(std::move(copy));
      ours = std::min(ours, std::chrono::duration<double>(Clock::now() - start).count());
    }
    start = Clock::now();
    const auto made = midiImport(bytes);
    midi = std::min(midi, std::chrono::duration<double>(Clock::now() - start).count());
  }
  state.counters["vs_midi"] = midi / ours;
}

void BM_ScoreFileParse(benchmark::State& state, const Files& files) {
  overText(state, files, parse);
}

void BM_ScoreFileImport(benchmark::State& state, const Files& files) {
  overText(state, files, scoreImport);
}

void BM_MidiImport(benchmark::State& state, const Files& files) {
  const smf::Bytes bytes = files.midi(static_cast<int>(state.range(0)));
  const auto once = [&] { return midiImport(bytes); };
  runWithoutFreeing(state, once);
  perNote(state);
}

// Each benchmark for each case, in this order.
const bool registered = [] {
  for (const auto& [name, files] :
       {std::pair{"varied", &variedNotes}, std::pair{"eighths", &eighthNotes}})
    for (const auto& [what, run] : {std::pair{"BM_ScoreFileParse", &BM_ScoreFileParse},
                                    std::pair{"BM_ScoreFileImport", &BM_ScoreFileImport},
                                    std::pair{"BM_MidiImport", &BM_MidiImport}})
      benchmark::RegisterBenchmark((std::string(what) + "/" + name).c_str(), run, *files)
          ->Arg(10000)
          ->Arg(100000)
          ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
