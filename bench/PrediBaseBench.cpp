// Predicate-base documents of growing "Scores": saving, opening with the
// first predicateForKey: (which decodes "Scores"), and saving a document
// opened but never read (which keeps every entry's file). The counter
// per_pred is the time per predicate of "Scores".

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "Frameworks/Predicates/PrediBaseDocument.h"
#include "Frameworks/Predicates/SimpleForm.h"
#include "Platform/AppKit/DocumentController.h"

namespace {

constexpr const char* kType = "PrediBase";

// A private folder for one benchmark, removed at its end.
struct Folder {
  std::filesystem::path path;
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tq-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    path = pattern;
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::string base() const { return (path / "base.prediBase").string(); }
};

void declareType() {
  ns::DocumentController::shared().setDocumentTypes(
      {{kType, {"prediBase"}, "Editor", "PrediBaseDocument", true}});
}

ns::Ref<PrediBaseDocument> makeDocument(std::int64_t predicates) {
  auto doc = ns::make<PrediBaseDocument>();
  GenericPredicate* scores = doc->scorePredicate();
  for (std::int64_t i = 0; i < predicates; ++i) {
    ns::Ref<GenericPredicate> p = SimpleForm::valueForm()->makePredicate();
    p->setNameString("E");
    p->setDoubleValue(static_cast<double>(i) / 4);
    scores->setValue(p.get());
  }
  return doc;
}

ns::Ref<PrediBaseDocument> open(const std::string& path) {
  auto doc = ns::make<PrediBaseDocument>();
  if (!doc->initWithContentsOfFileOfType(path, kType)) std::abort();
  return doc;
}

void perPredicate(benchmark::State& state) {
  state.counters["per_pred"] = benchmark::Counter(
      static_cast<double>(state.range(0)),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Save(benchmark::State& state) {
  declareType();
  Folder folder;
  ns::Ref<PrediBaseDocument> doc = makeDocument(state.range(0));
  for (auto _ : state) {
    doc->setPredicateForKey(doc->scorePredicate(), "Scores");  // written anew each time
    if (!doc->saveToFileOfType(folder.base(), kType)) std::abort();
  }
  perPredicate(state);
}

void BM_OpenAndReadScores(benchmark::State& state) {
  declareType();
  Folder folder;
  if (!makeDocument(state.range(0))->saveToFileOfType(folder.base(), kType)) std::abort();
  for (auto _ : state) {
    ns::Ref<PrediBaseDocument> doc = open(folder.base());
    benchmark::DoNotOptimize(doc->predicateForKey("Scores"));
  }
  perPredicate(state);
}

void BM_SaveUntouched(benchmark::State& state) {
  declareType();
  Folder folder;
  if (!makeDocument(state.range(0))->saveToFileOfType(folder.base(), kType)) std::abort();
  for (auto _ : state) {
    state.PauseTiming();
    ns::Ref<PrediBaseDocument> doc = open(folder.base());
    state.ResumeTiming();
    if (!doc->saveToFileOfType(folder.base(), kType)) std::abort();
  }
  perPredicate(state);
}

}  // namespace

BENCHMARK(BM_Save)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndReadScores)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveUntouched)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond);
