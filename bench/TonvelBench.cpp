// The harmonic plug-in's calculation from found notes to the weight text,
// step by step, on scores of 10^3 and 10^4 notes: the plug-in loaded from
// the stage as the program loads it, its found predicates the result of the
// framework's search for "Note" in the imported score. Beside each step, in
// the same run, the analysis library's own calculation on the same events
// (a chord sequence of its own), so the difference is what the plug-in adds:
// its displays (browser, Riemann graph, weight text), weights and bookkeeping.
//
// The score: a chord of three or four notes on every beat, the bass in one
// track and the upper voices in another, eight-beat phrases
// (I IV ii7 V7 I vi IV V7) in a major key that moves a fifth up every four
// phrases; read by the MIDI importer from bytes in memory. The path steps
// run on a real song too (keep_on_rolling.mid of the openttd-openmsx
// package, 1043 chords), both methods side by side.
//
// Counters: per_note and per_chord are the time of one iteration per note
// of the score and per chord; chords is the number of chords the notes make.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "Application/MSScoreReader.h"
#include "Frameworks/Ombrette/FindPredicatesWindowController.h"
#include "Frameworks/Ombrette/OmbretteDriver.h"
#include "Frameworks/Ombrette/Weight/Weight.h"
#include "Frameworks/Ombrino/Distributor.h"
#include "Frameworks/OmbrinoAnalysis/ChordSequence.h"
#include "Frameworks/Predicates/PrediBaseDocument.h"
#include "Platform/AppKit/QtApplication.h"
#include "bench/Unattended.h"
#include "tests/Platform/Foundation/PrivateDefaults.h"
#include "tests/Platform/MusicSequence/SmfBytes.h"

