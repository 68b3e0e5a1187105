// The analysis base (numbered melodies and their hooks) and the motif
// comparison in both versions, with a brute-force oracle for version 2.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "Figurel/MotivAnalyse.h"
#include "tests/Figurel/MotifTestSupport.h"

using motiftest::eh;
using motiftest::parse;
using motiftest::reasonOf;
using motiftest::relation;
using motiftest::tones;
using ns::Ref;

namespace {

class RecordingAnalyse : public TovanAnalyse {
 public:
  std::vector<std::string> hooks;
  void willChangeCompareMelodie() override { hooks.push_back("willChangeCompare"); }
  void didChangeCompareMelodie() override { hooks.push_back("didChangeCompare"); }
  void willAddOriginalMelodie(std::int32_t n) override {
    hooks.push_back("willAdd " + std::to_string(n));
    TovanAnalyse::willAddOriginalMelodie(n);
  }
  void didAddOriginalMelodie(std::int32_t n) override {
    hooks.push_back("didAdd " + std::to_string(n));
  }
  void willChangeOriginalMelodie() override { hooks.push_back("willChangeOriginal"); }
  void didChangeOriginalMelodie() override { hooks.push_back("didChangeOriginal"); }
  void willChangeOriginalMelodie(std::int32_t n) override {
    hooks.push_back("willChange " + std::to_string(n));
    TovanAnalyse::willChangeOriginalMelodie(n);
  }
  void didChangeOriginalMelodie(std::int32_t n) override {
    hooks.push_back("didChange " + std::to_string(n));
  }
  std::string take() {
    std::string out;
    for (const auto& h : hooks) out += (out.empty() ? "" : ", ") + h;
    hooks.clear();
    return out;
  }
};

std::vector<std::string> relations(const ns::Array* list) {
  std::vector<std::string> out;
  for (const auto& r : *list) out.push_back(relation(r));
  return out;
}

}  // namespace

TEST(TovanAnalyse, StoringMelodiesSendsTheHooksOfWhatChanged) {
  auto a = ns::make<RecordingAnalyse>();
  auto m = parse("1,60");
  a->setOriginalMelodieAtIndex(m, 3);
  EXPECT_EQ(a->take(), "willAdd 3, didAdd 3");
  ASSERT_EQ(a->originalMelodies()->count(), 4u);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(a->originalMelodieAtIndex(i), TovanAnalyse::sharedEmptyMelodie());
  a->setOriginalMelodieAtIndex(m, 3);
  EXPECT_EQ(a->take(), "");
  a->setOriginalMelodieAtIndex(parse("1,60"), 3);
  EXPECT_EQ(a->take(), "willChange 3, didChange 3");

  // Numbers 0 hold both the original and the compare melody.
  a->setOriginalMelodie(m);
  EXPECT_EQ(a->take(), "willChange 0, willChangeOriginal, willChangeCompare, didChange 0");
  a->setCompareMelodieNr(3);
  EXPECT_EQ(a->take(), "willChangeCompare, didChangeCompare");
  a->setOriginalMelodieAtIndex(m, 4);
  EXPECT_EQ(a->take(), "willAdd 4, didAdd 4");
  a->setOriginalMelodieAtIndex(parse("2,2"), 3);
  EXPECT_EQ(a->take(), "willChange 3, willChangeCompare, didChange 3");

  a->setCompareMelodieNr(3);
  a->setSameMelodie(true);
  a->setOriginalMelodieNr(0);
  EXPECT_EQ(a->take(), "");
  a->setSameMelodie(false);
  a->setOriginalMelodieNr(2);
  EXPECT_EQ(a->take(),
            "willChangeCompare, didChangeCompare, willChangeOriginal, didChangeOriginal");

  a->setOriginalMelodieAtIndex(nullptr, 5);
  EXPECT_EQ(a->originalMelodieAtIndex(5), TovanAnalyse::sharedEmptyMelodie());
  EXPECT_EQ(a->originalMelodieAtIndex(-1), nullptr);
  EXPECT_EQ(a->originalMelodieAtIndex(6), nullptr);
  EXPECT_NE(reasonOf([&] { a->setOriginalMelodieAtIndex(m, -1); }), "");
}

