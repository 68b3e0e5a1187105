// The predicate window and finder on a score of 10^5 predicates (2 x 10^4
// notes in parts of 1000, each note a list of four values), offscreen:
// filling the rows a window shows along the path to the last note, filling a
// whole column of 1000 notes (per row), selecting the last note, and a find
// of every "Note" at unlimited levels with its math text. Each has a peer
// that does the same work on the model alone (reading the values a row
// shows, the path walk, the search and the text), run side by side.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "Frameworks/Ombrino/AbstractDistributor.h"
#include "Frameworks/Predicates/CompoundForm.h"
#include "Frameworks/Predicates/CompoundPredicate.h"
#include "Frameworks/Predicates/PrediBaseDocument.h"
#include "Frameworks/Predicates/PredicateFinder.h"
#include "Frameworks/Predicates/PredicateManager.h"
#include "Frameworks/Predicates/PredicatePath.h"
#include "Frameworks/Predicates/SimpleForm.h"
#include "Frameworks/Predicates/SimplePredicate.h"
#include "Platform/AppKit/QtApplication.h"
#include "Platform/Foundation/Log.h"
#include "PredicateTrees.h"

namespace {

constexpr std::int64_t kNotes = 20000;
constexpr std::int64_t kNotesPerPart = 1000;
constexpr int kVisibleRows = 20;  // what one column of the window shows

using benchtrees::list;
using benchtrees::value;

// A document whose Scores hold the score, and its window without a screen.
struct Window {
  Window() {
    auto score = list("Score");
    ns::Ref<CompoundPredicate> part;
    for (std::int64_t i = 0; i < kNotes; ++i) {
      if (i % kNotesPerPart == 0) {
        part = list("Part");
        score->addValue(part);
      }
      auto note = list("Note");
      note->addValue(value("E", static_cast<double>(i) / 4));
      note->addValue(value("H", static_cast<double>(36 + i % 48)));
      note->addValue(value("L", 80));
      note->addValue(value("D", 0.25));
      part->addValue(note);
      last = note;
    }
    doc->scorePredicate()->setValue(score.get());
    doc->addWindowController(manager.get());
    manager->setBrowser(browser.get());
    browser->setDelegate(manager.get());
    browser->setTarget(manager.get());
    browser->setAction("setSelectedFrom:");
    manager->setRootPredicate(doc->predicateList().get());
  }
  ~Window() { doc->close(); }

