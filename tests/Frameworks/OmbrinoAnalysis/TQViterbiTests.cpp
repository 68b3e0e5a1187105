/*
 * Checks the Viterbi engine against independent references and small models worked out by hand. A
 * Model is copied into an engine by engineFor, run with viterbiAlgorithm, and its path, P, restart
 * times and delta rows are compared with bruteForce, logDomainPath or literal values. The engine
 * keeps nextT between runs, so a second run on the same engine only continues from there unless
 * nextT is set back. Defaults and the description length belong to the class, so tests that change
 * them put them back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Frameworks/OmbrinoAnalysis/TQViterbi.h"
#include "Frameworks/OmbrinoAnalysis/TQViterbiContext.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Number.h"
#include "Platform/Foundation/String.h"
#include "tests/Frameworks/OmbrinoAnalysis/HarmonicTestSupport.h"

namespace {

// Row-major tables: a[k * N + j] leads from state k to state j, and b[j * L + s] is the emission
// of symbol s in state j. An empty pi means uniform initial values of 1 / N.
struct Model {
  int N, L;
  std::vector<int> ob;
  std::vector<double> a, b, pi;
};

// An engine holding the model, allocated in the documented order.
ns::Ref<TQViterbi> engineFor(const Model& m, bool history = false, bool factors = false) {
  auto v = ns::make<TQViterbi>();
  // N, L and T must be set before the allocation, because the copies below write into the buffers
  // without checking their lengths.
  v->N = m.N;
  v->L = m.L;
  v->T = static_cast<int>(m.ob.size());
  v->viterbiAllocation();
  v->viterbiAllocateModelUsePiUseSFUseCustomFactors(!m.pi.empty(), false, factors);
  if (history) v->viterbiAllocateDelta();
  std::copy(m.ob.begin(), m.ob.end(), v->ob.data());
  std::copy(m.a.begin(), m.a.end(), v->a.data());
  std::copy(m.b.begin(), m.b.end(), v->b.data());
  std::copy(m.pi.begin(), m.pi.end(), v->pi.data());
  return v;
}

std::vector<int> pathOf(const TQViterbi& v) {
  return {v.path.data(), v.path.data() + v.path.size()};
}

std::vector<int> restartsOf(const TQViterbi& v) {
  std::vector<int> out;
  for (const auto& n : *v.startOverTs) out.push_back(ns::as<ns::Number>(n.get())->intValue());
  return out;
}

// The best path by trying every path, in mode 0 (products) or 1 (sums).
std::pair<std::vector<int>, double> bruteForce(const Model& m, bool add) {
  const int T = static_cast<int>(m.ob.size());
  // Needs at least one observation, since p[0] is read for every path.
  std::vector<int> p(T, 0), best;
  double bestValue = -std::numeric_limits<double>::infinity();
  for (;;) {
    double v = m.pi.empty() ? 1.0 / m.N : m.pi[p[0]];
    v = add ? v + m.b[p[0] * m.L + m.ob[0]] : v * m.b[p[0] * m.L + m.ob[0]];
    for (int t = 1; t < T; ++t) {
      const double tr = m.a[p[t - 1] * m.N + p[t]], e = m.b[p[t] * m.L + m.ob[t]];
      v = add ? v + tr + e : v * tr * e;
    }
    // The strict comparison keeps the first of equally good paths, in the order they are counted.
    if (v > bestValue) bestValue = v, best = p;
    // Counts through the paths like an odometer with the last time as its fastest digit. With N =
    // 3, {0, 0, 2} wraps to 0 and carries, giving {0, 1, 0}; a carry out of time 0 leaves t at -1
    // and ends the search.
    int t = T - 1;
    while (t >= 0 && ++p[t] == m.N) p[t--] = 0;
    if (t < 0) break;
  }
  return {best, bestValue};
}

Model randomModel(unsigned seed, int N, int L, int T) {
  // Xorshift maps a zero state to zero forever; the added 1 keeps seed 0 away from it.
  std::uint32_t x = seed * 2654435761u + 1;
  auto next = [&x] {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    // Values lie from 0.001 to 1.0, so none is zero and every logarithm taken of them is finite.
    return (x % 1000) / 1000.0 + 0.001;
  };
  Model m{N, L, {}, {}, {}, {}};
  for (int t = 0; t < T; ++t) m.ob.push_back(static_cast<int>(next() * 1000) % L);
  for (int i = 0; i < N * N; ++i) m.a.push_back(next());
  for (int i = 0; i < N * L; ++i) m.b.push_back(next());
  for (int i = 0; i < N; ++i) m.pi.push_back(next());
  return m;
}

// An independent best path in the log domain: ln pi + ln b, then ln a + ln b.
std::pair<std::vector<int>, double> logDomainPath(const Model& m) {
  const int T = static_cast<int>(m.ob.size()), N = m.N;
  std::vector<double> d(N), next(N);
  std::vector<std::vector<int>> from(T, std::vector<int>(N, 0));
  for (int j = 0; j < N; ++j)
    d[j] = std::log(m.pi.empty() ? 1.0 / N : m.pi[j]) + std::log(m.b[j * m.L + m.ob[0]]);
  for (int t = 1; t < T; ++t) {
    for (int j = 0; j < N; ++j) {
      // When no predecessor has a finite value, best stays at minus infinity and from keeps its
      // initial state 0.
      double best = -HUGE_VAL;
      for (int k = 0; k < N; ++k)
        if (const double c = d[k] + std::log(m.a[k * N + j]); c > best) best = c, from[t][j] = k;
      next[j] = best + std::log(m.b[j * m.L + m.ob[t]]);
    }
    // The new row is built apart and swapped in only when complete, because every target state
    // still needs the old one.
    d.swap(next);
  }
  std::vector<int> path(T);
  // max_element answers the first maximum, so a tie goes to the lowest state, as the engine is
  // expected to decide too.
  path[T - 1] = static_cast<int>(std::max_element(d.begin(), d.end()) - d.begin());
  const double value = d[path[T - 1]];
  // from[t][j] holds the best state at time t - 1 for state j at time t, so the path is read
  // backwards from its end.
  for (int t = T - 1; t > 0; --t) path[t - 1] = from[t][path[t]];
  return {path, value};
}

// A block computing with its numbers as mode 0 does.
class ProductBlock : public ScriptBlock {
 public:
  explicit ProductBlock(int args) : args_(args) {}
  int numArgs() const override { return args_; }
  ns::Ref<ns::Object> evaluate(ns::Args args) override {
    // A null argument is skipped and so acts as a factor of 1.
    double p = 1;
    for (const auto& a : args)
      if (a) p *= ns::as<ns::Number>(a.get())->doubleValue();
    ++calls;
    return ns::Number::withDouble(p);
  }
  int calls = 0;

 private:
  int args_;
};

class TextBlock : public ScriptBlock {
 public:
  int numArgs() const override { return 2; }
  ns::Ref<ns::Object> evaluate(ns::Args) override { return ns::String::with("no number"); }
};

}  // namespace

TEST(TQViterbi, BuiltInModelGivesItsKnownPath) {
  std::vector<std::string> lines;
  ns::log::ScopedSink sink([&](ns::log::Level, std::string_view m) { lines.emplace_back(m); });
  auto v = TQViterbi::classTestViterbi();
  EXPECT_EQ(pathOf(*v), (std::vector<int>{0, 0, 0, 0, 0, 0, 1, 1, 2, 2, 2, 2, 2, 2, 2}));
  EXPECT_NEAR(v->P, 8.6964e-08, 1e-11);
  EXPECT_TRUE(restartsOf(*v).empty());
  EXPECT_EQ(v->nextT, 15);
  ASSERT_EQ(lines.size(), 1u);
  // Searching backwards from position 0 can match only there, so this tests the start of the line.
  // The class length of 10 cuts the 15 observations to ten.
  EXPECT_EQ(lines[0].rfind("Viterbi: N=3 L=3 T=15\nobs: 0 1 0 0 0 0 1 1 2 1\npath: 0 0 0", 0), 0u);
}

TEST(TQViterbi, AgreesWithEveryPathTriedInProductAndSumModes) {
  for (unsigned seed = 1; seed <= 6; ++seed)
    for (bool add : {false, true}) {
      Model m = randomModel(seed, 3, 2, 5);
      // With logarithms as the model, adding ranks the paths as multiplying the original values
      // would, and bruteForce adds in the same way.
      if (add)
        for (auto* v : {&m.a, &m.b, &m.pi})
          for (double& x : *v) x = std::log(x);
      auto v = engineFor(m);
      v->calcMaxFunctionNr = v->calcDNextFunctionNr = add ? 1 : 0;
      // bruteForce scores whole paths without restarts, so both kinds of restart must be off for
      // the values to agree.
      v->setViterbiStartoverDelta(false);
      v->setViterbiStartoverProduct(false);
      // The floor lifts every value below it, restart or not.
      v->setViterbiMinimumProduct(-std::numeric_limits<double>::infinity());
      v->viterbiAlgorithm();
      auto [path, value] = bruteForce(m, add);
      EXPECT_EQ(pathOf(*v), path) << seed << " " << add;
      // The tolerance is relative for values above 1 in size and absolute below that.
      EXPECT_NEAR(v->P, value, 1e-12 * std::max(1.0, std::fabs(value))) << seed;
    }
}

// Long sequences leave the double range in both directions; the scaled rows
// keep the log-domain best path, and P is the true value that does not fit.
TEST(TQViterbi, LongSequencesKeepTheBestPathAndReportLogP) {
  struct Case {
    int N, T;
    double emissionScale, P;
  } cases[] = {{12, 4000, 1.0, 0.0}, {24, 2000, 1.0, 0.0}, {9, 3000, 400.0, HUGE_VAL}};
  for (const Case& c : cases) {
    Model m = randomModel(static_cast<unsigned>(c.N + c.T), c.N, 5, c.T);
    auto v = engineFor(m, false);
    v->normalizeA();
    v->normalizeB();
    // The reference must see the normalised rows, so they are copied back from the engine into the
    // model.
    std::copy(v->a.data(), v->a.data() + v->a.size(), m.a.begin());
    // Scales the engine's emission and hands the same product to the model. In the third case an
    // average step is about 1/9 * 1/5 * 400 = 8.9, so 3000 steps overflow, while the unscaled
    // cases underflow.
    for (int i = 0; i < c.N * 5; ++i) m.b[i] = v->b[i] *= c.emissionScale;
    v->viterbiAlgorithm();
    auto [path, logP] = logDomainPath(m);
    EXPECT_EQ(pathOf(*v), path) << c.N;
    EXPECT_TRUE(restartsOf(*v).empty()) << c.N;
    EXPECT_EQ(v->P, c.P) << c.N;
    EXPECT_NEAR(v->logP, logP, 1e-9 * std::fabs(logP)) << c.N;
    const auto last = v->deltaAtT(c.T - 1);
    // deltaAtT undoes the scaling as well, so the last row shows the same 0 or infinity as P.
    EXPECT_EQ(last[v->path[c.T - 1]], c.P);
  }
}

// The thresholds compare true values, however far the rows were scaled: each
// time multiplies by 0.05, so 10^-30 is passed at time 23 and again 23 later.
TEST(TQViterbi, RestartThresholdsSeeTrueValues) {
  struct Case {
    double minimumDelta, minimumProduct;
  } cases[] = {{1e-30, -1.0}, {0.0, 2e-30}};
  // Time 0 gives 0.5 * 0.1 = 0.05, so time t holds 0.05^(t+1). Time 22 has 1.19e-30, still above
  // 1e-30, and time 23 would have 6e-32. The product before the emission at time 23 is 0.5 *
  // 1.19e-30 = 6e-31, below 2e-30.
  Model m{2, 1, std::vector<int>(50, 0), {0.5, 0.5, 0.5, 0.5}, {0.1, 0.1}, {}};
  for (const Case& c : cases) {
    auto v = engineFor(m, true);
    v->setViterbiMinimumDelta(c.minimumDelta);
    v->setViterbiMinimumProduct(c.minimumProduct);
    v->viterbiAlgorithm();
    EXPECT_EQ(restartsOf(*v), (std::vector<int>{23, 46})) << c.minimumDelta;
    const auto row = v->deltaAtT(22);
    ASSERT_EQ(row.size(), 2u);
    EXPECT_NEAR(row[1], std::pow(0.05, 23), 1e-12 * std::pow(0.05, 23));
    // The restart begins again from 1 / N, so the row equals that of time 0.
    EXPECT_NEAR(v->deltaAtT(23)[0], 0.05, 1e-15);
  }
  // Past the normal exponents too: the rows fall to 0.05^246, about 2^-1063,
  // at time 245, where thresholds in the subnormal range decide.
  const double tiny = std::pow(0.05, 246);
  // At time 245 delta would be tiny itself, below 1.5 * tiny, and the product is 0.5 * 20 * tiny =
  // 10 * tiny, below 15 * tiny. One time earlier both are 20 times larger and pass.
  const Case far[] = {{1.5 * tiny, -1.0}, {0.0, 15 * tiny}};
  // The 54 times left after the restart are too few to reach the thresholds again.
  m.ob.assign(300, 0);
  for (const Case& c : far) {
    auto v = engineFor(m);
    v->setViterbiMinimumDelta(c.minimumDelta);
    v->setViterbiMinimumProduct(c.minimumProduct);
    v->viterbiAlgorithm();
    EXPECT_EQ(restartsOf(*v), (std::vector<int>{245})) << c.minimumDelta;
  }
}

TEST(TQViterbi, ScriptBlocksReplaceTheCombinations) {
  Model m = randomModel(9, 3, 3, 6);
  auto plain = engineFor(m);
  plain->viterbiAlgorithm();

  auto blocks = engineFor(m, false, true);
  for (int t = 0; t < 6; t += 2) {
    blocks->viterbiAllocateCustomFactorsForT(t);
    // A new column holds zeros, which would make its time vanish; ones leave the result equal to
    // the plain engine's.
    for (int j = 0; j < 3; ++j) blocks->customFactors[t][j] = 1.0;
  }
  auto max = ns::make<ProductBlock>(2), next = ns::make<ProductBlock>(3);
  blocks->setCalcMaxFunctionNrBlock(2, max);
  blocks->setCalcDNextFunctionNrBlock(2, next);
  blocks->viterbiAlgorithm();
  EXPECT_EQ(pathOf(*blocks), pathOf(*plain));
  EXPECT_DOUBLE_EQ(blocks->P, plain->P);
  // The first block runs for 5 transitions, 3 targets and 3 predecessors; the other runs for each
  // state at all 6 times, time 0 included.
  EXPECT_EQ(max->calls, 5 * 3 * 3);
  EXPECT_EQ(next->calls, 6 * 3);

  // A block answering no number counts as 0: every value vanishes.
  auto text = engineFor(m);
  text->setCalcMaxFunctionNrBlock(2, ns::make<TextBlock>());
  text->viterbiAlgorithm();
  // Time 0 has no predecessor to combine, so the restarts begin at time 1.
  EXPECT_EQ(restartsOf(*text), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(TQViterbi, VanishingTimesRestartTheRecursion) {
  // Symbol 1 has emission 0 in every state: time 1 restarts to 0, so time 2
  // restarts again from uniform values.
  Model m{2, 2, {0, 1, 0, 0}, {0.9, 0.1, 0.1, 0.9}, {0.6, 0, 0.3, 0}, {}};
  auto v = engineFor(m, true);
  v->viterbiAlgorithm();
  EXPECT_EQ(restartsOf(*v), (std::vector<int>{1, 2}));
  auto row2 = v->deltaAtT(2);
  ASSERT_EQ(row2.size(), 2u);
  EXPECT_DOUBLE_EQ(row2[0], 0.5 * 0.6);
  EXPECT_DOUBLE_EQ(row2[1], 0.5 * 0.3);
  // Row 1 is all zeros, so its states tie and the lowest is recorded as predecessor.
  EXPECT_EQ(v->psi[2 * 2 + 0], 0);
  EXPECT_EQ(v->psi[2 * 2 + 1], 0);
  EXPECT_EQ(v->path[3], 0);

  // A freshly allocated factor column is all 0 and vanishes the same way.
  Model f{2, 1, {0, 0, 0}, {0.5, 0.5, 0.5, 0.5}, {1, 1}, {}};
  auto w = engineFor(f, false, true);
  w->viterbiAllocateCustomFactorsForT(1);
  w->viterbiAlgorithm();
  EXPECT_EQ(restartsOf(*w), (std::vector<int>{1, 2}));
  // Time 2 restarts from 1 / 2 and the emission is 1, which gives 0.5.
  EXPECT_DOUBLE_EQ(w->P, 0.5);

  // The product floor: no predecessor reaches it, so the best previous state
  // is taken with the floor as its value.
  Model p{2, 1, {0, 0}, {0.5, 0.5, 0.5, 0.5}, {0.2, 0.4}, {0.1, 0.9}};
  auto u = engineFor(p);
  u->setViterbiMinimumProduct(0.5);
  // Time 0 gives 0.1 * 0.2 = 0.02 and 0.9 * 0.4 = 0.36. Halved by the transitions both stay below
  // 0.5, and state 1 is the better predecessor for both targets.
  u->viterbiAlgorithm();
  EXPECT_EQ(restartsOf(*u), (std::vector<int>{1}));
  EXPECT_EQ(u->psi[2], 1);
  EXPECT_EQ(u->psi[3], 1);
}

TEST(TQViterbi, TiesFavourTheLowestStateAndFinalFlagsRestrictTheEnd) {
  Model m{3, 1, {0, 0}, std::vector<double>(9, 1.0), {1, 1, 1}, {}};
  auto v = engineFor(m);
  v->viterbiAlgorithm();
  EXPECT_EQ(pathOf(*v), (std::vector<int>{0, 0}));

  // Only states with a nonzero flag may end the path. nextT already equals T, so the next run
  // repeats just the termination on the old row.
  v->sf = ViterbiBuffer<std::uint8_t>::allocate(3);
  v->sf[2] = 1;
  v->b[2] = 2.0;  // read only by times processed later: not by this termination
  v->viterbiAlgorithm();
  EXPECT_EQ(pathOf(*v), (std::vector<int>{0, 2}));
  EXPECT_DOUBLE_EQ(v->P, 1.0 / 3);

  // With every flag at 0 no state may end the path, so no maximum is found and the run raises.
  v->sf[2] = 0;
  EXPECT_EQ(reasonOf([&] { v->viterbiAlgorithm(); }), "Invalid parameter not satisfying: maxIsSet");

  // One time: the path is the best initial state.
  Model one{3, 1, {0}, std::vector<double>(9, 1.0), {0.2, 0.5, 0.3}, {0.1, 0.7, 0.2}};
  auto w = engineFor(one);
  w->viterbiAlgorithm();
  EXPECT_EQ(pathOf(*w), (std::vector<int>{1}));
  EXPECT_DOUBLE_EQ(w->P, 0.7 * 0.5);
}

TEST(TQViterbi, ResumesAndStartsOverAtNextT) {
  Model m = randomModel(4, 3, 2, 5);
  auto v = engineFor(m, true);
  EXPECT_TRUE(v->deltaAtT(0).empty());
  v->viterbiAlgorithm();
  EXPECT_EQ(v->deltaAtT(4).size(), 3u);
  EXPECT_TRUE(v->deltaAtT(5).empty());
  EXPECT_TRUE(v->deltaAtT(-1).empty());

  // New emissions count only after nextT is set back to 0.
  std::vector<int> before = pathOf(*v);
  // Both symbols now favour state 2 a thousandfold, so a real recomputation has to end there.
  for (int j = 0; j < 3; ++j) v->b[j * 2 + 0] = v->b[j * 2 + 1] = j == 2 ? 1.0 : 0.001;
  v->viterbiAlgorithm();
  EXPECT_EQ(pathOf(*v), before);
  v->nextT = 0;
  v->viterbiAlgorithm();
  EXPECT_EQ(v->path[4], 2);

  // Without a history the last two rows are there.
  auto w = engineFor(m);
  w->viterbiAlgorithm();
  auto last = w->deltaAtT(4);
  ASSERT_EQ(last.size(), 3u);
  EXPECT_DOUBLE_EQ(last[w->path[4]], w->P);
  EXPECT_EQ(w->deltaAtT(3).size(), 3u);
  EXPECT_TRUE(w->deltaAtT(2).empty());
}

TEST(TQViterbi, RefusesInconsistentModels) {
  // No times: an empty path and probability 0.
  auto empty = engineFor({2, 1, {}, {1, 1, 1, 1}, {1, 1}, {}});
  // A value other than 0 shows that the run itself resets P.
  empty->P = 7;
  empty->viterbiAlgorithm();
  EXPECT_EQ(empty->path.size(), 0u);
  EXPECT_EQ(empty->P, 0);

  Model m{2, 2, {0, 1, 1}, {0.5, 0.5, 0.5, 0.5}, {0.5, 0.5, 0.5, 0.5}, {}};
  auto v = engineFor(m, false, true);
  const std::string range = "Invalid parameter not satisfying: (t>=0) && (t<T)";
  EXPECT_EQ(reasonOf([&] { v->viterbiAllocateCustomFactorsForT(3); }), range);
  EXPECT_EQ(reasonOf([&] { v->viterbiAllocateCustomFactorsForT(-1); }), range);
  EXPECT_EQ(reasonOf([&] { v->viterbiDeallocateCustomFactorsForT(-1); }), range);

  v->ob[2] = 2;
  EXPECT_EQ(reasonOf([&] { v->viterbiAlgorithm(); }),
            "Invalid parameter not satisfying: (ob[t]>=0) && (ob[t]<L)");
  v->ob[2] = 1;
  // Both the changed N here and the bad symbol above are refused by the run, and the engine works
  // again once they are put back.
  v->N = 3;  // the buffers were made for 2 states
  EXPECT_EQ(reasonOf([&] { v->viterbiAlgorithm(); }),
            "Invalid parameter not satisfying: buffer sizes match T, N and L");
  v->N = 2;
  v->viterbiAlgorithm();
  EXPECT_EQ(v->path.size(), 3u);
}

TEST(TQViterbi, DescriptionListsTheArraysCutToTheClassLength) {
  Model m{2, 1, {0, 0, 0}, {0.5, 0.5, 0.25, 0.75}, {1, 1}, {}};
  auto v = engineFor(m);
  v->viterbiAlgorithm();
  // The length is shared by the class, so it is set back to 10 before the checks, where other
  // tests expect it.
  TQViterbi::setTQViterbiDescriptionMaxLength(2);
  const std::string cut = v->description();
  TQViterbi::setTQViterbiDescriptionMaxLength(0);
  const std::string headings = v->description();
  TQViterbi::setTQViterbiDescriptionMaxLength(10);
  // Two of the three times are listed. At time 1 state 0 prefers itself, 0.25 against 0.125, and
  // state 1 prefers itself, 0.375 against 0.25, hence psi 0 and 1 there; time 0 shows 0.
  EXPECT_EQ(cut,
            "Viterbi: N=2 L=1 T=3\nobs: 0 0\npath: 1 1\na:\ni=0:  0.500000 0.500000\n"
            "i=1:  0.250000 0.750000\nb:\ni=0:  1.000000\ni=1:  1.000000\n"
            "psi(t,j):\nj=0:  0 0\nj=1:  0 1");
  EXPECT_EQ(headings, "Viterbi: N=2 L=1 T=3\nobs:\npath:\na:\nb:\npsi(t,j):");
  EXPECT_EQ(ns::make<TQViterbi>()->description(), "Viterbi: N=0 L=0 T=0");
}

TEST(TQViterbi, NormalisesRowsAndColumns) {
  Model m{2, 2, {0}, {1, 3, 0, 0}, {2, 2, 1, 3}, {}};
  auto v = engineFor(m);
  EXPECT_FALSE(v->isNormalizedWithTolerance(0.01));
  v->normalizeA();
  EXPECT_EQ(v->a[0], 0.25);
  EXPECT_EQ(v->a[1], 0.75);
  EXPECT_EQ(v->a[2], 0);  // a zero row stays
  // Works down a column: symbol 1 has 2 and 3 over the two states, which become 2/5 and 3/5.
  v->normalizeBInL(1);
  EXPECT_EQ(v->b[1], 0.4);
  EXPECT_EQ(v->b[3], 0.6);
  v->normalizeBInL(2);  // no such symbol
  v->normalizeB();
  EXPECT_DOUBLE_EQ(v->b[0] + v->b[1], 1.0);
  v->a[2] = v->a[3] = 0.5;
  EXPECT_TRUE(v->isNormalizedWithTolerance(1e-9));

  double values[2] = {0.5, 0.5};
  // The sum is exactly 1, yet tolerance 0 answers false: the deviation must be strictly smaller
  // than the tolerance.
  EXPECT_FALSE(TQViterbi::isNormalizedBufferLengthToleranceNormalizeIfNeeded(values, 2, 0, true));
  double off[2] = {1, 3};
  // The answer describes the values as they came in, so it is false although the call has just
  // normalised them to 0.25 and 0.75.
  EXPECT_FALSE(TQViterbi::isNormalizedBufferLengthToleranceNormalizeIfNeeded(off, 2, 0.1, true));
  EXPECT_EQ(off[0], 0.25);
  EXPECT_TRUE(TQViterbi::isNormalizedBufferLengthToleranceNormalizeIfNeeded(off, 2, 0.1, true));
}

TEST(TQViterbi, ClassDefaultsAndAllocationFailures) {
  TQViterbi::setDefaultViterbiMinimumProduct(0.25);
  TQViterbi::setDefaultViterbiStartoverDelta(false);
  auto v = ns::make<TQViterbi>();
  // The engine took the defaults when it was made, so resetting them here does not reach it but
  // does protect later tests.
  TQViterbi::setDefaultViterbiMinimumProduct(-1.0);
  TQViterbi::setDefaultViterbiStartoverDelta(true);
  EXPECT_EQ(v->viterbiMinimumProduct, 0.25);
  EXPECT_FALSE(v->viterbiStartoverDelta);
  EXPECT_EQ(ns::make<TQViterbi>()->viterbiMinimumProduct, -1.0);

  std::vector<std::string> lines;
  ns::log::ScopedSink sink([&](ns::log::Level, std::string_view m) { lines.emplace_back(m); });
  // The byte count does not fit in 64 bits; a wrapped product would allocate a far too small block
  // instead of answering null.
  EXPECT_EQ(viterbiCalloc(~std::uint64_t{0}, 16), nullptr);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "viterbiCalloc Could not allocate 18446744073709551615 times 16 bytes");
  void* zero = viterbiCalloc(0, 8);
  EXPECT_NE(zero, nullptr);
  std::free(zero);

  auto context = ns::make<TQViterbiContext>();
  EXPECT_TRUE(context->viterbi);
  EXPECT_TRUE(context->useLevelMatrix);
  EXPECT_EQ(context->symbols->count(), 0u);
  EXPECT_TRUE(context->symbols->isMutable() && context->processedSymbols->isMutable());
}
