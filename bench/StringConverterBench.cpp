// Text values: the fraction parse, "%.15g" number writing, and how appending
// and splitting grow with the length of the text.
#include <benchmark/benchmark.h>

#include <string>

#include "Frameworks/TQFoundation/Fract.h"
#include "Frameworks/TQFoundation/StringConverter.h"

namespace {

const char* const kTexts[] = {"3/4", "1 3/4", "-1 1/2", "2.5", "12abc", "0.333333333333333"};

void BM_ParseFract(benchmark::State& state) {
  for (auto _ : state)
    for (const char* t : kTexts) benchmark::DoNotOptimize(parseFract(t));
  state.SetItemsProcessed(state.iterations() * std::size(kTexts));
}
BENCHMARK(BM_ParseFract);

void BM_DoubleValueOfAValue(benchmark::State& state) {
  StringConverter v;
  v.setCStringValue("1 3/4");
  for (auto _ : state) benchmark::DoNotOptimize(v.doubleValue());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DoubleValueOfAValue);

void BM_SetDoubleValue(benchmark::State& state) {
  StringConverter v;
  double d = 1.0 / 3.0;
  for (auto _ : state) {
    v.setDoubleValue(d);
    d += 1e-3;
    benchmark::DoNotOptimize(v.UTF8String());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetDoubleValue);

void BM_SetFractValue(benchmark::State& state) {
  StringConverter v;
  for (auto _ : state) {
    v.setFractValue({3, 4, true});
    benchmark::DoNotOptimize(v.UTF8String());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetFractValue);

// Each append copies the text into new storage, so n appends cost O(n^2).
void BM_ConcatDouble(benchmark::State& state) {
  for (auto _ : state) {
    StringConverter v;
    for (int i = 0; i < state.range(0); ++i) {
      v.concatDouble(i * 0.5);
      v.concat(",");
    }
    benchmark::DoNotOptimize(v.length());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ConcatDouble)->Arg(100)->Arg(1000)->Arg(10000);

void BM_Tokenize(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < state.range(0); ++i) text += std::to_string(i) + ", ";
  StringConverter v;
  v.setCStringValue(text.c_str());
  for (auto _ : state) benchmark::DoNotOptimize(v.tokenizeToStringsWith(", "));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Tokenize)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace
