// The motif comparison on melodies of 10^2 and 10^3 tones, compared with
// themselves and with another melody of their size: time per comparison, and
// per tone pair (s/pair). The peer walks the same tone pairs into a plain hash
// table of translations, the least any comparison of this kind does.
//
// The whole facade run (GesamtAnalyse::calculateAll: motifs, stretch search,
// complex, orbits) on melodies of 100 and 200 tones compared with themselves,
// beside the same peer; and the orbits alone (PMA::calculateAlleMotivBahnen)
// of melodies of 60 and 100 tones beside Boost's disjoint sets uniting the
// same motif pairs, sub-motifs included, over plain tone-index vectors.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <boost/pending/disjoint_sets.hpp>
#include <map>
#include <random>
#include <unordered_map>
#include <vector>

#include "Figurel/GesamtAnalyse.h"
#include "Figurel/MotivAnalyse.h"
#include "Platform/Foundation/Log.h"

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

// The analyses' progress lines, kept out of the figures.
const ns::log::ScopedSink quiet{[](ns::log::Level, std::string_view) {}};

void BM_GesamtAnalyseCalculateAll(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto melody = randomMelody(n, 1);
  for (auto _ : state) {
    // A new facade each time: the stretch search runs once per melody.
    auto analyse = ns::make<GesamtAnalyse>();
    analyse->setOriginalMelodie(melody);
    analyse->calculateAll();
    benchmark::DoNotOptimize(analyse->pma()->symmetrieRate());
  }
  perPair(state, std::int64_t{n} * n * 4);
}

ns::Ref<GesamtAnalyse> analysed(int n) {
  auto analyse = ns::make<GesamtAnalyse>();
  analyse->setOriginalMelodie(randomMelody(n, 1));
  analyse->calculateAll();
  return analyse;
}

void relationCounter(benchmark::State& state, std::size_t relations) {
  state.counters["relations"] = static_cast<double>(relations);
}

void BM_PMACalculateAlleMotivBahnen(benchmark::State& state) {
  auto analyse = analysed(static_cast<int>(state.range(0)));
  PMA& pma = *analyse->pma();
  for (auto _ : state) {
    pma.calculateAlleMotivBahnen();
    benchmark::DoNotOptimize(pma.alleMotivBahnenArrays());
  }
  relationCounter(state, pma.motivRelations()->count());
}

// The orbits as the PMA forms them, over tone-index vectors: a pair already
// in one class adds nothing, else it is united and its sub-motifs follow.
class OrbitPeer {
 public:
  OrbitPeer() : sets_(rank_, parent_) {}
  void unite(const std::vector<int>& u, const std::vector<int>& b, bool retrograde, int minimum) {
    const std::size_t x = idOf(u), y = idOf(b);
    if (sets_.find_set(x) == sets_.find_set(y)) return;
    sets_.union_set(x, y);
    const int n = static_cast<int>(u.size());
    if (n <= minimum) return;
    for (int c = 0; c < n; ++c) {
      const int partner = retrograde ? n - 1 - c : c;
      std::vector<int> su, sb;
      for (int i = 0; i < n; ++i) {
        if (i != c) su.push_back(u[i]);
        if (i != partner) sb.push_back(b[i]);
      }
      unite(su, sb, retrograde, minimum);
    }
  }
  std::size_t classes() const { return ids_.size(); }

 private:
  std::size_t idOf(const std::vector<int>& motif) {
    auto [it, added] = ids_.try_emplace(motif, ids_.size());
    if (added) {
      rank_[it->second] = 0;
      parent_[it->second] = it->second;
    }
    return it->second;
  }
  std::map<std::vector<int>, std::size_t> ids_;
  std::unordered_map<std::size_t, std::size_t> rankMap_, parentMap_;
  boost::associative_property_map<std::unordered_map<std::size_t, std::size_t>> rank_{rankMap_},
      parent_{parentMap_};
  boost::disjoint_sets<decltype(rank_), decltype(parent_)> sets_;
};

void BM_DisjointSetsPeer(benchmark::State& state) {
  auto analyse = analysed(static_cast<int>(state.range(0)));
  const PMA& pma = *analyse->pma();
  const Melodie& melody = *analyse->originalMelodie();
  struct Pair {
    std::vector<int> u, b;
    bool retrograde;
  };
  std::vector<Pair> pairs;
  auto indices = [&](const Melodie& m) {
    std::vector<int> out;
    for (std::int64_t i = 0; i < m.count(); ++i)
      out.push_back(static_cast<int>(melody.indexOfTon(m.tonAt(i)->rootTone())));
    return out;
  };
  for (const auto& r : *pma.motivRelations()) {
    const auto* relation = static_cast<MotivRelation*>(r.get());
    const std::int64_t n = relation->count();
    if (n < pma.minBahnenLength() || n > pma.maxBahnenLength()) continue;
    pairs.push_back(
        {indices(*relation->urbild()), indices(*relation->bild()), relation->isRetrograde()});
  }
  for (auto _ : state) {
    OrbitPeer peer;
    for (const auto& p : pairs) peer.unite(p.u, p.b, p.retrograde, pma.minBahnenLength());
    benchmark::DoNotOptimize(peer.classes());
  }
  relationCounter(state, pma.motivRelations()->count());
}

}  // namespace

BENCHMARK(BM_GesamtAnalyseCalculateAll)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TranslationTablePeer)->Args({200, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PMACalculateAlleMotivBahnen)->Arg(60)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DisjointSetsPeer)->Arg(60)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MotivAnalyse)->ArgsProduct({{100, 1000}, {1, 0}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TranslationTablePeer)
    ->ArgsProduct({{100, 1000}, {1, 0}})
    ->Unit(benchmark::kMillisecond);
