// The base cost of the runtime that every later layer adds to.
#include <benchmark/benchmark.h>

#include "Platform/Foundation/Foundation.h"

using namespace ns;

static void BM_MakeRetainRelease(benchmark::State& state) {
  for (auto _ : state) {
    for (int i = 0; i < state.range(0); ++i) {
      Ref<Object> o = make<Object>();
      Ref<Object> again = o;
      benchmark::DoNotOptimize(again.get());
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MakeRetainRelease)->Arg(1000000);

static void BM_ArrayAppendAndIndex(benchmark::State& state) {
  Ref<Number> n = Number::withInt(1);
  for (auto _ : state) {
    auto a = Array::mutableArray();
    for (int i = 0; i < state.range(0); ++i) a->addObject(n.get());
    std::size_t hits = 0;
    for (int i = 0; i < state.range(0); ++i)
      hits += a->objectAt(static_cast<std::uint64_t>(i)) != nullptr;
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ArrayAppendAndIndex)->Arg(1000000);

static void BM_TextCompare(benchmark::State& state) {
  Ref<String> a = String::with(std::string(static_cast<std::size_t>(state.range(0)), 'x') + "a");
  Ref<String> b = String::with(std::string(static_cast<std::size_t>(state.range(0)), 'x') + "b");
  for (auto _ : state) benchmark::DoNotOptimize(a->isEqual(b.get()));
}
BENCHMARK(BM_TextCompare)->Arg(8)->Arg(64)->Arg(1024);
