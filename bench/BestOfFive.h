#pragma once
// Timing helpers of the import benchmarks: the best of five runs of a call
// that keeps what it made until the clock stops, and the benchmark loop over
// a call that frees what it made outside the time.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <utility>

template <class F>
double bestOfFive(F&& f) {
  double best = 1e300;
  for (int i = 0; i < 5; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const auto made = f();
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

template <class F>
void runWithoutFreeing(benchmark::State& state, F&& f) {
  for (auto _ : state) {
    auto made = f();
    state.PauseTiming();
    { const auto gone = std::move(made); }
    state.ResumeTiming();
  }
}
