// The stretch search: the documented cases, its run-once state, and a
// brute-force oracle over random melodies with distinct onsets.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "Figurel/Coordinates.h"
#include "Figurel/Rand.h"
#include "Figurel/StreckungsSuche.h"
#include "tests/Figurel/MotifTestSupport.h"

using motiftest::eh;
using motiftest::relation;
using motiftest::tones;
using ns::Ref;

namespace {

// Renders the relations of list l as text in the order the search stored them, so the tests
// compare order and pairing as well as content.
std::vector<std::string> list(const StreckungsSuche& s, int l) {
  std::vector<std::string> out;
  for (const auto& r : *ns::as<ns::Array>(s.streckMotive()->objectAtIndex(l)))
    out.push_back(relation(r));
  return out;
}

// Given a second melody, puts it at index 1, turns sameMelodie off and points compareMelodieNr at
// that index; all three settings belong together. With null they stay untouched and the search
// compares the first melody with itself.
Ref<StreckungsSuche> searchOf(Melodie* first, Melodie* second) {
  auto s = ns::make<StreckungsSuche>();
  s->setOriginalMelodie(first);
  if (second) {
    s->setOriginalMelodieAtIndex(second, 1);
    s->setSameMelodie(false);
    s->setCompareMelodieNr(1);
  }
  return s;
}

}  // namespace

TEST(StreckungsSuche, FindsAStretchedCopy) {
  // The spans are 2 and 4, so the factor is 2, and the inner onset 1 must land on 2, where the
  // second melody has the same pitch step of +2.
  auto s = searchOf(tones({{0, 60}, {1, 62}, {2, 64}}), tones({{0, 60}, {2, 62}, {4, 64}}));
  s->calculateStreck(1);
  EXPECT_EQ(list(*s, 0), std::vector<std::string>{"SM (0,60)(1,62)(2,64)->(0,60)(2,62)(4,64)"});
  for (int l = 1; l < 4; ++l) EXPECT_TRUE(list(*s, l).empty()) << l;
  EXPECT_EQ(s->spectrum()->count(), 1u);
  EXPECT_EQ(s->spectrum()->countForObject(ns::Number::withDouble(2.0)), 1u);
  EXPECT_EQ(s->validOps(), 1);
}

TEST(StreckungsSuche, InvertsOnlyBetweenBoundariesOfEqualPitch) {
  // Both boundaries have pitch 60, so either form could match. The inner tone lies 3 above the
  // boundary in the first melody and 3 below it in the second, so only the inverted list gets an
  // entry.
  auto s = searchOf(tones({{0, 60}, {1, 63}, {2, 60}}), tones({{0, 60}, {2, 57}, {4, 60}}));
  s->calculateStreck(1);
  EXPECT_TRUE(list(*s, 0).empty());
  EXPECT_EQ(list(*s, 1), std::vector<std::string>{"SMU (0,60)(1,63)(2,60)->(0,60)(2,57)(4,60)"});
}

TEST(StreckungsSuche, EdgeCases) {
  // Fewer than three tones.
  auto shortOne = searchOf(tones({{0, 0}, {1, 1}}), nullptr);
  // Two tones leave no room for an inner tone. The run still counts as done, and validOps reports
  // 1 although 15 was asked for.
  shortOne->calculateStreck(15);
  for (int l = 0; l < 4; ++l) EXPECT_TRUE(list(*shortOne, l).empty());
  EXPECT_EQ(shortOne->validOps(), 1);

  // Translated copies (factor 1) are no stretched motifs.
  auto translated = searchOf(tones({{0, 0}, {1, 1}, {2, 2}, {10, 0}, {11, 1}, {12, 2}}), nullptr);
  // The copy ten later has the same span, 2, as its model. The loop below also passes when the
  // list is empty.
  translated->calculateStreck(1);
  for (const auto& r : *ns::as<ns::Array>(translated->streckMotive()->objectAtIndex(0)))
    EXPECT_NE(ns::as<MotivRelation>(r.get())->augmentationFactor(), 1.0) << relation(r);

  // Boundaries on one onset: inner tones pair with consecutive positions.
  auto flat =
      searchOf(tones({{0, 0}, {0, 1}, {0, 2}, {0, 4}}), tones({{0, 0}, {1, 1}, {3, 2}, {5, 4}}));
  flat->calculateStreck(1);
  const auto found = list(*flat, 0);
  // An assertion that stops the test, because found[0] is read next.
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found[0], "SM (0,0)(0,1)(0,2)->(0,0)(1,1)(3,2)");
  // The factor divides the span 3 of the second motif by the span 0 of the first.
  EXPECT_TRUE(
      std::isinf(ns::as<MotivRelation>(
                     ns::as<ns::Array>(flat->streckMotive()->objectAtIndex(0))->objectAtIndex(0))
                     ->augmentationFactor()));

  // Without bit 0 no search starts.
  auto idle = searchOf(tones({{0, 60}, {1, 62}, {2, 64}}), tones({{0, 60}, {2, 62}, {4, 64}}));
  // The mask 2 has bit 0 clear, so validOps stays 0 even though this pair matches under mask 1.
  idle->calculateStreck(2);
  EXPECT_EQ(idle->validOps(), 0);
  EXPECT_TRUE(list(*idle, 0).empty());
}

