// Mark shaping on 10^3 and 10^5 marks: the three weights made from fresh
// lists (cleaning included), and the plug-in's event list from 10^5 found
// note predicates, in microseconds per mark (per_mark).
//
// The marks: one absolute mark every 4 to 12 beats at random, relative
// marks of spans 1 to 16 beats (overlapping the next marks, so cleaning
// cuts them) between them, notes on every beat with one in three marked.
//
// The peer, in the same run: the same marks as plain records (onset, span,
// value) through libstdc++'s std::stable_sort by onset, a cleaning pass and
// std::upper_bound lookups of every relative mark among the absolute ones,
// points appended to a vector: the floor of sorting, cleaning and looking
// up, without events, lists or weights.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "Frameworks/Ombrette/FindPredicatesWindowController.h"
#include "Frameworks/Ombrette/OmbretteDriver.h"
#include "Frameworks/Ombrino/Distributor.h"
#include "Frameworks/OmbrinoAnalysis/Aspexa.h"
#include "Frameworks/Predicates/PrediBaseDocument.h"
#include "Platform/AppKit/QtApplication.h"
#include "bench/Unattended.h"
#include "tests/Frameworks/Predicates/PredicateTrees.h"
#include "tests/Platform/Foundation/PrivateDefaults.h"

namespace {

using ns::Ref;

struct Record {
  double onset, span, value;
};

// Absolute marks (value: an index below count, or a tempo) and relative
// marks (index below 4) with spans, in a shuffled order as a search gives
// them from several parts.
struct Marks {
  std::vector<Record> absolute, relative;
};

Marks marks(std::int64_t n, bool tempo) {
  std::mt19937 random(109);
  Marks m;
  double at = 0;
  while (std::int64_t(m.absolute.size() + m.relative.size()) < n) {
    m.absolute.push_back({at, 0, tempo ? 60.0 + random() % 120 : double(random() % 19)});
    const double next = at + 4 + random() % 9;
    if (random() % 3 != 0)
      m.relative.push_back(
          {at + 1 + random() % 3, 1.0 + random() % 16, double(random() % (tempo ? 5 : 4))});
    at = next;
  }
  std::shuffle(m.absolute.begin(), m.absolute.end(), random);
  std::shuffle(m.relative.begin(), m.relative.end(), random);
  return m;
}

Ref<OrderedList> listOf(const std::vector<Record>& records, bool withSpan) {
  auto list = OrderedList::arrayWithCapacity(static_cast<std::uint32_t>(records.size()));
  for (const Record& r : records) {
    auto e = ns::make<MatrixEvent>();
    e->initWithSpace(withSpan ? 9 : 1);
    e->setDoubleValueAtIndex(r.onset, 0);
    if (withSpan) e->setDoubleValueAtIndex(r.span, 3);
    e->setDoubleValue(r.value);
    list->myArray()->addObject(e.get());
  }
  return list;
}

Ref<OrderedList> notesOf(std::int64_t n) {
  std::mt19937 random(110);
  auto list = OrderedList::arrayWithCapacity(static_cast<std::uint32_t>(n));
  for (std::int64_t i = 0; i < n; ++i) {
    auto e = ns::make<MatrixEvent>();
    e->initWithSpace(11);
    e->setDoubleValueAtIndex(double(i / 2), 0);
    e->setDoubleValueAtIndex(48.0 + random() % 36, 1);
    e->setDoubleValueAtIndex(0.5 + random() % 4, 3);
    e->setDoubleValue(random() % 3 == 0 ? double(random() % 5) : double(Aspexa::notFound));
    list->myArray()->addObject(e.get());
  }
  return list;
}

void perMark(benchmark::State& state, double marks) {
  state.counters["per_mark"] = benchmark::Counter(
      marks * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Times make on fresh lists set outside the time.
template <class Set, class Make>
void timeWeight(benchmark::State& state, Set set, Make make) {
  auto prefs = ns::make<AspexaPreferences>();
  auto ax = ns::make<Aspexa>();
  ax->setPrefs(prefs.get());
  for (auto _ : state) {
    state.PauseTiming();
    set(*ax);
    state.ResumeTiming();
    benchmark::DoNotOptimize(make(*ax));
  }
  perMark(state, double(state.range(0)));
}

void BM_DynWeight(benchmark::State& state) {
  const Marks m = marks(state.range(0), false);
  timeWeight(
      state,
      [&](Aspexa& ax) {
        ax.setAbsDynEventList(listOf(m.absolute, false).get());
        ax.setRelDynEventList(listOf(m.relative, true).get());
      },
      [](Aspexa& ax) { return ax.makeDynWeight(); });
}

void BM_TpoWeight(benchmark::State& state) {
  const Marks m = marks(state.range(0), true);
  timeWeight(
      state,
      [&](Aspexa& ax) {
        ax.setAbsTpoEventList(listOf(m.absolute, false).get());
        ax.setRelTpoEventList(listOf(m.relative, true).get());
      },
      [](Aspexa& ax) { return ax.makeTpoWeight(); });
}

void BM_ArtiWeight(benchmark::State& state) {
  timeWeight(
      state,
      [&](Aspexa& ax) {
        ax.setMakeArtiSpikes(true);
        ax.setArtiEventList(notesOf(state.range(0)).get());
      },
      [](Aspexa& ax) { return ax.makeArtiWeight(); });
}

// --- the peer -----------------------------------------------------------------

std::vector<Record> sortedAndCleaned(std::vector<Record> r) {
  std::stable_sort(r.begin(), r.end(),
                   [](const Record& a, const Record& b) { return a.onset < b.onset; });
  std::vector<Record> kept;
  kept.reserve(r.size());
  for (std::size_t i = 0; i < r.size(); ++i)
    if (i == 0 || (r[i].onset != r[i - 1].onset && !(r[i].span > 0 && r[i].span < 0.0002)))
      kept.push_back(r[i]);
  return kept;
}

void BM_PeerPairs(benchmark::State& state) {
  const Marks m = marks(state.range(0), false);
  for (auto _ : state) {
    const std::vector<Record> abs = sortedAndCleaned(m.absolute);
    std::vector<Record> rel = sortedAndCleaned(m.relative);
    std::vector<std::pair<double, double>> points;
    points.reserve(abs.size() * 2 + rel.size() * 2);
    const auto after = [&](double x) {
      return std::upper_bound(abs.begin(), abs.end(), x,
                              [](double v, const Record& a) { return v < a.onset; });
    };
    for (std::size_t j = 0; j < rel.size(); ++j) {
      double end = rel[j].onset + rel[j].span;
      if (j + 1 < rel.size()) end = std::min(end, rel[j + 1].onset);
      const auto s = after(rel[j].onset);
      if (s != abs.end()) end = std::min(end, s->onset);
      rel[j].span = end - rel[j].onset;
      const double level = s == abs.begin() ? 0 : (s - 1)->value;
      points.emplace_back(rel[j].onset, level);
      points.emplace_back(end, level * 1.6);
    }
    for (const Record& a : abs) points.emplace_back(a.onset, a.value);
    benchmark::DoNotOptimize(points.data());
  }
  perMark(state, double(state.range(0)));
}

// --- the plug-in's event list ------------------------------------------------

// A document whose own coordinator loaded the plug-in from the stage, with
// n notes found, one in three marked staccato.
class Session {
 public:
  explicit Session(std::int64_t n) {
    ns::Bundle::setMainBundle(ns::Bundle::bundleWithPath(TQ_STAGE));
    auto* coordinator = ns::as<Distributor>(document_->distributor());
    coordinator->setPrediBase(document_.get());
    tools_ = coordinator->newToolsFromLoadingBuiltIn("Aspexa.ombrette");
    driver_ = ns::as<OmbretteDriver>(tools_ ? tools_->objectForKey("Aspexa_1") : nullptr);
    if (!driver_) {
      std::fprintf(stderr, "the plug-in Aspexa.ombrette did not load\n");
      std::abort();
    }
    auto part = listPredicate("Part 1");
    std::mt19937 random(111);
    for (std::int64_t i = 0; i < n; ++i) {
      auto note = listPredicate("Note", {valuePredicate("E", double(i / 2)).get(),
                                         valuePredicate("H", 48.0 + random() % 36).get(),
                                         valuePredicate("D", 0.5 + random() % 4).get()});
      if (i % 3 == 0) note->addValue(textPredicate("Art", "staccato").get());
      part->addValue(note.get());
    }
    document_->addPredicate(part.get());
    driver_->perform("findArtiEvents:", {Ref<ns::Object>()});
  }
  ~Session() {
    document_->close();
    ns::Bundle::setMainBundle(nullptr);
  }
  OmbretteDriver& driver() { return *driver_; }

 private:
  PrivateDefaults defaults_;
  Unattended answers_;
  ns::ScopedPanelService answering_{answers_};
  Ref<PrediBaseDocument> document_ = ns::make<PrediBaseDocument>();
  Ref<ns::Dictionary> tools_;
  OmbretteDriver* driver_ = nullptr;
};

void BM_PlugInEventList(benchmark::State& state) {
  Session session(state.range(0));
  const auto type = ns::Number::withInt(4);
  for (auto _ : state) session.driver().perform("makeEventListOfType:", {type});
  perMark(state, double(state.range(0)));
}

}  // namespace

#define ASPEXA_BENCHMARK(name) \
  BENCHMARK(name)->Arg(1000)->Arg(100000)->ArgName("marks")->Unit(benchmark::kMillisecond)
ASPEXA_BENCHMARK(BM_DynWeight);
ASPEXA_BENCHMARK(BM_TpoWeight);
ASPEXA_BENCHMARK(BM_ArtiWeight);
ASPEXA_BENCHMARK(BM_PeerPairs);
BENCHMARK(BM_PlugInEventList)->Arg(100000)->ArgName("marks")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ns::QtApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