TEST(MotivAnalyse, ComparesAMelodyWithItself) {
  auto a = MotivAnalyse::analyse(tones({{0, 0}, {1, 2}, {2, 4}}));
  ASSERT_EQ(a->motive()->count(), 4u);
  EXPECT_EQ(relations(a->motiveForOperationNr(0)),
            std::vector<std::string>{"M (0,0)(1,2)->(1,2)(2,4)"});
  EXPECT_TRUE(relations(a->motiveForOperationNr(1)).empty());
  EXPECT_TRUE(relations(a->motiveForOperationNr(3)).empty());
  EXPECT_TRUE(relations(a->motiveForOperationNr(2)).empty());
  EXPECT_EQ(eh(a->melodieForOperationNr(3)), "(-2,-4)(-1,-2)(0,0)");
  EXPECT_EQ(a->motiveForOperationNr(4), nullptr);
  EXPECT_EQ(a->motiveForOperationNr(-1), nullptr);
}

TEST(MotivAnalyse, MotifsHoldTheRootTonesOfBothMelodies) {
  auto a = ns::make<MotivAnalyse>();
  auto original = parse("0,60 1,62 2,60 3,62");
  auto compare = parse("10,70 11,68 12,70 13,68");
  a->setOriginalMelodie(original);
  a->setOriginalMelodieAtIndex(compare, 1);
  a->setCompareMelodieNr(1);
  a->setSameMelodie(false);
  a->calculate();
  const ns::Array* inversions = a->motiveForOperationNr(1);
  ASSERT_EQ(inversions->count(), 1u);
  const auto* r = ns::as<MotivRelation>(inversions->objectAtIndex(0));
  EXPECT_EQ(relation(r), "MU (0,60)(1,62)(2,60)(3,62)->(10,70)(11,68)(12,70)(13,68)");
  EXPECT_EQ(r->urbild()->tonAt(0), original->tonAt(0));
  EXPECT_EQ(r->bild()->tonAt(2), compare->tonAt(2));
}

TEST(MotivAnalyse, Version2AgreesWithABruteForceSearch) {
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    auto make = [&](int n) {
      auto list = ns::Array::mutableArray();
      std::int64_t e = 0;
      for (int i = 0; i < n; ++i) {
        e += 1 + random() % 3;
        list->addObject(EHTon::tonWithEH(e, random() % 5).get());
      }
      return Melodie::melodieWithTones(list.get());
    };
    auto original = make(3 + random() % 8);
    auto compare = make(3 + random() % 8);
    const bool same = round % 2 == 0;
    auto a = ns::make<MotivAnalyse>();
    a->setOriginalMelodie(original);
    a->setOriginalMelodieAtIndex(compare, 1);
    a->setCompareMelodieNr(same ? 0 : 1);
    a->setSameMelodie(same);
    a->calculate();
    const Melodie* c = same ? original.get() : compare.get();
    for (int op = 0; op < 4; ++op) {
      auto m = ns::make<Melodie>();
      m->initWithMelodieCopy(original);
      m->applyOperation(op);
      // Translation -> (first (j, k), tones j, tones k), in (j, k) order.
      std::map<std::pair<std::int64_t, std::int64_t>, std::vector<std::pair<int, int>>> groups;
      for (int j = 0; j < m->count(); ++j)
        for (int k = same && op == 0 ? j + 1 : 0; k < c->count(); ++k)
          groups[{m->tonAt(j)->e() - c->tonAt(k)->e(), m->tonAt(j)->h() - c->tonAt(k)->h()}]
              .push_back({j, k});
      std::vector<std::pair<std::pair<int, int>, std::string>> expected;
      for (auto& [d, pairs] : groups) {
        if (pairs.size() < (op == 0 || op == 2 ? 2u : 4u)) continue;
        auto u = ns::Array::mutableArray(), b = ns::Array::mutableArray();
        for (auto [j, k] : pairs) {
          u->addObject(original->tonAt(op & 2 ? original->count() - 1 - j : j));
          b->addObject(const_cast<Melodie*>(c)->tonAt(k));
        }
        auto byOnset = [](ns::Object* x, ns::Object* y) {
          return static_cast<EHTon*>(x)->eCompare(*static_cast<EHTon*>(y));
        };
        u->sortUsing(byOnset);
        b->sortUsing(byOnset);
        expected.push_back({pairs.front(), std::string(MotivRelation::transformationString(op)) +
                                               " " + eh(Melodie::melodieWithTones(u)) + "->" +
                                               eh(Melodie::melodieWithTones(b))});
      }
      std::sort(expected.begin(), expected.end());
      std::vector<std::string> texts;
      for (auto& [first, text] : expected) texts.push_back(text);
      EXPECT_EQ(relations(a->motiveForOperationNr(op)), texts) << "round " << round << " op " << op;
    }
  }
}

