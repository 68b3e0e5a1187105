// The orbit analysis: complex, support, triple count and symmetry rate;
// orbits with their sub-motifs; binomials and class rates; formatted orbits.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Figurel/PMA.h"
#include "Platform/Foundation/Log.h"
#include "tests/Figurel/MotifTestSupport.h"

using motiftest::eh;
using motiftest::tones;
using ns::Ref;

namespace {

// The progress lines of the analyses, kept out of the test output.
struct Quiet {
  // Log lines are discarded while this object lives. It therefore has to be a named local: a
  // temporary would be gone before the analysis starts.
  ns::log::ScopedSink sink{[](ns::log::Level, std::string_view) {}};
};

// A melody of n tones (i, 60 + i).
Ref<Melodie> line(int n) {
  auto l = ns::Array::mutableArray();
  for (int i = 0; i < n; ++i) l->addObject(EHTon::tonWithEH(i, 60 + i).get());
  return Melodie::melodieWithTones(l.get());
}

// The sub-melody of the given tone indices (sharing the tone objects).
Ref<Melodie> pick(const Melodie* m, std::initializer_list<int> indices) {
  auto l = ns::Array::mutableArray();
  for (int i : indices) l->addObject(m->tonAt(i));
  return Melodie::melodieWithTones(l.get());
}

// The code is the number of the operation that leads from urbild to bild. It is taken on trust,
// and nothing here checks that the two melodies fit it.
Ref<ns::Object> rel(Melodie* u, Melodie* b, int code = 0) {
  return MotivRelation::motivRelationWithUrbildBildTransformation(u, b, code);
}

// The motif list is a list of lists, as MotivAnalyse delivers it with one list per operation, so
// the relations are wrapped in a single inner list. Nothing is calculated yet: the tests call
// symmetrien first and then, for orbits, calculateAlleMotivBahnen.
Ref<PMA> pmaOf(Melodie* melody, std::initializer_list<Ref<ns::Object>> relations) {
  auto p = ns::make<PMA>();
  p->setOriginalMelodie(melody);
  p->setMotiveListe(ns::Array::with({Ref<ns::Object>(ns::Array::with(relations))}));
  return p;
}

std::string orbits(const PMA& p, int k) {
  std::string out;
  for (const auto& orbit : *p.bahnenForToneCount(k)) {
    out += "{";
    for (const auto& m : *ns::as<ns::Set>(orbit.get())) out += " " + eh(ns::as<Melodie>(m.get()));
    out += " }";
  }
  return out;
}

}  // namespace

TEST(PMA, SymmetryRateFromTheFacetsTriples) {
  auto m = line(5);
  // The two facets hold four tones each and therefore C(4, 3) = 4 triples. They share the triple
  // {1, 2, 3}, so 7 different ones remain. The melody of five tones has C(5, 3) = 10 triples,
  // which gives the rate 0.7.
  auto p = pmaOf(m, {rel(pick(m, {0, 1, 2, 3}), pick(m, {1, 2, 3, 4}))});
  std::vector<std::string> lines;
  {
    // The inner block ends the recording before the checks, so lines holds just what symmetrien
    // logged.
    ns::log::ScopedSink sink([&](ns::log::Level, std::string_view s) { lines.emplace_back(s); });
    p->symmetrien();
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"AlleMotive fertig.", "ProKomplex fertig.",
                                             "SimplizialProKomplex fertig.", "Signature fertig.",
                                             "Komponenten fertig.", "Traeger fertig.",
                                             "Resttoene fertig.", "DreiermengenAnzahl fertig."}));
  EXPECT_EQ(p->dreierMengenAnzahl(), 7);
  EXPECT_DOUBLE_EQ(p->symmetrieRate(), 0.7);
  EXPECT_EQ(p->traeger()->count(), 5u);
  EXPECT_EQ(p->traegerRest()->count(), 0u);
  EXPECT_EQ(p->motive()->count(), 2u);
  EXPECT_EQ(p->komponentenAnalyse()->signature()->description(), "(0, 0, 0, 0, 2)");
}