  ns::Ref<PrediBaseDocument> doc = ns::make<PrediBaseDocument>();
  ns::Ref<PredicateManager> manager = ns::make<PredicateManager>();
  ns::Ref<ns::Browser> browser = ns::make<ns::Browser>();
  ns::Ref<CompoundPredicate> last;
};

Window& window() {
  static Window w;
  return w;
}

void perRow(benchmark::State& state, std::int64_t rows) {
  state.counters["per_row"] =
      benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

// What a row shows, read from the model: the value, its name and its text.
std::size_t readRow(const GenericPredicate& container, std::uint32_t row) {
  auto* v = ns::as<GenericPredicate>(container.getValueAt(row));
  if (!v) return 0;
  std::size_t n = std::string_view(v->nameString()).size();
  if (auto* simple = ns::as<SimplePredicate>(v)) n += simple->stringValue()->str().size();
  return n;
}

void BM_VisibleRowsAlongThePath(benchmark::State& state) {
  Window& w = window();
  w.manager->selectPredicate(w.last.get());
  ns::Browser& b = *w.browser;
  std::int64_t rows = 0;
  for (auto _ : state) {
    b.reloadColumn(0);  // every column comes again, the selection kept
    rows = 0;
    for (int c = 0; c <= b.lastColumn(); ++c) {
      const int n = b.numberOfRowsInColumn(c);
      const int first = std::max(0, b.selectedRowInColumn(c) - kVisibleRows / 2);
      for (int r = first; r < n && r < first + kVisibleRows; ++r, ++rows)
        benchmark::DoNotOptimize(b.loadedCellAtRowColumn(r, c));
    }
  }
  perRow(state, rows);
}
BENCHMARK(BM_VisibleRowsAlongThePath)->Unit(benchmark::kMicrosecond);

void BM_VisibleRowsAlongThePathPeer(benchmark::State& state) {
  Window& w = window();
  const auto path = *pathToPredicate(*w.manager->rootPredicate(), w.last.get());
  std::int64_t rows = 0;
  for (auto _ : state) {
    rows = 0;
    const GenericPredicate* container = w.manager->rootPredicate();
    for (std::size_t level = 0; container; ++level) {
      const std::int64_t n = static_cast<std::int64_t>(container->count());
      const std::int64_t selected = level < path.size() ? path[level] : -1;
      const std::int64_t first = std::max<std::int64_t>(0, selected - kVisibleRows / 2);
      for (std::int64_t r = first; r < n && r < first + kVisibleRows; ++r, ++rows)
        benchmark::DoNotOptimize(readRow(*container, static_cast<std::uint32_t>(r)));
      container = selected >= 0 ? ns::as<GenericPredicate>(
                                      container->getValueAt(static_cast<std::uint32_t>(selected)))
                                : nullptr;
    }
  }
  perRow(state, rows);
}
BENCHMARK(BM_VisibleRowsAlongThePathPeer)->Unit(benchmark::kMicrosecond);

void BM_AColumnOfAThousandNotes(benchmark::State& state) {
  Window& w = window();
  w.manager->selectPredicate(ns::as<GenericPredicate>(
      ns::as<GenericPredicate>(w.doc->scorePredicate()->getValueAt(0))->getValueAt(0)));
  ns::Browser& b = *w.browser;
  const int column = 3;  // the notes of the first part
  for (auto _ : state) {
    b.reloadColumn(column);
    for (int r = 0; r < b.numberOfRowsInColumn(column); ++r)
      benchmark::DoNotOptimize(b.loadedCellAtRowColumn(r, column));
  }
  perRow(state, b.numberOfRowsInColumn(column));
}
BENCHMARK(BM_AColumnOfAThousandNotes)->Unit(benchmark::kMicrosecond);

void BM_AColumnOfAThousandNotesPeer(benchmark::State& state) {
  Window& w = window();
  auto* part = ns::as<GenericPredicate>(
      ns::as<GenericPredicate>(w.doc->scorePredicate()->getValueAt(0))->getValueAt(0));
  for (auto _ : state)
    for (std::uint32_t r = 0; r < part->count(); ++r) benchmark::DoNotOptimize(readRow(*part, r));
  perRow(state, static_cast<std::int64_t>(part->count()));
}
BENCHMARK(BM_AColumnOfAThousandNotesPeer)->Unit(benchmark::kMicrosecond);

void BM_SelectTheLastNote(benchmark::State& state) {
  Window& w = window();
  for (auto _ : state) {
    w.manager->selectPredicate(nullptr);
    w.manager->selectPredicate(w.last.get());
  }
}
BENCHMARK(BM_SelectTheLastNote)->Unit(benchmark::kMicrosecond);

void BM_SelectTheLastNotePeer(benchmark::State& state) {
  Window& w = window();
  for (auto _ : state)
    benchmark::DoNotOptimize(pathToPredicate(*w.manager->rootPredicate(), w.last.get()));
}
BENCHMARK(BM_SelectTheLastNotePeer)->Unit(benchmark::kMicrosecond);

void BM_FindNoteWithItsText(benchmark::State& state) {
  Window& w = window();
  w.manager->selectPredicate(nullptr);
  auto* coordinator = ns::as<AbstractDistributor>(w.doc->distributor());
  auto* finder = ns::as<PredicateFinder>(coordinator->predicateFinder());
  finder->setManager(w.manager.get());
  finder->outlets().findName->setStringValue("Note");
  finder->outlets().findLevels->setStringValue("-2");
  for (auto _ : state) finder->doSearch(nullptr);
  state.counters["found"] = static_cast<double>(finder->foundPredicates()->count());
}
BENCHMARK(BM_FindNoteWithItsText)->Unit(benchmark::kMillisecond);

void BM_FindNoteWithItsTextPeer(benchmark::State& state) {
  Window& w = window();
  GenericPredicate* root = w.manager->rootPredicate();
  for (auto _ : state) {
    ns::Ref<ns::Array> found = root->getAllPredicatesOfNameString("Note");
    ns::Ref<ns::String> text = ns::String::mutableWith("{");
    for (const auto& p : *found)
      ns::as<GenericPredicate>(p.get())->appendToMathStringAndTabs(text.get(), 0);
    benchmark::DoNotOptimize(text->str().size());
  }
}
BENCHMARK(BM_FindNoteWithItsTextPeer)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ns::log::setSink([](ns::log::Level, std::string_view) {});
  ns::QtApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