TEST(MotivAnalyse, AbsentMelodiesGiveEmptyMotifLists) {
  for (bool originalAbsent : {false, true}) {
    auto a = ns::make<MotivAnalyse>();
    if (!originalAbsent) a->setOriginalMelodie(parse("0,0 1,1 2,2"));
    a->setSameMelodie(false);
    a->setCompareMelodieNr(5);
    a->setOriginalMelodieNr(originalAbsent ? 7 : 0);
    a->calculate();
    ASSERT_EQ(a->motive()->count(), 4u);
    for (int op = 0; op < 4; ++op) EXPECT_EQ(a->motiveForOperationNr(op)->count(), 0u);
  }
}

TEST(MotivAnalyse, StoringAtTheOriginalOrCompareNumberDropsEveryCache) {
  auto a = ns::make<MotivAnalyse>();
  a->setOriginalMelodie(parse("0,0 1,2 2,4"));
  a->setOriginalMelodieAtIndex(parse("5,0 6,2"), 2);
  a->setSameMelodie(false);
  a->setCompareMelodieNr(2);
  a->calculateVersion1();
  ASSERT_NE(a->motive(), nullptr);
  ASSERT_NE(a->schnittForOperationNr(0), nullptr);

  a->setOriginalMelodieAtIndex(parse("7,0 8,2"), 2);
  EXPECT_EQ(a->motive(), nullptr);
  EXPECT_EQ(a->schnittForOperationNr(0), nullptr);
  EXPECT_EQ(a->dropDiffMelodie(), nullptr);
  EXPECT_NE(a->melodie(), nullptr);
  a->calculate();
  EXPECT_EQ(relations(a->motiveForOperationNr(0)),
            (std::vector<std::string>{"M (0,0)(1,2)->(7,0)(8,2)", "M (1,2)(2,4)->(7,0)(8,2)"}));

  a->setOriginalMelodie(parse("0,0 3,0"));
  EXPECT_EQ(a->motive(), nullptr);
  EXPECT_EQ(a->melodie(), nullptr);
  a->calculate();
  EXPECT_EQ(a->motiveForOperationNr(0)->count(), 0u);
  EXPECT_EQ(eh(a->melodie()), "(0,0)(3,0)");
}

TEST(MotivAnalyse, Version1IntersectsDifferenceTables) {
  auto a = ns::make<MotivAnalyse>();
  a->setOriginalMelodie(tones({{0, 0}, {1, 2}, {2, 4}}));
  a->calculateVersion1();
  EXPECT_EQ(relations(a->motiveForOperationNr(0)),
            std::vector<std::string>{"M (0,0)(1,2)->(1,2)(2,4)"});
  EXPECT_TRUE(relations(a->motiveForOperationNr(1)).empty());
  EXPECT_TRUE(relations(a->motiveForOperationNr(2)).empty());
  // The bild is carried back by its operation: both sides in the original's orientation.
  EXPECT_EQ(relations(a->motiveForOperationNr(3)),
            std::vector<std::string>{"KU (0,0)(1,2)(2,4)->(0,0)(1,2)(2,4)"});

  EXPECT_EQ(a->diffMelodie()->description(), "({((e=1,h=2), (e=2,h=4))}, {((e=1,h=2))}, {()})");
  const ns::Array* cells = a->schnittForOperationNr(0);
  ASSERT_EQ(cells->count(), 2u);  // the diagonal's last row is skipped
  EXPECT_EQ(ns::as<ns::Array>(cells->objectAtIndex(0))->count(), 2u);
  EXPECT_EQ(ns::as<ns::Array>(cells->objectAtIndex(1))->count(), 1u);
  EXPECT_EQ(ns::as<ns::Array>(a->schnittForOperationNr(3)->objectAtIndex(0))->description(),
            "({((e=1,h=2), (e=2,h=4))}, {()}, {()})");
}

TEST(MotivAnalyse, InfoTexts) {
  auto a = MotivAnalyse::analyse(tones({{0, 0}, {1, 2}}));
  EXPECT_EQ(a->infoForKey("originalMelody")->str(),
            "Original Melody length 2: Melodie(\n    (e=0,h=0),\n    (e=1,h=2)\n)");
  EXPECT_EQ(a->melodyInfo()->str().rfind("MelodyInfo\noperation 0:\nMelodie(", 0), 0u);
  EXPECT_EQ(a->motivInfo()->str(),
            "MotivInfo\noperation 0:\n()\noperation 1:\n()\noperation 2:\n()\noperation 3:\n()");
  EXPECT_EQ(a->diffInfo()->str(),
            "DiffInfo\noperation 0:(null)\n\noperation 1:(null)\n\noperation 2:(null)\n\n"
            "operation 3:(null)\n");
  EXPECT_EQ(a->dropDiffInfo()->str(), "dropDiffInfo (Array of Sets):\n(null)");
  EXPECT_EQ(a->infoForKey("other"), nullptr);
}
