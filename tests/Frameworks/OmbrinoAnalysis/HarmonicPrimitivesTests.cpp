/*
 * Checks the arithmetic, names, third-chain table and affine maps modulo 12 that the chord
 * analysis rests on, then what a ChordSequence makes of them. Pitch-class sets travel as int masks
 * and sets of Noll maps as 64-bit masks, and the helpers at the top convert between these and
 * plain lists. The tests of free functions lean on extreme and out-of-range input, where it
 * matters whether a function wraps, saturates or refuses. The last two tests build sequences,
 * whose matrix and levels follow the profile and the method in force when they are computed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "Frameworks/OmbrinoAnalysis/ChordSequence.h"
#include "Frameworks/OmbrinoAnalysis/HarmonicPrimitives.h"
#include "tests/Frameworks/OmbrinoAnalysis/HarmonicTestSupport.h"

namespace {

// Sets bit p for pitch class p, so {0, 4, 7} becomes 1 + 16 + 128 = 145. Nothing is reduced modulo
// 12 here; callers pass classes from 0 to 11.
int setOf(std::initializer_list<int> pcs) {
  int s = 0;
  for (int p : pcs) s |= 1 << p;
  return s;
}

std::vector<int> bitsOf(std::uint64_t mask) {
  std::vector<int> out;
  // The shifted one must be 64 bits wide: map indices reach 42, past the width of an int.
  for (int i = 0; i < 64; ++i)
    if (mask & (std::uint64_t{1} << i)) out.push_back(i);
  return out;
}

// Turns the indicator vector of nollIndex into a position, or -1 when no entry is set. The array
// starts uninitialised, so this relies on nollIndex writing the zeros too.
int nollIndexOf(AffineMap m) {
  int v[TonvelNollMapCount];
  nollIndex(v, m);
  for (int i = 0; i < TonvelNollMapCount; ++i)
    if (v[i]) return i;
  return -1;
}

}  // namespace

TEST(HarmonicArithmetic, ModuloAndRoundingHandleEverySign) {
  struct Case {
    int a, b, expected;
  };
  // The result lies in 0 to |b| - 1 whatever the signs: -7 mod -3 is 2. INT_MIN with -1 is listed
  // because the plain % operator is undefined there, and INT_MIN as divisor because its absolute
  // value does not fit an int: -5 + 2^31 = INT_MAX - 4.
  for (Case c : {Case{7, 0, 7},
                 {-1, 12, 11},
                 {5, -3, 2},
                 {-7, -3, 2},
                 {24, 12, 0},
                 {INT_MIN, 12, 4},
                 {INT_MIN, -1, 0},
                 {INT_MIN, INT_MIN, 0},
                 {-5, INT_MIN, INT_MAX - 4}})
    EXPECT_EQ(mod(c.a, c.b), c.expected) << c.a << " mod " << c.b;
  EXPECT_EQ(modTwelve(-13), 11);
  EXPECT_EQ(modTwelve(INT_MIN), 4);

  struct R {
    double x;
    int expected;
  };
  // Halves round upwards, not away from zero, as floor(x + 0.5) does: -2.5 gives -2, while -2.7
  // gives floor(-2.2) = -3. NaN becomes 0 and values beyond int saturate.
  for (R r : {R{2.5, 3},
              {-2.5, -2},
              {-2.7, -3},
              {2.49, 2},
              {0.0, 0},
              {NAN, 0},
              {1e300, INT_MAX},
              {-1e300, INT_MIN}})
    EXPECT_EQ(tonvel_round(r.x), r.expected) << r.x;
}

TEST(HarmonicArithmetic, PitchClassesFromPitches) {
  struct Case {
    double pitch, reference, unit;
    int expected;
  };
  // The class is (pitch - reference) / unit, rounded, then taken modulo 12: (58 - 60) / 0.5 = -4
  // gives 8, and 59.5 rounds from -0.5 up to 0. A unit of 0 yields class 0 instead of a division,
  // and 1e300 saturates to INT_MAX before the modulo.
  for (Case c : {Case{61.4, 60, 1, 1},
                 {59.5, 60, 1, 0},
                 {48, 60, 1, 0},
                 {58, 60, 0.5, 8},
                 {70, 60, 0, 0},
                 {59, 60, 1, 11},
                 {1e300, 0, 1, INT_MAX % 12},
                 {NAN, 60, 1, 0}})
    EXPECT_EQ(pitchClassTwelve(c.pitch, c.reference, c.unit), c.expected)
        << c.pitch << " " << c.reference << " " << c.unit;
}

TEST(HarmonicNames, NamesAndLoci) {
  EXPECT_STREQ(pitchClassName(0), "C");
  EXPECT_STREQ(pitchClassName(10), "A#");
  EXPECT_STREQ(pitchClassName(-1), "B");
  // Pitch names wrap modulo 12, and INT_MIN mod 12 is 4, hence E. The function names below do not
  // wrap: an index outside 0 to 5 gives a dash.
  EXPECT_STREQ(pitchClassName(INT_MIN), "E");
  EXPECT_STREQ(riemannFunctionName(3), "t");
  EXPECT_STREQ(riemannFunctionName(6), "-");
  EXPECT_STREQ(riemannFunctionName(-1), "-");

  struct Case {
    int locus, function, tonic;
  };
  // A locus is function * 12 + tonic and wraps modulo 72: 73 becomes 1, thus function 0 and tonic
  // 1, while -1 becomes 71, thus 5 and 11.
  for (Case c : {Case{-1, 5, 11}, {73, 0, 1}, {0, 0, 0}, {71, 5, 11}, {25, 2, 1}}) {
    LocusCoordinates l = locusOf(c.locus);
    EXPECT_EQ(l.function, c.function) << c.locus;
    EXPECT_EQ(l.tonic, c.tonic) << c.locus;
  }
}

TEST(ThirdChainTable, HoldsTheDistinctChainsWithItsIrregularEntries) {
  // Every chain whose elements are pairwise different, by length then step
  // word, except the entries archives have always had differently.
  const std::set<std::pair<int, int>> absent = {{6, 13}, {8, 91}, {9, 182}, {10, 362}, {10, 364}};
  std::vector<std::pair<int, int>> expected;
  for (int len = 0; len <= 11; ++len)
    for (int w = 0; w < (1 << len); ++w) {
      // A chain starts at pitch class 0, and bit i of the step word makes step i a major third (4)
      // instead of a minor one (3). Word 7 at length 3 runs 0, 4, 8, 0 and is dropped for its
      // repeat.
      std::set<int> seen = {0};
      int p = 0;
      bool distinct = true;
      for (int i = 0; i < len && distinct; ++i) {
        p = (p + 3 + ((w >> i) & 1)) % 12;
        distinct = seen.insert(p).second;
      }
      if (distinct && !absent.count({len, w})) expected.push_back({len, w});
      // The chain {6, 17} stands in the table twice in a row. The line above has already added it
      // once, so positions after it shift by one.
      if (len == 6 && w == 17) expected.push_back({6, 17});
    }
  ASSERT_EQ(expected.size(), std::size_t{TonvelThirdChainCount});
  for (int i = 0; i < TonvelThirdChainCount; ++i) {
    EXPECT_EQ(theBigThirdList[i].length, expected[i].first) << i;
    EXPECT_EQ(theBigThirdList[i].steps, expected[i].second) << i;
  }
  // One entry beyond the count can be read and is zero.
  EXPECT_EQ(theBigThirdList[TonvelThirdChainCount].length, 0);
  EXPECT_EQ(theBigThirdList[TonvelThirdChainCount].steps, 0);

  // CardLimit(len) counts the entries of length up to len, so the last chain of that length sits
  // one below it: 1 + 2 + 4 = 7 entries up to length 2, the last at index 6. Lengths outside 0 to
  // 11 give 0.
  const int limits[] = {1, 3, 7, 14, 26, 47, 83, 118, 152, 188, 207, 211};
  for (int len = 0; len < 12; ++len) {
    EXPECT_EQ(CardLimit(len), limits[len]);
    EXPECT_EQ(theBigThirdList[CardLimit(len) - 1].length, len);
  }
  EXPECT_EQ(CardLimit(12), 0);
  EXPECT_EQ(CardLimit(-1), 0);
  // The C major triad's chain: a major then a minor third.
  EXPECT_EQ(theBigThirdList[4].length, 2);
  EXPECT_EQ(theBigThirdList[4].steps, 1);
}

TEST(NollMaps, MorphemesOfTheMajorConsonanceOfC) {
  const AffineMap expected[7] = {{3, 1}, {9, 4}, {8, 4}, {4, 0}, {0, 0}, {0, 1}, {0, 4}};
  const int indices[7] = {13, 37, 28, 39, 0, 1, 4};
  for (int k = 0; k < 7; ++k) {
    // Starting from -1 shows that both fields are written, since reduced coefficients are never
    // negative.
    AffineMap m{-1, -1};
    ASSERT_EQ(majorCons(&m, 0, k), &m);
    EXPECT_EQ(m.a, expected[k].a) << k;
    EXPECT_EQ(m.b, expected[k].b) << k;
    EXPECT_EQ(nollIndexOf(m), indices[k]) << k;
  }
  AffineMap untouched{5, 6};
  EXPECT_EQ(nollMorpheme(&untouched, 1, 2, 7), nullptr);
  EXPECT_EQ(nollMorpheme(&untouched, 1, 2, -1), nullptr);
  EXPECT_EQ(untouched.a, 5);
  EXPECT_EQ(untouched.b, 6);
}

TEST(NollMaps, EveryConsonanceAndDissonanceIsANollMap) {
  using Gen = AffineMap* (*)(AffineMap*, int, int);
  // The tonics run below 0 and above 11, so the generators must reduce them: nollIndex matches
  // only reduced coefficients.
  for (Gen g : {majorCons, minorCons, majorDiss, minorDiss})
    for (int tonic = -13; tonic < 25; ++tonic)
      for (int k = 0; k < 7; ++k) {
        AffineMap m;
        g(&m, tonic, k);
        EXPECT_GE(nollIndexOf(m), 0) << tonic << " " << k;
      }
}

TEST(NollMaps, CompositionAndIndexVector) {
  AffineMap out;
  nollComp(&out, 3, 1, 5, 2);  // 3(5x + 2) + 1 = 15x + 7
  EXPECT_EQ(out.a, 3);
  EXPECT_EQ(out.b, 7);
  nollComp(&out, -1, -1, 13, -2);  // -(13x - 2) - 1 = -13x + 1
  EXPECT_EQ(out.a, 11);
  EXPECT_EQ(out.b, 1);
  // INT_MAX mod 12 is 7, and reducing the factors before multiplying keeps the product at 49,
  // which leaves 1.
  nollComp(&out, INT_MAX, 0, INT_MAX, INT_MAX);  // 7 * 7 = 49 and 7 * 7 mod 12, no overflow
  EXPECT_EQ(out.a, 1);
  EXPECT_EQ(out.b, 1);

  int v[TonvelNollMapCount];
  nollIndex(v, {13, 0});  // not reduced: no Noll map equals it
  for (int x : v) EXPECT_EQ(x, 0);
}

TEST(NollMaps, WithoutAPlaceForTheResultNothingIsWritten) {
  EXPECT_EQ(nollIndex(nullptr, {3, 1}), nullptr);
  EXPECT_EQ(nollComp(nullptr, 3, 1, 5, 2), nullptr);
  for (int type = -1; type < 8; ++type) EXPECT_EQ(nollMorpheme(nullptr, 1, 2, type), nullptr);
  EXPECT_EQ(majorCons(nullptr, 0, 0), nullptr);
}

TEST(NollMaps, ImagesAndClosures) {
  // Tones may fall together in the image: 0, 4 and 7 go to 1, 13 and 22, which are 1, 1 and 10
  // modulo 12. An index outside 0 to 42 gives the empty set.
  EXPECT_EQ(affBits(setOf({0, 4, 7}), 13), setOf({1, 10}));  // 3x + 1
  EXPECT_EQ(affBits(setOf({0, 1}), 40), setOf({3, 7}));      // 4x + 3
  EXPECT_EQ(affBits(0xFFF, 43), 0);
  EXPECT_EQ(affBits(0xFFF, -1), 0);

  EXPECT_EQ(nollClosure(0xFFF), (std::uint64_t{1} << 43) - 1);
  EXPECT_EQ(nollClosure(0), 0u);
  // The closure holds the maps whose image of all twelve classes lies in the set: 4x (bit 39) only
  // reaches 0, 4 and 8. Sending the set into itself is not enough. 3x + 1 takes {0, 1, 4} to {1,
  // 4}, yet it also reaches 7 and 10, so bit 13 is absent below and only the constants remain.
  EXPECT_EQ(bitsOf(nollClosure(setOf({0, 4, 8}))), (std::vector<int>{0, 4, 8, 24, 28, 32, 39}));
  EXPECT_EQ(bitsOf(nollClosure(setOf({0, 1, 4}))), (std::vector<int>{0, 1, 4}));
  // Bits above the twelve pitch classes carry no meaning.
  EXPECT_EQ(nollClosure(setOf({0, 4, 8}) | 0xF000), nollClosure(setOf({0, 4, 8})));
}

TEST(NollMaps, NollSumOfTheCMajorTriad) {
  auto seq = ns::make<ChordSequence>();
  const auto& n = seq->nollMatrix();
  // Row 0, tonic 0 holds the profile at the morphemes of C's major consonance.
  const int indices[7] = {13, 37, 28, 39, 0, 1, 4};
  double expected[TonvelNollMapCount] = {};
  for (int k = 0; k < 7; ++k) expected[indices[k]] += nollProfile[0][k];
  for (int i = 0; i < TonvelNollMapCount; ++i) EXPECT_EQ(n[0][0][i], expected[i]) << i;
  double block[TonvelNollMapCount];
  EXPECT_FALSE(seq->profTableAt(block, 8, 0));

  // The fifth set of {0, 4, 7} is {0, 1, 4}.
  EXPECT_NEAR(riemann(0, 0, setOf({0, 1, 4}), n), 2.3, 1e-12);
  // A function row outside 0 to 7, a tonic outside 0 to 11 or a null matrix counts as no value.
  EXPECT_EQ(riemann(8, 0, 0xFFF, n), 0);
  EXPECT_EQ(riemann(-1, 0, 0xFFF, n), 0);
  EXPECT_EQ(riemann(0, 12, 0xFFF, n), 0);
  EXPECT_EQ(riemann(0, 0, 0xFFF, nullptr), 0);

  // A changed profile entry rebuilds the matrix.
  seq->setNollProfileAt(2.0, 8, -3);  // row 0, type 4
  EXPECT_NEAR(riemann(0, 0, setOf({0, 1, 4}), seq->nollMatrix()), 2.0 + 0.5 + 1.1, 1e-12);
}

TEST(HarmonicTables, DefaultTables) {
  // What the default tables make of C-E-G and G-B-D-F in C: by the third
  // chains (method 1) exp(0.5) per tone in the function's scale.
  auto seq = sequenceOf({{0, {60, 64, 67}}, {1, {67, 71, 74, 77}}});
  seq->generateRiemannLogic();
  const Chord& triad = *seq->chordAt(0);
  const Chord& seventh = *seq->chordAt(1);
  const double e = std::exp(0.5);
  // The order is that of the function index, so t is 3, as in riemannFunctionName.
  enum { T, D, S, t, d, s };
  EXPECT_DOUBLE_EQ(triad.levelAtFunctionAndTonality(T, 0), 3 * e);
  EXPECT_DOUBLE_EQ(triad.levelAtFunctionAndTonality(S, 0), 2 * e);  // F-A-C holds C and E
  EXPECT_DOUBLE_EQ(triad.levelAtFunctionAndTonality(t, 0), 2 * e);  // c minor: C and G
  EXPECT_DOUBLE_EQ(seventh.levelAtFunctionAndTonality(D, 0), 4 * e);
  EXPECT_DOUBLE_EQ(seventh.levelAtFunctionAndTonality(T, 0), 2 * e);  // G and B
  EXPECT_DOUBLE_EQ(seventh.levelAtFunctionAndTonality(d, 0), 4 * e);
  // Distances: function, mode and tonality terms.
  auto locus = [](int function, int tonic) { return function * 12 + tonic; };
  // Distance depends on direction: T to D costs 1.0, D to T -0.2. Arguments may not be swapped.
  EXPECT_DOUBLE_EQ(seq->distanceFromTo(locus(T, 0), locus(D, 0)), 1.0);
  EXPECT_DOUBLE_EQ(seq->distanceFromTo(locus(D, 0), locus(T, 0)), -0.2);
  EXPECT_DOUBLE_EQ(seq->distanceFromTo(locus(S, 0), locus(D, 0)), 0.2);
  EXPECT_DOUBLE_EQ(seq->distanceFromTo(locus(t, 0), locus(T, 0)), 1.5);
  EXPECT_DOUBLE_EQ(seq->distanceFromTo(locus(T, 0), locus(s, 0)), 0.5 + 2.0);
  EXPECT_DOUBLE_EQ(seq->distanceFromTo(locus(T, 0), locus(T, 7)), 2);   // a fifth up
  EXPECT_DOUBLE_EQ(seq->distanceFromTo(locus(T, 0), locus(T, 6)), 12);  // the tritone
  // By the Noll profile (method 2): the constant maps onto the triad's tones.
  seq->setMethod(2);
  // The levels must be computed again after the method changes. The reference taken earlier then
  // reads the new values, as the chords are updated in place.
  seq->generateRiemannLogic();
  EXPECT_NEAR(triad.levelAtFunctionAndTonality(T, 0), 0.7 + 0.5 + 1.1, 1e-12);
}
