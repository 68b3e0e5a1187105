// The analysis base (numbered melodies and their hooks) and the motif
// comparison in both versions, with a brute-force oracle for version 2.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <random>
#include <vector>

#include "Figurel/Coordinates.h"
#include "Figurel/MotivAnalyse.h"
#include "tests/Figurel/MotifTestSupport.h"

using motiftest::eh;
using motiftest::parse;
using motiftest::reasonOf;
using motiftest::relation;
using motiftest::tones;
using ns::Ref;

namespace {

// Logs each hook as text, so that a test can check which ones were sent and in what order. Hooks
// without a number are only logged. Of those with a number, the two "will" hooks also pass the
// call on to the base class.
class RecordingAnalyse : public TovanAnalyse {
 public:
  std::vector<std::string> hooks;
  void willChangeCompareMelodie() override { hooks.push_back("willChangeCompare"); }
  void didChangeCompareMelodie() override { hooks.push_back("didChangeCompare"); }
  void willAddOriginalMelodie(std::int32_t n) override {
    // The entry is written before the base class runs, so hooks that the base sends from within
    // this call appear after it in the log.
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
  // Returns the log since the last call and empties it, so each expectation sees only the hooks of
  // the steps just before it. An empty string means that no hook was sent.
  std::string take() {
    std::string out;
    for (const auto& h : hooks) out += (out.empty() ? "" : ", ") + h;
    hooks.clear();
    return out;
  }
};

// The list must not be null, since it is dereferenced at once. Tests that expect a missing list
// compare the pointer instead.
std::vector<std::string> relations(const ns::Array* list) {
  std::vector<std::string> out;
  for (const auto& r : *list) out.push_back(relation(r));
  return out;
}

}  // namespace

TEST(TovanAnalyse, StoringMelodiesSendsTheHooksOfWhatChanged) {
  auto a = ns::make<RecordingAnalyse>();
  auto m = parse("1,60");
  // Storing at 3 in an empty analysis also creates the numbers 0 to 2. They are filled with the
  // shared empty melody and send no hooks; only number 3 is reported as added.
  a->setOriginalMelodieAtIndex(m, 3);
  EXPECT_EQ(a->take(), "willAdd 3, didAdd 3");
  ASSERT_EQ(a->originalMelodies()->count(), 4u);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(a->originalMelodieAtIndex(i), TovanAnalyse::sharedEmptyMelodie());
  // Storing the same object again changes nothing and stays silent. The next store uses the same
  // text but a new object and counts as a change, so identity decides, not content.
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
  // Number 3 is now the compare melody but no longer the original, so only the compare hook joins
  // the numbered pair. Number 4, stored just before, was neither and sent its own pair alone.
  a->setOriginalMelodieAtIndex(parse("2,2"), 3);
  EXPECT_EQ(a->take(), "willChange 3, willChangeCompare, didChange 3");

  // Setting a number that is already in force sends nothing: compare is still 3 and original still
  // 0.
  a->setCompareMelodieNr(3);
  a->setSameMelodie(true);
  a->setOriginalMelodieNr(0);
  EXPECT_EQ(a->take(), "");
  // The log is read only after both calls, so the expected text covers the two together: a
  // complete compare pair, then a complete original pair.
  a->setSameMelodie(false);
  a->setOriginalMelodieNr(2);
  EXPECT_EQ(a->take(),
            "willChangeCompare, didChangeCompare, willChangeOriginal, didChangeOriginal");

  // A null melody is stored as the shared empty one, so a number in range never yields null.
  // Reading outside the range gives null, whereas writing to a negative number raises an
  // exception.
  a->setOriginalMelodieAtIndex(nullptr, 5);
  EXPECT_EQ(a->originalMelodieAtIndex(5), TovanAnalyse::sharedEmptyMelodie());
  EXPECT_EQ(a->originalMelodieAtIndex(-1), nullptr);
  EXPECT_EQ(a->originalMelodieAtIndex(6), nullptr);
  EXPECT_NE(reasonOf([&] { a->setOriginalMelodieAtIndex(m, -1); }), "");
}

TEST(MotivAnalyse, ComparesAMelodyWithItself) {
  // The tones rise evenly by (1, 2). Shifting by one step maps two tones onto their successors,
  // which is enough for a motif. Shifting by two steps pairs only the first tone with the last,
  // which is not.
  auto a = MotivAnalyse::analyse(tones({{0, 0}, {1, 2}, {2, 4}}));
  ASSERT_EQ(a->motive()->count(), 4u);
  EXPECT_EQ(relations(a->motiveForOperationNr(0)),
            std::vector<std::string>{"M (0,0)(1,2)->(1,2)(2,4)"});
  EXPECT_TRUE(relations(a->motiveForOperationNr(1)).empty());
  // Operation 3 turns this melody into a shifted copy of itself, yet only three tones can be
  // paired. The search asks for four pairs under operations 1 and 3, and for two under 0 and 2.
  EXPECT_TRUE(relations(a->motiveForOperationNr(3)).empty());
  EXPECT_TRUE(relations(a->motiveForOperationNr(2)).empty());
  // Both coordinates are negated and the order of the tones is reversed, so the onsets still rise.
  EXPECT_EQ(eh(a->melodieForOperationNr(3)), "(-2,-4)(-1,-2)(0,0)");
  EXPECT_EQ(a->motiveForOperationNr(4), nullptr);
  EXPECT_EQ(a->motiveForOperationNr(-1), nullptr);
}

TEST(MotivAnalyse, MotifsHoldTheRootTonesOfBothMelodies) {
  auto a = ns::make<MotivAnalyse>();
  auto original = parse("0,60 1,62 2,60 3,62");
  // The pitch steps of the original, +2 -2 +2, appear here with opposite signs. All four tones
  // pair up under inversion, which is exactly the minimum for that operation.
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
  // The urbild must point to the tones of the original melody, not to those of the inverted copy
  // used for the search. Comparing pointers reveals a copy that comparing coordinates would miss.
  EXPECT_EQ(r->urbild()->tonAt(0), original->tonAt(0));
  EXPECT_EQ(r->bild()->tonAt(2), compare->tonAt(2));
}

// A motif's melodies are formed when first asked for: they must still hold
// the tones, in the order of the calculation, after the analysis and the
// melody have gone or the tones were changed in place.
TEST(MotivAnalyse, MotifsFormedLaterMatchThoseFormedAtOnce) {
  const char* text = "0,60 1,62 2,60 3,62 4,61 5,63 6,61";
  auto original = parse(text);
  auto early = MotivAnalyse::analyse(original);
  auto late = MotivAnalyse::analyse(original);
  // Nothing but its motifs holds this melody.
  const Ref<ns::Array> orphans(MotivAnalyse::analyse(parse(text))->motive());
  // Visits the relations of all four operations in turn. The casts are unchecked, so the argument
  // must be a list of lists of MotivRelation.
  auto each = [](const ns::Array& motifs, auto f) {
    for (const auto& list : motifs)
      for (const auto& r : *static_cast<ns::Array*>(list.get()))
        f(*static_cast<MotivRelation*>(r.get()));
  };
  std::vector<std::string> orphanTexts, texts;
  each(*orphans, [&](const MotivRelation& r) { orphanTexts.push_back(relation(&r)); });
  each(*early->motive(), [&](const MotivRelation& r) { texts.push_back(relation(&r)); });
  EXPECT_EQ(orphanTexts, texts);
  // Guards against an empty success: if the analysis found nothing, all the comparisons in this
  // test would hold trivially.
  ASSERT_GT(texts.size(), 3u);

  std::vector<std::int64_t> counts, formedCounts;
  // Reads the counts before anything has asked late for its melodies. The last check of the test
  // compares them with the counts after forming.
  each(*late->motive(), [&](const MotivRelation& r) { counts.push_back(r.count()); });
  // Collects the tone pointers of each motif, first urbild, then bild. Addresses survive the
  // coming change of the coordinates, so they can still show whether the same tones stand in the
  // same order.
  auto identities = [&](const ns::Array& motifs) {
    std::vector<std::vector<const EHTon*>> out;
    each(motifs, [&](const MotivRelation& r) {
      std::vector<const EHTon*>& tones = out.emplace_back();
      for (const Melodie* m : {r.urbild(), r.bild()})
        for (std::int64_t i = 0; i < m->count(); ++i) tones.push_back(m->tonAt(i));
    });
    return out;
  };
  const auto expected = identities(*early->motive());
  // Negates every onset of the very tones the motifs hold.
  original->krebs();
  // Only now are the melodies of late formed, after the onsets were negated. Sorting by the
  // current onsets would reverse the order and break this comparison with early, which was formed
  // before the change.
  EXPECT_EQ(identities(*late->motive()), expected);
  each(*late->motive(), [&](const MotivRelation& r) { formedCounts.push_back(r.count()); });
  EXPECT_EQ(counts, formedCounts);
}

// Melodies shaped as inputs vary: close tones; chords and repeated tones
// (equal onsets, equal tones); onsets in ticks over a keyboard, whose
// translations spread far; a longer line; and coordinates at both ends of the
// 64-bit range, whose differences wrap. Every relation must hold the very
// root tones the search pairs, in its order.
TEST(MotivAnalyse, Version2AgreesWithABruteForceSearch) {
  // Onsets advance by stepUnit times a random step between minStep and maxStep, and pitches is the
  // number of different pitches. The ticks shape, for example, advances by 240, 480, 720 or 960. A
  // minStep of 0 allows equal onsets and so produces chords.
  struct Shape {
    const char* name;
    int rounds, minTones, maxTones;
    std::int64_t minStep, maxStep, stepUnit, pitches;
    bool extremes;
  };
  const Shape shapes[] = {
      {"close tones", 40, 3, 10, 1, 3, 1, 5, false},
      {"chords and repeated tones", 20, 3, 14, 0, 2, 1, 3, false},
      {"ticks over a keyboard", 8, 20, 70, 1, 4, 240, 88, false},
      {"a longer line", 2, 150, 220, 1, 4, 1, 24, false},
      {"ends of the range", 10, 3, 12, 0, 3, 1, 4, true},
  };
  constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t highest = std::numeric_limits<std::int64_t>::max();
  // The fixed seed makes every run use the same melodies, so the shape, round and operation in a
  // failure message are enough to find the case again.
  std::mt19937 random(7);
  for (const Shape& shape : shapes) {
    auto make = [&](int n) {
      auto list = ns::Array::mutableArray();
      std::int64_t e = 0;
      for (int i = 0; i < n; ++i) {
        e += shape.stepUnit * (shape.minStep + random() % (shape.maxStep - shape.minStep + 1));
        std::int64_t h = random() % shape.pitches;
        std::int64_t onset = e;
        if (shape.extremes) {
          // Moves each coordinate close to one end of the range. With e = 2 the onset is either
          // highest - 2 or lowest + 2. Since e and h are never negative, these sums stay in range;
          // only the differences between tones can wrap.
          onset = random() % 2 ? highest - e : lowest + e;
          h = random() % 2 ? highest - h : lowest + h;
        }
        list->addObject(EHTon::tonWithEH(onset, h).get());
      }
      return Melodie::melodieWithTones(list.get());
    };
    auto tones = [&] {
      return shape.minTones + static_cast<int>(random() % (shape.maxTones - shape.minTones + 1));
    };
    for (int round = 0; round < shape.rounds; ++round) {
      auto original = make(tones());
      auto compare = make(tones());
      // Even rounds compare the original with itself, odd rounds with a second melody. Both
      // melodies are drawn either way, and c below has to follow the same choice as the analysis.
      const bool same = round % 2 == 0;
      auto a = ns::make<MotivAnalyse>();
      a->setOriginalMelodie(original);
      a->setOriginalMelodieAtIndex(compare, 1);
      a->setCompareMelodieNr(same ? 0 : 1);
      a->setSameMelodie(same);
      a->calculate();
      const Melodie* c = same ? original.get() : compare.get();
      // Each tone by its place: "o3" in the original melody, "c3" in the compare melody.
      std::map<const EHTon*, std::string> place;
      // Filled from the back, and with the original last, so that a tone object occurring more
      // than once gets its first place in the original melody.
      for (std::int64_t i = compare->count() - 1; i >= 0; --i)
        place[compare->tonAt(i)] = "c" + std::to_string(i);
      for (std::int64_t i = original->count() - 1; i >= 0; --i)
        place[original->tonAt(i)] = "o" + std::to_string(i);
      auto name = [&](const EHTon* t) {
        auto it = place.find(t);
        // A tone found in neither melody, such as one from a transformed copy, shows up as "?" and
        // makes the comparison fail.
        return it == place.end() ? std::string("?") : it->second;
      };
      auto names = [&](const Melodie* m) {
        std::string out;
        for (std::int64_t i = 0; i < m->count(); ++i) out += " " + name(m->tonAt(i));
        return out;
      };
      for (int op = 0; op < 4; ++op) {
        auto m = ns::make<Melodie>();
        // The operation changes the melody in place, so it is applied to a copy. The original must
        // stay as it is, because the expected tones are taken from it below.
        m->initWithMelodieCopy(original);
        m->applyOperation(op);
        // Translation -> its pairs (j, k), in (j, k) order.
        std::map<std::pair<std::int64_t, std::int64_t>, std::vector<std::pair<int, int>>> groups;
        for (int j = 0; j < m->count(); ++j)
          for (int k = same && op == 0 ? j + 1 : 0; k < c->count(); ++k)
            groups[{figurel::wrappingDifference(m->tonAt(j)->e(), c->tonAt(k)->e()),
                    figurel::wrappingDifference(m->tonAt(j)->h(), c->tonAt(k)->h())}]
                .push_back({j, k});
        std::vector<std::pair<std::pair<int, int>, std::string>> expected;
        for (auto& [d, pairs] : groups) {
          // The smallest motif has two pairs under operations 0 and 2, and four under 1 and 3.
          // These limits must match those of the search.
          if (pairs.size() < (op == 0 || op == 2 ? 2u : 4u)) continue;
          auto u = ns::Array::mutableArray(), b = ns::Array::mutableArray();
          for (auto [j, k] : pairs) {
            // Operations 2 and 3 reverse the order of the tones, so place j of the copy belongs to
            // place count - 1 - j of the original. With five tones, place 0 stands for tone 4.
            u->addObject(original->tonAt(op & 2 ? original->count() - 1 - j : j));
            b->addObject(const_cast<Melodie*>(c)->tonAt(k));
          }
          auto byOnset = [](ns::Object* x, ns::Object* y) {
            return static_cast<EHTon*>(x)->eCompare(*static_cast<EHTon*>(y));
          };
          u->sortUsing(byOnset);
          b->sortUsing(byOnset);
          expected.push_back({pairs.front(), std::string(MotivRelation::transformationString(op)) +
                                                 names(Melodie::melodieWithTones(u)) + " ->" +
                                                 names(Melodie::melodieWithTones(b))});
        }
        // The search reports motifs in the order of their first pair. Every pair (j, k) has
        // exactly one translation, so no two groups share a first pair and the text never decides
        // the order.
        std::sort(expected.begin(), expected.end());
        std::vector<std::string> texts, found;
        for (auto& [first, text] : expected) texts.push_back(text);
        for (const auto& o : *a->motiveForOperationNr(op)) {
          const auto* r = static_cast<const MotivRelation*>(o.get());
          found.push_back(r->transformationString() + names(r->urbild()) + " ->" +
                          names(r->bild()));
        }
        EXPECT_EQ(found, texts) << shape.name << ", round " << round << ", op " << op;
      }
    }
  }
}

TEST(MotivAnalyse, AbsentMelodiesGiveEmptyMotifLists) {
  // Numbers 5 and 7 have no melody stored. Whether the compare or the original melody is absent,
  // calculate must still leave four lists, empty but not null.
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
  // Version 1 is used because it also fills the intersection tables, so there is more than the
  // motif list that can be dropped.
  a->calculateVersion1();
  ASSERT_NE(a->motive(), nullptr);
  ASSERT_NE(a->schnittForOperationNr(0), nullptr);

  a->setOriginalMelodieAtIndex(parse("7,0 8,2"), 2);
  EXPECT_EQ(a->motive(), nullptr);
  EXPECT_EQ(a->schnittForOperationNr(0), nullptr);
  EXPECT_EQ(a->dropDiffMelodie(), nullptr);
  // The new melody went to the compare number, so the transformed original is still valid and is
  // kept. Storing a new original further down drops that as well.
  EXPECT_NE(a->melodie(), nullptr);
  a->calculate();
  // The compare melody is one step of (1, 2), which occurs twice in the original. A shift by (7,
  // 0) gives the first motif and one by (6, -2) the second.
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

  // Row i holds the differences from tone i to the tones after it. The first has two, the second
  // one, and the last none.
  EXPECT_EQ(a->diffMelodie()->description(), "({((e=1,h=2), (e=2,h=4))}, {((e=1,h=2))}, {()})");
  const ns::Array* cells = a->schnittForOperationNr(0);
  ASSERT_EQ(cells->count(), 2u);  // the diagonal's last row is skipped
  // Comparing the melody with itself, each row meets only the rows after it, so the number of
  // cells falls from 2 to 1.
  EXPECT_EQ(ns::as<ns::Array>(cells->objectAtIndex(0))->count(), 2u);
  EXPECT_EQ(ns::as<ns::Array>(cells->objectAtIndex(1))->count(), 1u);
  // Under operation 3 the first row meets all three rows of the table. It shares only (1, 2) with
  // the second one, yet that cell is empty: a single common difference is not kept here.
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
  // The difference tables were never calculated, so they print as (null). The motif lists above
  // were calculated and found empty, so they print as ().
  EXPECT_EQ(a->diffInfo()->str(),
            "DiffInfo\noperation 0:(null)\n\noperation 1:(null)\n\noperation 2:(null)\n\n"
            "operation 3:(null)\n");
  EXPECT_EQ(a->dropDiffInfo()->str(), "dropDiffInfo (Array of Sets):\n(null)");
  EXPECT_EQ(a->infoForKey("other"), nullptr);
}
