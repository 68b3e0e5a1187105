// Predicate trees at score sizes: finding every "Note" at unlimited levels,
// writing the math notation, and archiving and unarchiving the tree. The
// counter per_pred is the time per predicate of the tree (a note and its four
// values are five predicates); it should stay flat as the tree grows.

#include <benchmark/benchmark.h>

#include "Frameworks/Predicates/CompoundForm.h"
#include "Frameworks/Predicates/CompoundPredicate.h"
#include "Frameworks/Predicates/SimpleForm.h"
#include "Platform/Foundation/Archiver.h"
#include "Platform/Foundation/Unarchiver.h"
#include "PredicateTrees.h"

namespace {

constexpr std::int64_t kNotesPerPart = 1000;

using benchtrees::list;
using benchtrees::value;

struct Score {
  ns::Ref<CompoundPredicate> root;
  std::int64_t predicates = 0;
};

Score makeScore(std::int64_t notes) {
  Score s{list("Score"), 1};
  ns::Ref<CompoundPredicate> part;
  for (std::int64_t i = 0; i < notes; ++i) {
    if (i % kNotesPerPart == 0) {
      part = list("Part");
      s.root->addValue(part);
      ++s.predicates;
    }
    auto note = list("Note");
    note->addValue(value("E", static_cast<double>(i) / 4));
    note->addValue(value("H", static_cast<double>(36 + i % 48)));
    note->addValue(value("L", 80));
    note->addValue(value("D", 0.25));
    part->addValue(note);
    s.predicates += 5;
  }
  return s;
}

void perPredicate(benchmark::State& state, std::int64_t predicates) {
  state.counters["per_pred"] = benchmark::Counter(
      static_cast<double>(predicates),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FindAllNotes(benchmark::State& state) {
  const Score s = makeScore(state.range(0));
  const ns::Ref<ns::String> name = ns::String::with("Note");
  for (auto _ : state) {
    ns::Ref<ns::Array> found = s.root->getAllPredicatesOfName(name);
    benchmark::DoNotOptimize(found.get());
  }
  perPredicate(state, s.predicates);
}

void BM_WriteMathText(benchmark::State& state) {
  const Score s = makeScore(state.range(0));
  for (auto _ : state) {
    auto text = ns::String::mutableWith("");
    s.root->appendToMathStringAndTabs(text, 0);
    benchmark::DoNotOptimize(text->byteLength());
  }
  perPredicate(state, s.predicates);
}

void BM_Archive(benchmark::State& state) {
  const Score s = makeScore(state.range(0));
  for (auto _ : state) {
    ns::Ref<ns::Data> data = ns::Archiver::archivedDataWithRootObject(s.root.get());
    benchmark::DoNotOptimize(data.get());
  }
  perPredicate(state, s.predicates);
}

void BM_Unarchive(benchmark::State& state) {
  const Score s = makeScore(state.range(0));
  const ns::Ref<ns::Data> data = ns::Archiver::archivedDataWithRootObject(s.root.get());
  for (auto _ : state) {
    ns::Ref<ns::Object> back = ns::Unarchiver::unarchiveObjectWithData(*data);
    benchmark::DoNotOptimize(back.get());
  }
  perPredicate(state, s.predicates);
}

}  // namespace

BENCHMARK(BM_FindAllNotes)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteMathText)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Archive)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Unarchive)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);