namespace {

using ns::Ref;

constexpr const char* viterbi = ChordSequence::defaultBestPathSelector;

smf::Bytes texture(int notes) {
  static constexpr int scale[7] = {0, 2, 4, 5, 7, 9, 11};
  static constexpr int degrees[8] = {0, 3, 1, 4, 0, 5, 3, 4};
  static constexpr bool sevenths[8] = {false, false, true, true, false, false, false, true};
  smf::Track conductor, upper, bass;
  conductor.tempo(0, 500000).meta(0, 0x58, {4, 2, 24, 8});
  int made = 0;
  // Only the last chord may be cut short, so the tracks keep in step.
  for (int beat = 0; made < notes; ++beat) {
    const int key = 7 * (beat / 32) % 12;
    const int degree = degrees[beat % 8];
    const auto pitchClass = [&](int step) { return (key + scale[(degree + step) % 7]) % 12; };
    // Steps above the root: the third and fifth, then the seventh or, on
    // every other triad, the root again.
    std::vector<int> steps{2, 4};
    if (sevenths[beat % 8])
      steps.push_back(6);
    else if (beat % 2 == 0)
      steps.push_back(0);
    const auto play = [&](smf::Track& track, std::vector<int> keys) {
      for (int k : keys) track.event(0, {0x90, std::uint8_t(k), 80});
      for (std::size_t i = 0; i < keys.size(); ++i)
        track.event(i == 0 ? 480 : 0, {0x80, std::uint8_t(keys[i]), 0});
    };
    play(bass, {36 + pitchClass(0)});
    ++made;
    std::vector<int> keys;
    for (int step : steps)
      if (made + static_cast<int>(keys.size()) < notes)
        keys.push_back(55 + (pitchClass(step) + 5) % 12);
    made += static_cast<int>(keys.size());
    if (!keys.empty()) play(upper, keys);
  }
  return smf::file(1, 480, {conductor.end(), upper.end(), bass.end()});
}

// A document holding the imported score, its own coordinator with the
// plug-in loaded, the plug-in's found notes, and the peer's chord sequence.
class Session {
 public:
  explicit Session(const smf::Bytes& score) {
    coordinator_ = ns::as<Distributor>(document_->distributor());
    coordinator_->setPrediBase(document_.get());
    tools_ = coordinator_->newToolsFromLoadingBuiltIn("Tonvel.ombrette");
    driver_ = ns::as<OmbretteDriver>(tools_ ? tools_->objectForKey("Tonvel_1") : nullptr);
    if (!driver_) {
      std::fprintf(stderr, "the plug-in Tonvel.ombrette did not load\n");
      std::abort();
    }
    MSScoreReader reader;
    score_ = reader.makePredFromMusicSequenceDataWithName(score, nullptr);
    document_->setPredicateForKey(score_.get(), "Scores");
    document_->setSelectedObject(score_.get());
    driver_->setPrediBase(document_.get());
    FindPredicatesWindowController* find = driver_->findPredicatesWindowController();
    find->setFindString("Note");
    driver_->setFoundPredicates(
        driver_->searchForPredicatesWithFindPredicateSpecification(find).get());
    perform("doCalculate:");
    const Ref<ns::Object> events = driver_->perform("eventList");
    events_ = ns::as<OrderedList>(events.get());
    peer_->generateChordsFromEHList(events_.get());
    peer_->installThirdStreams();
    peer_->generateRiemannLogic();
    peer_->calcBestPath();
  }
  ~Session() { document_->close(); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  void perform(const char* action) { driver_->perform(action, {Ref<ns::Object>()}); }
  void performAlone(const char* operation) { driver_->perform(operation); }
  // The driver's chord sequence: step 1 replaces it.
  ChordSequence& sequence() {
    held_ = driver_->perform("chordSequence");
    return *ns::as<ChordSequence>(held_.get());
  }
  ChordSequence& peer() { return *peer_; }
  OrderedList* events() const { return events_.get(); }
  double notes() const { return static_cast<double>(events_->count()); }

 private:
  Ref<PrediBaseDocument> document_ = ns::make<PrediBaseDocument>();
  Distributor* coordinator_ = nullptr;
  Ref<ns::Dictionary> tools_;
  OmbretteDriver* driver_ = nullptr;
  Ref<CompoundPredicate> score_;
  Ref<OrderedList> events_;
  Ref<ChordSequence> peer_ = ns::make<ChordSequence>();
  Ref<ns::Object> held_;
};

// The stage as the program's bundle, private defaults, unattended panels
// and one session per score size, made on first use; main holds it while
// the Qt application lives.
class Environment {
 public:
  Environment() {
    ns::Bundle::setMainBundle(ns::Bundle::bundleWithPath(TQ_STAGE));
    current_ = this;
  }
  ~Environment() {
    sessions_.clear();
    ns::Bundle::setMainBundle(nullptr);
    current_ = nullptr;
  }
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

  static Session& session(const benchmark::State& state) {
    auto& s = current_->sessions_[state.range(0)];
    if (!s) s = std::make_unique<Session>(texture(static_cast<int>(state.range(0))));
    return *s;
  }

  // The session of the song, or null when its package is not installed.
  static Session* song() {
    if (!current_->song_) {
      std::ifstream in("/usr/share/games/openttd/baseset/openmsx/keep_on_rolling.mid",
                       std::ios::binary);
      if (!in) return nullptr;
      current_->song_ =
          std::make_unique<Session>(smf::Bytes(std::istreambuf_iterator<char>(in), {}));
    }
    return current_->song_.get();
  }

