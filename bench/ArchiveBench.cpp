// Archiving and unarchiving throughput: an array of texts and numbers, and an
// ordered list, at growing sizes. Reports bytes of archive per second.
#include <benchmark/benchmark.h>

#include "Frameworks/TQFoundation/OrderedList.h"
#include "Frameworks/TQFoundation/StringConverter.h"
#include "Platform/Foundation/Archiver.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/Foundation/Unarchiver.h"

namespace {

ns::Ref<ns::Object> textsAndNumbers(std::int64_t n) {
  auto a = ns::Array::mutableArray(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) {
    if (i % 2)
      a->addObject(ns::Number::withDouble(static_cast<double>(i) * 0.5));
    else
      a->addObject(ns::String::with("text " + std::to_string(i)));
  }
  return a;
}

ns::Ref<ns::Object> orderedList(std::int64_t n) {
  auto l = ns::make<OrderedList>();
  for (std::int64_t i = 0; i < n; ++i) {
    auto v = ns::make<StringConverter>();
    v->setCStringValue(std::to_string((i * 7919) % n).c_str());
    l->addObject(v);
  }
  l->sort();
  return l;
}

void archive(benchmark::State& state, ns::Ref<ns::Object> (*make)(std::int64_t)) {
  const ns::Ref<ns::Object> root = make(state.range(0));
  std::size_t bytes = 0;
  for (auto _ : state) {
    ns::Ref<ns::Data> d = ns::Archiver::archivedDataWithRootObject(root.get());
    bytes = d->length();
    benchmark::DoNotOptimize(d.get());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}

void unarchive(benchmark::State& state, ns::Ref<ns::Object> (*make)(std::int64_t)) {
  const ns::Ref<ns::Data> d = ns::Archiver::archivedDataWithRootObject(make(state.range(0)).get());
  for (auto _ : state) {
    ns::Ref<ns::Object> o = ns::Unarchiver::unarchiveObjectWithData(*d);
    benchmark::DoNotOptimize(o.get());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(d->length()) * state.iterations());
}

void BM_ArchiveTextsAndNumbers(benchmark::State& s) { archive(s, textsAndNumbers); }
void BM_UnarchiveTextsAndNumbers(benchmark::State& s) { unarchive(s, textsAndNumbers); }
void BM_ArchiveOrderedList(benchmark::State& s) { archive(s, orderedList); }
void BM_UnarchiveOrderedList(benchmark::State& s) { unarchive(s, orderedList); }

}  // namespace

BENCHMARK(BM_ArchiveTextsAndNumbers)->RangeMultiplier(10)->Range(1000, 100000);
BENCHMARK(BM_UnarchiveTextsAndNumbers)->RangeMultiplier(10)->Range(1000, 100000);
BENCHMARK(BM_ArchiveOrderedList)->RangeMultiplier(10)->Range(1000, 100000);
BENCHMARK(BM_UnarchiveOrderedList)->RangeMultiplier(10)->Range(1000, 100000);