TEST(StreckungsSuche, RunsOncePerStateOfTheMelodies) {
  auto second = tones({{0, 60}, {2, 62}, {4, 64}});
  auto s = searchOf(tones({{0, 60}, {1, 62}, {2, 64}}), second);
  // The second call with the same mask must add nothing: a repeated search would double both the
  // list entry and the count for factor 2.
  s->calculateStreck(15);
  s->calculateStreck(15);
  EXPECT_EQ(list(*s, 0).size(), 1u);
  EXPECT_EQ(s->spectrum()->countForObject(ns::Number::withDouble(2.0)), 1u);

  // Replacing a melody drops the old results at once, before the next calculation; that run then
  // finds factor 3.
  s->setOriginalMelodieAtIndex(tones({{0, 60}, {3, 62}, {6, 64}}), 1);
  EXPECT_EQ(s->validOps(), 0);
  EXPECT_TRUE(list(*s, 0).empty());
  s->calculateStreck(15);
  EXPECT_EQ(list(*s, 0), std::vector<std::string>{"SM (0,60)(1,62)(2,64)->(0,60)(3,62)(6,64)"});

  // A new original melody under sameMelodie: the arrays of both sides follow.
  s->setSameMelodie(true);
  // Tones 0 to 2 and tones 3 to 5 of the one melody now match with spans 2 and 4. A stale second
  // side would still hold the melody set at index 1.
  s->setOriginalMelodie(tones({{0, 0}, {1, 1}, {2, 2}, {3, 0}, {5, 1}, {7, 2}}));
  s->calculateStreck(1);
  EXPECT_EQ(list(*s, 0), std::vector<std::string>{"SM (0,0)(1,1)(2,2)->(3,0)(5,1)(7,2)"});
}

// Rebuilds the expected texts by trying every pair of boundaries. Whole vectors are compared, so
// the nesting order of the loops is part of what is expected.
TEST(StreckungsSuche, AgreesWithABruteForceSearch) {
  std::mt19937 random(11);
  for (int round = 0; round < 30; ++round) {
    auto make = [&](int n) {
      auto l = ns::Array::mutableArray();
      std::int64_t e = 0;
      for (int i = 0; i < n; ++i) {
        // Steps of 1 to 4 keep the onsets strictly rising, so no span is zero. Only three pitches
        // are used, which makes matches frequent.
        e += 1 + random() % 4;
        l->addObject(EHTon::tonWithEH(e, random() % 3).get());
      }
      return Melodie::melodieWithTones(l.get());
    };
    const bool same = round % 3 == 0;
    auto first = make(3 + random() % 6);
    auto second = same ? first : make(3 + random() % 6);
    auto s = searchOf(first, same ? nullptr : second.get());
    s->calculateStreck(1);

    std::vector<std::string> expected[2];
    const Melodie* a = first;
    const Melodie* b = second;
    auto E = [](const Melodie* m, std::int64_t i) { return m->tonAt(i)->e(); };
    auto H = [](const Melodie* m, std::int64_t i) { return m->tonAt(i)->h(); };
    // Each motif needs a tone between its boundaries, hence the + 2. Within one melody u starts at
    // r, and for u == r the second end starts past t, so two motifs sharing a left boundary are
    // met once, the shorter first.
    for (std::int64_t r = 0; r < a->count(); ++r)
      for (std::int64_t t = r + 2; t < a->count(); ++t)
        for (std::int64_t u = same ? r : 0; u < b->count(); ++u)
          for (std::int64_t v = same && u == r ? t + 1 : u + 2; v < b->count(); ++v) {
            const std::int64_t span1 = E(a, t) - E(a, r), span2 = E(b, v) - E(b, u);
            // Equal spans would be a translated copy, and the pitch step from boundary to boundary
            // must agree.
            if (span1 == span2 || H(b, v) - H(b, u) != H(a, t) - H(a, r)) continue;
            for (int l = 0; l < 2; ++l) {
              // The steps agree by now, so equal boundary pitches in b imply the same in a.
              if (l == 1 && H(b, v) != H(b, u)) continue;
              std::string inner1, inner2;
              for (std::int64_t x = r + 1; x < t; ++x)
                for (std::int64_t m = u + 1; m < v; ++m) {
                  const std::int64_t dx = H(a, x) - H(a, r), dm = H(b, m) - H(b, u);
                  // Compares onset ratios by cross products, without rounding: with spans 2 and 4,
                  // offset 1 matches offset 2 because 1 * 4 == 2 * 2. The wide type keeps the
                  // products from overflowing.
                  if (figurel::Int128{E(a, x) - E(a, r)} * span2 !=
                          figurel::Int128{E(b, m) - E(b, u)} * span1 ||
                      dm != (l == 0 ? dx : -dx))
                    continue;
                  inner1 += "(" + std::to_string(E(a, x)) + "," + std::to_string(H(a, x)) + ")";
                  inner2 += "(" + std::to_string(E(b, m)) + "," + std::to_string(H(b, m)) + ")";
                }
              if (inner1.empty()) continue;
              auto boundary = [&](const Melodie* m, std::int64_t i) {
                return "(" + std::to_string(E(m, i)) + "," + std::to_string(H(m, i)) + ")";
              };
              expected[l].push_back(std::string(l == 0 ? "SM " : "SMU ") + boundary(a, r) + inner1 +
                                    boundary(a, t) + "->" + boundary(b, u) + inner2 +
                                    boundary(b, v));
            }
          }
    for (int l = 0; l < 2; ++l)
      EXPECT_EQ(list(*s, l), expected[l])
          << "round " << round << " l " << l << " " << eh(first) << " " << eh(second);
  }
}

TEST(Rand, KeepsItsFields) {
  auto r = Rand::randWithRSUVVal1Val2JK(1, 2, 3, 4, (std::int64_t{1} << 32) + 5, -6, 7, 8);
  // 2^32 + 5 keeps its low 32 bits, which are 5, while -6 shows that the sign survives.
  EXPECT_EQ(std::vector<std::int64_t>({r->r, r->s, r->u, r->v, r->val1, r->val2, r->j, r->k}),
            (std::vector<std::int64_t>{1, 2, 3, 4, 5, -6, 7, 8}));  // the values narrowed
}