TEST(PMA, RateEdgeCases) {
  const Quiet quiet;
  auto two = line(2);
  auto p = pmaOf(two, {});
  p->symmetrien();
  // Two tones contain no triple, so there is nothing to divide by. The rate is then fixed at 1,
  // whereas four tones without any relation give 0 out of 4 triples.
  EXPECT_EQ(p->symmetrieRate(), 1.0);

  auto four = line(4);
  auto empty = pmaOf(four, {});
  empty->symmetrien();
  EXPECT_EQ(empty->symmetrieRate(), 0.0);
  EXPECT_EQ(empty->komponentenAnalyse()->simplizialProKomplex()->count(), 0u);
  EXPECT_EQ(empty->traegerRest()->description(), "{(0, 1, 2, 3)}");

  // Tones outside the melody lie in no triple of it.
  auto three = line(3);
  // The facet of the urbild has three members, but (9, 9) is no tone of the melody. Only tones 0
  // and 1 remain, which make no triple, and tone 2 is left uncovered.
  auto stranger = pmaOf(three, {rel(tones({{0, 60}, {1, 61}, {9, 9}}), pick(three, {0, 1}))});
  stranger->symmetrien();
  EXPECT_EQ(stranger->dreierMengenAnzahl(), 0);
  EXPECT_EQ(stranger->symmetrieRate(), 0.0);
  EXPECT_EQ(stranger->traegerRest()->description(), "{(2)}");
}

TEST(PMA, OrbitsOfARelationAndItsSubMotifs) {
  const Quiet quiet;
  auto m = line(10);
  auto nine =
      pmaOf(m, {rel(pick(m, {0, 1, 2, 3, 4, 5, 6, 7, 8}), pick(m, {1, 2, 3, 4, 5, 6, 7, 8, 9}))});
  nine->symmetrien();
  nine->calculateAlleMotivBahnen();
  // Nine tones exceed the longest orbit size of 8. Such a relation is skipped altogether; not even
  // its smaller sub-motifs form orbits.
  EXPECT_EQ(nine->alleMotivBahnenArrays()->count(), 0u);

  auto p = pmaOf(m, {rel(pick(m, {0, 1, 2, 3, 4}), pick(m, {5, 6, 7, 8, 9}))});
  p->symmetrien();
  p->calculateAlleMotivBahnen();
  EXPECT_EQ(p->numberOfBahnenForToneCount(5), 1);
  EXPECT_EQ(p->numberOfBahnenForToneCount(4), 5);
  // Each choice of tones from the five-tone relation makes its own orbit, so there are C(5, 4) = 5
  // of four tones and C(5, 3) = 10 of three. Each orbit pairs a sub-motif with its image, hence
  // the total length of 20.
  EXPECT_EQ(p->numberOfBahnenForToneCount(3), 10);
  EXPECT_EQ(p->sumOfBahnLengthsForToneCount(3), 20);
  // Two tones lie below the smallest orbit size of 3. Sizes outside the stored range answer with
  // an empty list, never with null.
  EXPECT_EQ(p->numberOfBahnenForToneCount(2), 0);
  EXPECT_EQ(p->bahnenForToneCount(6)->count(), 0u);
  EXPECT_EQ(p->bahnenForToneCount(-1)->count(), 0u);
  // The 10 orbits are set against the C(10, 3) = 120 ways to choose three of the ten tones. For
  // eleven tones there are no choices and no orbits, and 0 / 0 gives NaN.
  EXPECT_DOUBLE_EQ(p->motivicClassRateForToneCount(3), 1.0 - 10.0 / 120.0);
  EXPECT_TRUE(std::isnan(p->motivicClassRateForToneCount(11)));
  auto rates = p->motivicClassRatesForMinimalToneCountMaximalToneCount(3, 4);
  ASSERT_EQ(rates->count(), 2u);
  EXPECT_DOUBLE_EQ(ns::as<ns::Number>(rates->objectAtIndex(1))->doubleValue(), 1.0 - 5.0 / 210.0);
  // Passing 0 for both limits uses the orbit sizes 3 to 8, which makes six rates.
  EXPECT_EQ(p->motivicClassRatesForMinimalToneCountMaximalToneCount(0, 0)->count(), 6u);
}