 private:
  static inline Environment* current_ = nullptr;
  PrivateDefaults defaults_;
  Unattended answers_;
  ns::ScopedPanelService answering_{answers_};
  std::map<std::int64_t, std::unique_ptr<Session>> sessions_;
  std::unique_ptr<Session> song_;
};

// Times step, each time after prepare (outside the time), on the session.
template <class Prepare, class Step>
void timeStepOn(Session& s, benchmark::State& state, Prepare prepare, Step step) {
  for (auto _ : state) {
    state.PauseTiming();
    prepare(s);
    state.ResumeTiming();
    step(s);
  }
  const auto per = benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert;
  state.counters["per_note"] = benchmark::Counter(s.notes(), per);
  state.counters["per_chord"] = benchmark::Counter(s.peer().count(), per);
  state.counters["chords"] = s.peer().count();
}

// The same on the session of the state's score.
template <class Prepare, class Step>
void timeStep(benchmark::State& state, Prepare prepare, Step step) {
  timeStepOn(Environment::session(state), state, prepare, step);
}

void nothing(Session&) {}

// The state after step 2: the Riemann logic done, no path yet.
void beforePath(ChordSequence& sequence, const char* method) {
  sequence.setCalcBestPathSelector(method);
  sequence.generateRiemannLogic();
  sequence.isBestPathCalculated = false;
}

// The state after step 3: the path and its chord weights, no tone weights.
void beforeWeight(ChordSequence& sequence) {
  sequence.invalidateWeights();
  sequence.bestPathWeight();
}

// --- the plug-in's steps -------------------------------------------------

void BM_PlugInEventList(benchmark::State& state) {
  timeStep(state, nothing, [](Session& s) { s.performAlone("makeEventList"); });
}

void BM_PlugInChordSequence(benchmark::State& state) {
  timeStep(state, nothing, [](Session& s) { s.perform("doMakeChordSequence:"); });
}

void BM_PlugInRiemannLogic(benchmark::State& state) {
  timeStep(
      state, [](Session& s) { s.sequence().invalidate(); },
      [](Session& s) { s.perform("doCalculateRiemannLogic:"); });
}

// The display step 2 and doCalculate: end with, alone.
void BM_PlugInRiemannGraph(benchmark::State& state) {
  timeStep(state, nothing, [](Session& s) { s.performAlone("showRiemannGraph"); });
}

void BM_PlugInPathLocalSearch(benchmark::State& state) {
  timeStep(
      state, [](Session& s) { beforePath(s.sequence(), ""); },
      [](Session& s) { s.perform("doCalculatePath:"); });
}

void BM_PlugInPathViterbi(benchmark::State& state) {
  timeStep(
      state, [](Session& s) { beforePath(s.sequence(), viterbi); },
      [](Session& s) { s.perform("doCalculatePath:"); });
}

void BM_PlugInWeight(benchmark::State& state) {
  timeStep(
      state, [](Session& s) { beforeWeight(s.sequence()); },
      [](Session& s) { s.perform("doCalculateWeight:"); });
}

void BM_PlugInWeightText(benchmark::State& state) {
  timeStep(state, nothing, [](Session& s) { s.performAlone("showWeightText"); });
}

// doCalculate: from the found predicates: without a Viterbi context it
// makes the chords again.
void wholeCalculation(benchmark::State& state, const char* method) {
  timeStep(
      state,
      [method](Session& s) {
        s.sequence().setViterbiContext(nullptr);
        s.sequence().setCalcBestPathSelector(method);
      },
      [](Session& s) { s.perform("doCalculate:"); });
}

void BM_PlugInCalculateLocalSearch(benchmark::State& state) { wholeCalculation(state, ""); }
void BM_PlugInCalculateViterbi(benchmark::State& state) { wholeCalculation(state, viterbi); }

// --- the peer: the analysis library alone on the same events ---------------

void makeChords(Session& s) {
  s.peer().generateChordsFromEHList(s.events());
  s.peer().installThirdStreams();
}

Ref<Weight> harmonicWeight(Session& s) {
  auto weight = ns::make<Weight>();
  weight->setSpaceTo(3);
  s.peer().addTonvelWeightsToWeight(weight.get());
  return weight;
}

void BM_AnalysisChordSequence(benchmark::State& state) { timeStep(state, nothing, makeChords); }

void BM_AnalysisRiemannLogic(benchmark::State& state) {
  timeStep(
      state, [](Session& s) { s.peer().invalidate(); },
      [](Session& s) { s.peer().generateRiemannLogic(); });
}

void BM_AnalysisPathLocalSearch(benchmark::State& state) {
  timeStep(
      state, [](Session& s) { beforePath(s.peer(), ""); },
      [](Session& s) { s.peer().calcBestPath(); });
}

void BM_AnalysisPathViterbi(benchmark::State& state) {
  timeStep(
      state, [](Session& s) { beforePath(s.peer(), viterbi); },
      [](Session& s) { s.peer().calcBestPath(); });
}

// The path of the song by either method, through the plug-in and alone.
void songPath(benchmark::State& state, const char* method, bool plugIn) {
  Session* song = Environment::song();
  if (!song) return state.SkipWithError("keep_on_rolling.mid is missing (openttd-openmsx)");
  timeStepOn(
      *song, state, [=](Session& s) { beforePath(plugIn ? s.sequence() : s.peer(), method); },
      [=](Session& s) {
        if (plugIn)
          s.perform("doCalculatePath:");
        else
          s.peer().calcBestPath();
      });
}

void BM_SongAnalysisPathLocalSearch(benchmark::State& state) { songPath(state, "", false); }
void BM_SongAnalysisPathViterbi(benchmark::State& state) { songPath(state, viterbi, false); }
void BM_SongPlugInPathLocalSearch(benchmark::State& state) { songPath(state, "", true); }
void BM_SongPlugInPathViterbi(benchmark::State& state) { songPath(state, viterbi, true); }

void BM_AnalysisWeight(benchmark::State& state) {
  timeStep(
      state, [](Session& s) { beforeWeight(s.peer()); },
      [](Session& s) { benchmark::DoNotOptimize(harmonicWeight(s)->count()); });
}

void wholeAnalysis(benchmark::State& state, const char* method) {
  timeStep(state, nothing, [method](Session& s) {
    makeChords(s);
    s.peer().generateRiemannLogic();
    s.peer().setCalcBestPathSelector(method);
    s.peer().calcBestPath();
    benchmark::DoNotOptimize(harmonicWeight(s)->count());
  });
}

void BM_AnalysisWholeLocalSearch(benchmark::State& state) { wholeAnalysis(state, ""); }
void BM_AnalysisWholeViterbi(benchmark::State& state) { wholeAnalysis(state, viterbi); }

}  // namespace

#define TONVEL_BENCHMARK(name) \
  BENCHMARK(name)->Arg(1000)->Arg(10000)->ArgName("notes")->Unit(benchmark::kMillisecond)

TONVEL_BENCHMARK(BM_PlugInEventList);
TONVEL_BENCHMARK(BM_AnalysisChordSequence);
TONVEL_BENCHMARK(BM_PlugInChordSequence);
TONVEL_BENCHMARK(BM_AnalysisRiemannLogic);
TONVEL_BENCHMARK(BM_PlugInRiemannLogic);
TONVEL_BENCHMARK(BM_PlugInRiemannGraph);
TONVEL_BENCHMARK(BM_AnalysisPathLocalSearch);
TONVEL_BENCHMARK(BM_PlugInPathLocalSearch);
TONVEL_BENCHMARK(BM_AnalysisPathViterbi);
TONVEL_BENCHMARK(BM_PlugInPathViterbi);
BENCHMARK(BM_SongAnalysisPathLocalSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SongAnalysisPathViterbi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SongPlugInPathLocalSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SongPlugInPathViterbi)->Unit(benchmark::kMillisecond);
TONVEL_BENCHMARK(BM_AnalysisWeight);
TONVEL_BENCHMARK(BM_PlugInWeight);
TONVEL_BENCHMARK(BM_PlugInWeightText);
TONVEL_BENCHMARK(BM_AnalysisWholeLocalSearch);
TONVEL_BENCHMARK(BM_PlugInCalculateLocalSearch);
TONVEL_BENCHMARK(BM_AnalysisWholeViterbi);
TONVEL_BENCHMARK(BM_PlugInCalculateViterbi);

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ns::QtApplication app(argc, argv);
  Environment environment;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
