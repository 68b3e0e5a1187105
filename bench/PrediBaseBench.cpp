// Predicate-base documents of growing "Scores": saving, opening with the
// first predicateForKey: (which decodes "Scores"), and saving a document
// opened but never read (which keeps every entry's file); and the same
// "Scores" as a predicate base's single archive (writePred:, readPred:) and
// property-list file (predsToPlist + writePlist:, readPlist: +
// plistToPreds). The counter per_pred is the time per predicate of "Scores".

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "Frameworks/Predicates/CompoundForm.h"
#include "Frameworks/Predicates/CompoundPredicate.h"
#include "Frameworks/Predicates/PrediBaseDocument.h"
#include "Frameworks/Predicates/SimpleForm.h"
#include "Frameworks/Predicates/TqPrediBase.h"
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
  std::string file(const char* name) const { return (path / name).string(); }
};

void declareType() {
  ns::DocumentController::shared().setDocumentTypes(
      {{kType, {"prediBase"}, "Editor", "PrediBaseDocument", true}});
}

// Fresh values appended to the list, without the duplicate scan.
void fill(GenericPredicate* scores, std::int64_t predicates) {
  auto* list = ns::as<CompoundPredicate>(scores);
  if (!list) std::abort();
  for (std::int64_t i = 0; i < predicates; ++i) {
    ns::Ref<GenericPredicate> p = SimpleForm::valueForm()->makePredicate();
    p->setNameString("E");
    p->setDoubleValue(static_cast<double>(i) / 4);
    list->addValue(p.get());
  }
}

ns::Ref<PrediBaseDocument> makeDocument(std::int64_t predicates) {
  auto doc = ns::make<PrediBaseDocument>();
  fill(doc->scorePredicate(), predicates);
  return doc;
}

// A base whose predicate list is "Scores" and whose form list holds the forms.
ns::Ref<TqPrediBase> makeBase(std::int64_t predicates) {
  ns::Ref<GenericPredicate> forms = CompoundForm::listForm()->makePredicate();
  forms->setValue(SimpleForm::valueForm());
  forms->setValue(CompoundForm::listForm());
  auto base = ns::make<TqPrediBase>();
  base->setFormList(forms.get());
  ns::Ref<GenericPredicate> scores = CompoundForm::listForm()->makePredicate();
  scores->setNameString("Scores");
  fill(scores.get(), predicates);
  base->setPredicateList(scores.get());
  // Forms are resolved in whatever answers formList: the base itself.
  TqPrediBase::setFormManager(base.get());
  return base;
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

void BM_WritePred(benchmark::State& state) {
  Folder folder;
  ns::Ref<TqPrediBase> base = makeBase(state.range(0));
  for (auto _ : state) base->writePred(folder.file("base.pred"));
  perPredicate(state);
}

void BM_ReadPred(benchmark::State& state) {
  Folder folder;
  makeBase(state.range(0))->writePred(folder.file("base.pred"));
  auto base = ns::make<TqPrediBase>();
  for (auto _ : state)
    if (!base->readPred(folder.file("base.pred"))) std::abort();
  perPredicate(state);
}

void BM_PredsToPlistAndWrite(benchmark::State& state) {
  Folder folder;
  ns::Ref<TqPrediBase> base = makeBase(state.range(0));
  for (auto _ : state) {
    base->predsToPlist();
    base->writePlist(folder.file("base.plist"));
  }
  perPredicate(state);
}

void BM_ReadPlistAndPlistToPreds(benchmark::State& state) {
  Folder folder;
  ns::Ref<TqPrediBase> written = makeBase(state.range(0));
  written->predsToPlist();
  written->writePlist(folder.file("base.plist"));
  auto base = ns::make<TqPrediBase>();
  for (auto _ : state) {
    if (!base->readPlist(folder.file("base.plist"))) std::abort();
    base->plistToPreds();
    if (!base->predicateList()) std::abort();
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
BENCHMARK(BM_WritePred)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPred)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PredsToPlistAndWrite)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPlistAndPlistToPreds)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond);