TEST(PMA, RetrogradeRelationsPairSubMotifsFromOppositeEnds) {
  const Quiet quiet;
  auto m = line(8);
  auto p = pmaOf(m, {rel(pick(m, {0, 1, 2, 3}), pick(m, {4, 5, 6, 7}), 2)});
  p->symmetrien();
  p->calculateAlleMotivBahnen();
  // Under code 2 the first tone of the urbild belongs to the last tone of the bild, so here tone i
  // goes with tone 7 - i. Leaving out tone 0 leaves out 7 as well, which pairs {1, 2, 3} with {4,
  // 5, 6}.
  EXPECT_EQ(orbits(*p, 3),
            "{ (1,61)(2,62)(3,63) (4,64)(5,65)(6,66) }{ (0,60)(2,62)(3,63) (4,64)(5,65)(7,67) }"
            "{ (0,60)(1,61)(3,63) (4,64)(6,66)(7,67) }{ (0,60)(1,61)(2,62) (5,65)(6,66)(7,67) }");
}

TEST(PMA, OrbitsMergeAndSelfTransformationsAreKept) {
  const Quiet quiet;
  auto m = line(12);
  auto a = pick(m, {0, 1, 2}), b = pick(m, {3, 4, 5}), c = pick(m, {6, 7, 8}),
       d = pick(m, {9, 10, 11});
  // The bild is a second melody object holding the same tones as a, so a self-transformation must
  // be recognised by its tones, not by comparing the melody pointers.
  auto self = rel(a, pick(m, {0, 1, 2}), 0);
  // The first two relations begin two separate orbits, a with b and c with d. The last one, b to
  // c, has to merge them into a single orbit of four motifs.
  auto p = pmaOf(m, {rel(a, b), rel(c, d), self, rel(b, c)});
  p->symmetrien();
  p->calculateAlleMotivBahnen();
  ASSERT_EQ(p->numberOfBahnenForToneCount(3), 1);
  EXPECT_EQ(p->sumOfBahnLengthsForToneCount(3), 4);
  const auto* selfList = ns::as<ns::Array>(p->alleSelbstTransformationen()->objectForKey(a));
  ASSERT_NE(selfList, nullptr);
  EXPECT_EQ(selfList->objectAtIndex(0), self.get());

  auto formatted = p->alleMotivBahnenArraysSetToArray();
  // The position in the list is the tone count. Places 0 to 2 are there to keep that true, and the
  // orbit of three-tone motifs stands at 3.
  ASSERT_EQ(formatted->count(), 4u);
  EXPECT_EQ(formatted->objectAtIndex(3)->description(),
            "((((0, 60), (1, 61), (2, 62)), ((3, 63), (4, 64), (5, 65)), ((6, 66), (7, 67), (8, "
            "68)), ((9, 69), (10, 70), (11, 71))))");
}

TEST(PMA, ANewMotifListDropsTheResultsTheSameOneKeepsThem) {
  const Quiet quiet;
  auto m = line(5);
  auto lists = ns::Array::with(
      {Ref<ns::Object>(ns::Array::with({rel(pick(m, {0, 1, 2}), pick(m, {2, 3, 4}))}))});
  auto p = ns::make<PMA>();
  p->setOriginalMelodie(m);
  p->setMotiveListe(lists);
  p->symmetrien();
  p->calculateAlleMotivBahnen();
  // The list is the same object as before, so the orbits and the component analysis stay. A
  // different list, even an empty one, drops all results, while the limits 3 and 8 remain.
  p->setMotiveListe(lists);
  EXPECT_EQ(p->numberOfBahnenForToneCount(3), 1);
  EXPECT_NE(p->komponentenAnalyse(), nullptr);
  p->setMotiveListe(ns::make<ns::Array>());
  EXPECT_EQ(p->numberOfBahnenForToneCount(3), 0);
  EXPECT_EQ(p->komponentenAnalyse(), nullptr);
  EXPECT_EQ(p->symmetrieRate(), 0.0);
  EXPECT_EQ(p->minBahnenLength(), 3);
  EXPECT_EQ(p->maxBahnenLength(), 8);
}

