// The motif comparison on melodies of 10^2 and 10^3 tones, compared with
// themselves and with another melody of their size: time per comparison, and
// per tone pair (s/pair). The peer walks the same tone pairs into a plain hash
// table of translations, the least any comparison of this kind does.
#include <benchmark/benchmark.h>

#include <random>
#include <unordered_map>
#include <vector>

#include "Figurel/MotivAnalyse.h"

namespace {

ns::Ref<Melodie> randomMelody(int n, unsigned seed) {
  std::mt19937 random(seed);
  auto tones = ns::Array::mutableArray();
  std::int64_t e = 0;
  for (int i = 0; i < n; ++i) {
    e += 1 + random() % 4;
    tones->addObject(EHTon::tonWithEH(e, 55 + random() % 24).get());
  }
  return Melodie::melodieWithTones(tones.get());
}

void perPair(benchmark::State& state, std::int64_t pairs) {
  state.counters["s/pair"] =
      benchmark::Counter(static_cast<double>(pairs), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

void BM_MotivAnalyse(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bool self = state.range(1) != 0;
  auto analysis = ns::make<MotivAnalyse>();
  analysis->setOriginalMelodie(randomMelody(n, 1));
  if (!self) {
    analysis->setOriginalMelodieAtIndex(randomMelody(n, 2), 1);
    analysis->setSameMelodie(false);
    analysis->setCompareMelodieNr(1);
  }
  analysis->calculate();  // the operation melodies are made once and kept
  for (auto _ : state) {
    analysis->calculate();
    benchmark::DoNotOptimize(analysis->motive());
  }
  // Four operations, each over every pair (half the identity's when self).
  perPair(state, std::int64_t{n} * n * 4);
}

void BM_TranslationTablePeer(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto a = randomMelody(n, 1);
  auto b = state.range(1) != 0 ? a : randomMelody(n, 2);
  std::vector<std::int64_t> ae(n), ah(n), be(n), bh(n);
  for (int i = 0; i < n; ++i) {
    ae[i] = a->tonAt(i)->e();
    ah[i] = a->tonAt(i)->h();
    be[i] = b->tonAt(i)->e();
    bh[i] = b->tonAt(i)->h();
  }
  std::unordered_map<std::int64_t, std::uint32_t> table;
  for (auto _ : state) {
    for (int op = 0; op < 4; ++op) {
      table.clear();
      const std::int64_t sign = op & 1 ? -1 : 1;
      for (int j = 0; j < n; ++j)
        for (int k = 0; k < n; ++k) ++table[((ae[j] - be[k]) << 20) ^ (sign * ah[j] - bh[k])];
      benchmark::DoNotOptimize(table.size());
    }
  }
  perPair(state, std::int64_t{n} * n * 4);
}

}  // namespace

BENCHMARK(BM_MotivAnalyse)->ArgsProduct({{100, 1000}, {1, 0}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TranslationTablePeer)
    ->ArgsProduct({{100, 1000}, {1, 0}})
    ->Unit(benchmark::kMillisecond);