TEST(PMA, Binomials) {
  constexpr auto saturated = std::numeric_limits<std::int64_t>::max();
  struct Case {
    int n, k;
    std::int64_t value;
  };
  // For k of 0 or below the product is empty and gives 1. A negative n is carried through the
  // formula: (-3)(-4) / 2 = 6. C(68, 34) exceeds the 64-bit range and stops at the largest value
  // instead of wrapping.
  const Case cases[] = {{5, 2, 10},
                        {5, 0, 1},
                        {3, 5, 0},
                        {0, 0, 1},
                        {7, -3, 1},
                        {-1, 3, -1},
                        {-3, 2, 6},
                        {1000, 998, 499500},
                        {62, 31, 465428353255261088},
                        {68, 34, saturated},
                        {2147483647, 2147483646, 2147483647}};
  for (const Case& c : cases) EXPECT_EQ(PMA::nOverK(c.n, c.k), c.value) << c.n << " " << c.k;
  // As a real, exact within 64 bits and near beyond (the class rates of
  // long melodies divide by it).
  const struct {
    std::int32_t n, k;
    double value;
  } reals[] = {{62, 31, 465428353255261088.0},
               {67, 33, 1.4226520737620287e+19},
               {100, 50, 1.008913445455642e+29},
               {1000, 500, 2.7028824094543655e+299},
               {3, 5, 0}};
  // The tolerance is relative to the expected value. For C(3, 5) it becomes 0, so that result must
  // be exactly zero.
  for (const auto& c : reals)
    EXPECT_NEAR(PMA::nOverKAsReal(c.n, c.k), c.value, 1e-11 * c.value) << c.n << " " << c.k;
}

TEST(PMA, OrbitProgressIsLoggedInPacksOfTwenty) {
  auto m = line(4);
  auto p = ns::make<PMA>();
  p->setOriginalMelodie(m);
  auto relations = ns::Array::mutableArray();
  // One relation more than a pack holds. The expected log has a single line with the tone counts
  // of the first twenty relations, and the 21st adds no line of its own.
  for (int i = 0; i < 21; ++i) relations->addObject(rel(pick(m, {0, 1}), pick(m, {2, 3})).get());
  p->setMotiveListe(ns::Array::with({Ref<ns::Object>(relations)}));
  std::vector<std::string> lines;
  ns::log::ScopedSink sink([&](ns::log::Level, std::string_view s) { lines.emplace_back(s); });
  p->symmetrien();
  // Removes the lines logged by symmetrien, so the comparison covers only the orbit calculation.
  lines.clear();
  p->calculateAlleMotivBahnen();
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "calculateAlleMotivBahnen:MotivRelation count 21 in packs of 20:",
                       "(2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2)",
                       "calculateAlleMotivBahnen fertig"}));
  EXPECT_EQ(p->alleMotivBahnenArrays()->count(), 0u);  // two tones lie below the orbits' size
}

TEST(PMA, TriplesOfLargeOverlappingFacets) {
  const Quiet quiet;
  auto m = line(200);
  // The facets cover tones 0 to 149 and 50 to 199, so they overlap in 100 tones. Triples within
  // the overlap must be counted once, which leaves 940900.
  auto lowList = ns::Array::mutableArray(), highList = ns::Array::mutableArray();
  for (int i = 0; i < 150; ++i) lowList->addObject(m->tonAt(i));
  for (int i = 50; i < 200; ++i) highList->addObject(m->tonAt(i));
  auto p = pmaOf(m, {rel(Melodie::melodieWithTones(lowList), Melodie::melodieWithTones(highList))});
  p->symmetrien();
  // C(150, 3) twice, less the C(100, 3) triples both facets hold.
  EXPECT_EQ(p->dreierMengenAnzahl(), 2 * 551300 - 161700);
}
