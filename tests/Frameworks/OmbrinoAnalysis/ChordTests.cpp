/*
 * Follows a Chord from its pitches to what is derived from them: pitch classes, third streams,
 * Riemann values, levels with their support, tone weights, order and names. Much of this needs the
 * owner sequence, which supplies the space counts, pitch reference, method and script blocks. A
 * chord does not keep its owner alive, so the tests hold the sequence in a local. Levels are cut
 * from the Riemann values, so calcRiemannMatrix() has to run before calcLevelMatrixWithLevel(),
 * and the weights need those levels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Frameworks/Ombrette/Weight/MatrixEvent.h"
#include "Frameworks/OmbrinoAnalysis/Chord.h"
#include "Platform/Foundation/Archiver.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Number.h"
#include "Platform/Foundation/String.h"
#include "Platform/Foundation/Unarchiver.h"
#include "tests/Frameworks/OmbrinoAnalysis/HarmonicTestSupport.h"

namespace {

// Bit p stands for pitch class p, the form in which the chord reports its classes: {0, 2, 4} is 1
// + 4 + 16 = 21.
int setOf(std::initializer_list<int> pcs) {
  int s = 0;
  for (int p : pcs) s |= 1 << p;
  return s;
}

// Keeps the order of the chord's list, so comparing the result also checks that order.
std::vector<std::pair<int, int>> streamsOf(const Chord& c) {
  std::vector<std::pair<int, int>> out;
  for (const auto& s : *c.thirdStreamList()) {
    const auto* t = ns::as<ThirdStream>(s.get());
    out.push_back({t->basis(), t->thirdListIndex()});
  }
  return out;
}

ns::Ref<ns::Array> texts(std::initializer_list<const char*> items) {
  auto a = ns::Array::mutableArray();
  for (const char* t : items) a->addObject(ns::String::with(t));
  return a;
}

// A block answering a fixed result and recording its arguments.
double num(const ns::Ref<ns::Object>& o) { return ns::as<ns::Number>(o.get())->doubleValue(); }

}  // namespace

TEST(Chord, PitchesStaySortedAndDistinctWithTheirPitchClasses) {
  auto seq = ns::make<ChordSequence>();
  auto c = chordOf(seq, {64, 60, 62, 60});
  EXPECT_EQ(std::vector<double>(c->pitchList().begin(), c->pitchList().end()),
            (std::vector<double>{60, 62, 64}));
  EXPECT_EQ(c->pitchClasses(), setOf({0, 2, 4}));
  // -10 mod 12 is 2, the class of 62.
  EXPECT_TRUE(c->hasPitchClass(-10));
  EXPECT_FALSE(c->hasPitch(61));
  c->removePitch(62);
  EXPECT_EQ(c->pitchClasses(), setOf({0, 4}));
  EXPECT_EQ(c->fifthPitchClasses(), setOf({0, 4}));  // 7 * 4 mod 12 = 4
  // Classes 2 and 9 become 7 * 2 mod 12 = 2 and 7 * 9 mod 12 = 3.
  EXPECT_EQ(chordOf(seq, {62, 69})->fifthPitchClasses(), setOf({2, 3}));

  seq->setPitchReference(62);
  // Makes the chord work out its classes afresh under the reference 62: 60 - 62 = -2 is class 10,
  // and 64 is class 2.
  c->invalidate();
  EXPECT_EQ(c->pitchClasses(), setOf({10, 2}));
  // Without an owner every pitch falls in pitch class 0.
  EXPECT_EQ(chordOf(nullptr, {61, 66})->pitchClasses(), 1);
}

TEST(Chord, EventsGiveOnsetPitchesAndStoredEvents) {
  auto seq = ns::make<ChordSequence>();
  auto c = ns::make<Chord>(seq);
  // The space tells which coordinates an event has: 3 for onset and pitch, 1 for the onset alone,
  // 2 for the pitch alone.
  auto note = [](double e, double h, std::uint8_t space = 3) {
    auto ev = ns::make<MatrixEvent>();
    ev->initWithSpace(space);
    ev->setDoubleValueAtIndex(e, 0);
    ev->setDoubleValueAtIndex(h, 1);
    return ev;
  };
  // The first event fixes the onset at 2. The one at 3 and the one without a pitch are neither
  // added nor stored, which leaves 60 and 67.
  c->addToneEvent(note(2, 60));
  c->addToneEvent(note(3, 64));  // another onset
  c->addToneEvent(note(2, 67));
  c->addToneEvent(note(2, 70, 1));  // no pitch
  EXPECT_EQ(c->onset(), 2);
  EXPECT_EQ(c->pitchCount(), 2);
  EXPECT_EQ(c->storedEvents()->count(), 2u);
  EXPECT_TRUE(c->hasToneEvent(note(2, 67)));
  EXPECT_FALSE(c->hasToneEvent(note(3, 67)));
  // Removing an event takes away its pitch, yet the list of stored events keeps both entries.
  c->removeToneEvent(note(2, 67));
  EXPECT_EQ(c->pitchCount(), 1);
  EXPECT_EQ(c->storedEvents()->count(), 2u);

  // A macro event brings its notes as satellites.
  auto macro = note(5, 0, 1);
  // The macro event has no pitch of its own. Of the satellites 62 counts, 65 counts although its
  // space lacks the onset, and the third has no pitch.
  macro->setSatellites(ns::Array::with({note(5, 62), note(5, 65, 2), note(5, 1, 1)}));
  auto m = ns::make<Chord>(seq);
  m->addToneEventPitchesFromMacroNotes(macro, true);
  EXPECT_EQ(m->onset(), 5);
  EXPECT_EQ(m->pitchCount(), 2);
  auto ignored = ns::make<Chord>(seq);
  // With false the satellites are left out, and the event alone gives no pitch.
  ignored->addToneEventPitchesFromMacroNotes(macro, false);
  EXPECT_EQ(ignored->pitchCount(), 0);

  // The switch is static and outlives this chord, so it is turned on again at once; other tests
  // read stored events.
  Chord::setChordDoesStoreEvents(false);
  auto unstored = chordOf(seq, {60});
  Chord::setChordDoesStoreEvents(true);
  EXPECT_EQ(unstored->storedEvents(), nullptr);
}

TEST(Chord, ThirdStreamsAreTheShortestChainsHoldingTheChord) {
  auto seq = ns::make<ChordSequence>();
  EXPECT_EQ(streamsOf(*chordOf(seq, {60, 64, 67})), (std::vector<std::pair<int, int>>{{0, 4}}));
  EXPECT_EQ(streamsOf(*chordOf(seq, {65, 77})), (std::vector<std::pair<int, int>>{{5, 0}}));
  EXPECT_TRUE(streamsOf(*ns::make<Chord>(seq)).empty());

  // Against every chain of the table, for a spread of pitch-class sets.
  for (int set = 1; set < 4096; set += 7) {
    // The steps of 7 visit 585 of the 4095 non-empty sets. With the reference at 60, pitch 60 + p
    // has class p.
    auto c = ns::make<Chord>(seq);
    for (int p = 0; p < 12; ++p)
      if (set & (1 << p)) c->addPitch(60 + p);
    std::vector<std::pair<int, int>> expected;
    int shortest = 99;
    for (int basis = 0; basis < 12; ++basis) {
      // A chain has to start on a class that the chord contains.
      if (!(set & (1 << basis))) continue;
      for (int j = 0; j < TonvelThirdChainCount; ++j) {
        ThirdStream s(basis, j);
        // A chain qualifies if no class of the chord is missing from it. Longer ones drop out, a
        // shorter one restarts the list, and equally short ones are all kept.
        if ((set & ~s.pitchClasses()) != 0 || s.length() > shortest) continue;
        if (s.length() < shortest) expected.clear();
        shortest = s.length();
        expected.push_back({basis, j});
      }
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(streamsOf(*c), expected) << set;
  }
}

TEST(Chord, RiemannValuesByTheFourMethods) {
  auto seq = ns::make<ChordSequence>();
  auto triad = chordOf(seq, {60, 64, 67});
  triad->calcRiemannMatrix();
  // Method 1 rates the triad 3 * exp(0.5) here and the single tone further down exp(0.5). Locus 72
  // wraps to 0 and gives the same value.
  EXPECT_DOUBLE_EQ(triad->riemannAtLocus(0), 3 * std::exp(0.5));
  EXPECT_DOUBLE_EQ(triad->calcRiemannValueAtLocus(72), 3 * std::exp(0.5));
  EXPECT_DOUBLE_EQ(triad->maxRiemannValue(), 3 * std::exp(0.5));
  // Functions are taken mod the function count.
  EXPECT_DOUBLE_EQ(chordOf(seq, {60})->calcRiemannValueAtFunctionAndTonic(6, 0), std::exp(0.5));

  seq->setMethod(2);
  EXPECT_NEAR(triad->calcRiemannValueAtFunctionAndTonic(0, 0), 2.3, 1e-12);
  const auto& n = seq->nollMatrix();
  const int fifths = triad->fifthPitchClasses();
  for (int t = 0; t < 12; ++t) {
    // The tonic goes in as its place in the circle of fifths, to match the fifth pitch classes: t
    // = 1 gives 7. Functions 1 and 5 take the better of two table functions, 1 or 6 and 5 or 7,
    // while 3 has just its own.
    const int c = 7 * t % 12;
    EXPECT_DOUBLE_EQ(triad->calcRiemannValueAtFunctionAndTonic(1, t),
                     std::max(riemann(1, c, fifths, n), riemann(6, c, fifths, n)));
    EXPECT_DOUBLE_EQ(triad->calcRiemannValueAtFunctionAndTonic(5, t),
                     std::max(riemann(5, c, fifths, n), riemann(7, c, fifths, n)));
    EXPECT_DOUBLE_EQ(triad->calcRiemannValueAtFunctionAndTonic(3, t), riemann(3, c, fifths, n));
  }

  // Methods 3 and 4 average the harmonic profile over the pitch classes, or
  // over the elements of every stream; profile value p + 1 at position p.
  seq->harmonicProfile.assign(6 * 12 * 12, 0.0);
  // Fills the row of function 0 and tonic 0 directly, so the classes 0 and 7 of the pair below
  // read 1 and 8.
  for (int p = 0; p < 12; ++p) seq->harmonicProfile[(0 * 12 + 0) * 12 + p] = p + 1;
  auto pair = chordOf(seq, {60, 67});
  struct Case {
    int method, formula;
    double expected;
  };
  const double e = std::exp(1.0), e8 = std::exp(8.0);
  // Formula 1 averages the plain values, (1 + 8) / 2 = 4.5. Formulas 0 and 2 average their
  // exponentials, and an unknown number such as 7 gives 0.
  for (Case c :
       {Case{3, 1, (1 + 8) / 2.0}, {3, 0, (e + e8) / 2}, {3, 2, (e + e8) / 2}, {3, 7, 0.0}}) {
    seq->setMethod(c.method);
    seq->summationFormulaNumber = c.formula;
    EXPECT_DOUBLE_EQ(pair->calcRiemannValueAtFunctionAndTonic(0, 0), c.expected) << c.formula;
  }
  seq->setMethod(4);
  seq->summationFormulaNumber = 1;
  double sum = 0, count = 0;
  for (const auto& s : *pair->thirdStreamList()) {
    const auto* t = ns::as<ThirdStream>(s.get());
    // length() counts steps, so a stream has one element more than that. A class found in several
    // streams enters the mean once for each.
    for (int i = 0; i <= t->length(); ++i) sum += t->pitchClassAt(i) + 1, ++count;
  }
  EXPECT_DOUBLE_EQ(pair->calcRiemannValueAtFunctionAndTonic(0, 0), sum / count);

  // Formula 3 takes the summand from a block, and needs one.
  seq->setMethod(3);
  seq->summationFormulaNumber = 3;
  EXPECT_EQ(reasonOf([&] { pair->calcRiemannValueAtFunctionAndTonic(0, 0); }),
            "Invalid parameter not satisfying: summationFormulaBlock!=nil");
  seq->scriptBlocks()->setObjectForKey(
      ns::make<RecordingBlock>(1, [](ns::Args a) { return ScriptBlock::number(num(a[0]) * 10); }),
      "ChordSummationFormulaBlock:");
  // The block turns 1 and 8 into 10 and 80, whose mean is 45.
  EXPECT_DOUBLE_EQ(pair->calcRiemannValueAtFunctionAndTonic(0, 0), 45);

  // Morphology: the closure number of the position's map number weighs in.
  seq->summationFormulaNumber = 1;
  seq->useMorphology = 1;
  // Morphology needs 144 places per locus. With all profile values at 1, only the closure numbers
  // at positions 0 and 7 are left in the mean.
  seq->harmonicProfile.assign(6 * 12 * 144, 1.0);
  const auto closure = Chord::closureNumbersForPitchClasses(pair->pitchClasses());
  EXPECT_DOUBLE_EQ(pair->calcRiemannValueAtFunctionAndTonic(0, 0), (closure[0] + closure[7]) / 2);

  seq->setMethod(9);
  EXPECT_EQ(pair->calcRiemannValueAtFunctionAndTonic(0, 0), 0);

  // A chord without pitches rates 0, not 0/0, by every method.
  auto silent = ns::make<Chord>(seq);
  for (int method : {1, 2, 3, 4}) {
    seq->setMethod(method);
    EXPECT_EQ(silent->calcRiemannValueAtFunctionAndTonic(0, 0), 0) << method;
  }
}

TEST(Chord, ARiemannBlockReplacesTheFormulas) {
  auto seq = ns::make<ChordSequence>();
  auto c = chordOf(seq, {60});
  std::vector<double> seen;
  Chord* receiver = nullptr;
  // The block gets the chord itself, the function and the tonic. For function 9 it answers a text,
  // which cannot serve as a value.
  auto block = ns::make<RecordingBlock>(3, [&](ns::Args a) -> ns::Ref<ns::Object> {
    receiver = ns::as<Chord>(a[0].get());
    seen = {num(a[1]), num(a[2])};
    return seen[0] == 9 ? ns::Ref<ns::Object>(ns::String::with("x")) : ScriptBlock::number(42);
  });
  seq->scriptBlocks()->setObjectForKey(block, "Chord:calcRiemannValueAtFunction:andTonic:");
  EXPECT_EQ(c->calcRiemannValueAtFunctionAndTonic(2, 5), 42);
  EXPECT_EQ(receiver, c.get());
  EXPECT_EQ(seen, (std::vector<double>{2, 5}));

  std::vector<std::string> lines;
  ns::log::ScopedSink sink([&](ns::log::Level, std::string_view m) { lines.emplace_back(m); });
  // Function 9 reaches the block as it is, not reduced to 9 mod 6 = 3. The text answer is logged
  // and rated 0.
  EXPECT_EQ(c->calcRiemannValueAtFunctionAndTonic(9, 0), 0);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Block Chord:calcRiemannValueAtFunction:andTonic: did not return a "
                       "Number value"}));
}

TEST(Chord, LevelsSupportAndPathSlots) {
  auto seq = ns::make<ChordSequence>();
  auto c = chordOf(seq, {60, 64, 67});
  c->calcRiemannMatrix();
  // An empty support is reported as the locus count, one past the last locus.
  EXPECT_EQ(c->supportStart(), 72);  // no levels yet
  // The sign of the threshold is dropped: values from 4.0 up stay, among them 3 * exp(0.5), about
  // 4.95, and the others become 0.
  c->calcLevelMatrixWithLevel(-4.0);
  const double top = 3 * std::exp(0.5);
  for (int l = 0; l < 72; ++l)
    EXPECT_EQ(c->levelAtLocus(l), c->riemannAtLocus(l) >= 4.0 ? c->riemannAtLocus(l) : 0) << l;
  EXPECT_EQ(c->levelAtLocus(0), top);
  EXPECT_EQ(c->supportStart(), 0);
  EXPECT_EQ(c->locusOfPath(0), 0);
  const int card = c->supportCard();
  EXPECT_GT(card, 0);
  EXPECT_EQ(c->maxLevel(), top);
  EXPECT_EQ(c->levelAtFunctionAndTonality(-6, -12), top);

  // The first mask names the tonalities to switch off, the second the functions. Bit 0 of the
  // first clears locus 0, so the support has to begin elsewhere.
  c->restrictLevelMatrixTo(1 << 0, 0);  // tonality C
  EXPECT_EQ(c->levelAtLocus(0), 0);
  EXPECT_NE(c->supportStart(), 0);
  c->restrictLevelMatrixAtLocus(72);  // ignored
  c->restrictLevelMatrixAtLocus(-1);  // ignored
  // With no level left, the support starts at 72, and index 0 already counts as the last one.
  c->restrictLevelMatrixTo(0, ~0);    // every function
  EXPECT_EQ(c->supportCard(), 0);
  EXPECT_EQ(c->supportStart(), 72);
  EXPECT_TRUE(c->maxSupportIndexAt(0));

  // A locus is function * 12 + tonality, here 5 * 12 + 11 = 71 and 0 * 12 + 3 = 3. These two are
  // now the whole support.
  c->setLevelAtFunctionAndTonality(1.0, 5, 11);  // locus 71
  c->setLevelAtFunctionAndTonality(2.0, 0, 3);   // locus 3
  EXPECT_EQ(c->supportStart(), 3);
  // The search begins after the given locus, also from a negative one, and ends at 72 when nothing
  // follows.
  EXPECT_EQ(c->nextSupportIndexTo(70), 71);
  EXPECT_EQ(c->nextSupportIndexTo(71), 72);
  EXPECT_EQ(c->nextSupportIndexTo(-5), 3);
  EXPECT_FALSE(c->maxSupportIndexAt(3));
  EXPECT_TRUE(c->maxSupportIndexAt(71));
  EXPECT_EQ(c->levelAtLocus(72), 0);

  // Path indices wrap by 3, so 4 and -2 both mean slot 1.
  c->setLocusOfPathToIndex(1, 71);
  EXPECT_EQ(c->locusOfPath(4), 71);
  EXPECT_EQ(c->locusOfPath(-2), 71);
  EXPECT_EQ(c->levelAtPath(1), 1.0);
  // A locus past the end, 500 here and 99 below, is stored as 72.
  c->setRiemannLocusOfTo(0, 500);
  EXPECT_EQ(c->locusOfPath(0), 72);
  c->setWorkLocus(99);
  EXPECT_EQ(c->workLocus(), 72);
  EXPECT_TRUE(c->maxWorkSupportIndex());
  // Moves the work locus to 3, the first supported one; retaining it then overwrites the 71 in
  // path slot 1.
  c->resetWorkLocusToSupportStart();
  c->retainWorkLocus();
  EXPECT_EQ(c->locusOfPath(1), 3);
}

TEST(Chord, LociDecomposeByTheOwnersCounts) {
  auto seq = ns::make<ChordSequence>();
  auto c = chordOf(seq, {60});
  // A function is mode * 3 + modeless function, so locus 40 = 3 * 12 + 4 has tonic 4 and function
  // 3, which is modeless function 0 in mode 1. Outside 0 to 71 the locus wraps: -1 is 71 and 73 is
  // 1.
  struct Case {
    int locus, tonic, function, modeless, mode;
  };
  for (Case k : {Case{0, 0, 0, 0, 0},
                 {25, 1, 2, 2, 0},
                 {40, 4, 3, 0, 1},
                 {-1, 11, 5, 2, 1},
                 {73, 1, 0, 0, 0}}) {
    EXPECT_EQ(c->tonicAt(k.locus), k.tonic) << k.locus;
    EXPECT_EQ(c->functionAt(k.locus), k.function) << k.locus;
    EXPECT_EQ(c->modelessFunctionAt(k.locus), k.modeless) << k.locus;
    EXPECT_EQ(c->modeAt(k.locus), k.mode) << k.locus;
  }
}

// A sequence refuses a space with a count of 0, so only an owner-less chord has no loci.
TEST(Chord, WithoutOwnerEveryLocusQueryIsEmpty) {
  {
    auto c = chordOf(nullptr, {60, 64, 67});
    // The owner supplies the counts, so without one these calls find no locus to work on and have
    // to end without touching anything.
    c->invalidate();
    c->calcRiemannMatrix();
    c->calcLevelMatrixWithLevel(0);
    c->restrictLevelMatrixTo(~0, ~0);
    c->setLevelAtFunctionAndTonality(1, 3, 3);
    EXPECT_EQ(c->locusCount(), 0);
    EXPECT_EQ(c->supportStart(), 0);
    EXPECT_EQ(c->supportCard(), 0);
    EXPECT_EQ(c->maxRiemannValue(), 0);
    EXPECT_EQ(c->levelAtFunctionAndTonality(1, 1), 0);
    EXPECT_EQ(c->calcRiemannValueAtLocus(5), 0);
    EXPECT_EQ(c->tonicAt(5), 0);
    EXPECT_EQ(c->functionAt(5), 0);
    EXPECT_EQ(c->modeAt(5), 0);
    EXPECT_EQ(c->nextSupportIndexTo(0), 0);
    // A locus without a level leaves every tone at full weight, and that holds here too.
    EXPECT_EQ(c->relativeWeightOfToneAtLocus(0, 0), 1.0);
    EXPECT_FALSE(c->bestLocusName());
    // No function can be derived without the counts, hence the dash, but index 5 still reads as
    // pitch class F.
    EXPECT_EQ(c->locusNameForIndex(5), "- (F)");
  }
}

TEST(Chord, ToneWeights) {
  auto seq = ns::make<ChordSequence>();
  auto single = chordOf(seq, {60});
  single->calcRiemannMatrix();
  single->calcLevelMatrixWithLevel(0);
  // The only tone weighs 1 and does not follow the formula used below, which would give 1 / p for
  // a remainder rated 0.
  EXPECT_EQ(single->relativeWeightOfToneAtLocus(0, 0), 1.0);
  EXPECT_TRUE(single->isWeightCalculated());
  // Tone indices do not wrap; outside the chord the weight is 0.
  EXPECT_EQ(single->relativeWeightOfToneAtLocus(1, 0), 0);
  EXPECT_EQ(single->relativeWeightOfToneAtLocus(-1, 0), 0);

  auto triad = chordOf(seq, {60, 64, 67});
  triad->calcRiemannMatrix();
  triad->calcLevelMatrixWithLevel(0);
  const double level = triad->levelAtLocus(0), p = seq->intraProfile();
  for (int j = 0; j < 3; ++j) {
    // The weight sets the rating r of the chord without tone j against the full level. An r equal
    // to the level gives 1 and an r of 0 gives 1 / p, so a tone weighs more the less the others
    // rate without it.
    auto without = ns::as<Chord>(triad->copy());
    without->removePitch(triad->pitchList()[j]);
    const double r = without->calcRiemannValueAtLocus(0);
    EXPECT_DOUBLE_EQ(triad->relativeWeightOfToneAtLocus(j, 0), 1 / (r * (1 - p) / level + p));
  }
  EXPECT_EQ(triad->pitchCount(), 3);  // the copies left the chord alone

  // A locus without level: nothing is computed and every tone counts fully.
  auto unrated = chordOf(seq, {60, 64});
  EXPECT_EQ(unrated->relativeWeightOfToneAtLocus(1, 0), 1.0);
  EXPECT_FALSE(unrated->isWeightCalculated());

  // A tone without which nothing is rated weighs 1 / p.
  seq->scriptBlocks()->setObjectForKey(
      ns::make<RecordingBlock>(3,
                               [](ns::Args a) {
                                 auto* c = ns::as<Chord>(a[0].get());
                                 // Only a chord of two pitches rates 1, so taking away either tone
                                 // leaves r = 0 and the formula ends at 1 / p.
                                 return ScriptBlock::number(c->pitchCount() == 2 ? 1.0 : 0.0);
                               }),
      "Chord:calcRiemannValueAtFunction:andTonic:");
  auto pair = chordOf(seq, {60, 64});
  pair->calcRiemannMatrix();
  pair->calcLevelMatrixWithLevel(0);
  EXPECT_DOUBLE_EQ(pair->relativeWeightOfToneAtLocus(0, 0), 1 / p);
  pair->invalidateWeight();
  EXPECT_FALSE(pair->isWeightCalculated());
}

TEST(Chord, OrderByOnsetThenPitches) {
  auto seq = ns::make<ChordSequence>();
  auto a = chordOf(seq, {60, 64}, 1), same = chordOf(seq, {60, 64}, 1);
  auto later = chordOf(seq, {50}, 2), fewer = chordOf(seq, {70}, 1),
       higher = chordOf(seq, {61, 64}, 1);
  EXPECT_TRUE(a->equalTo(same));
  EXPECT_EQ(a->compareTo(same), 0);
  EXPECT_FALSE(a->equalTo(ns::String::with("chord")));
  struct Case {
    Chord *x, *y;
    bool smaller, smallerEqual;
    int compare;
  };
  // Chords are compared by onset, then by the number of pitches, then by the pitches themselves,
  // so the single 70 comes before {60, 64}. In these cases smallerThan() holds only for an earlier
  // onset, while smallerEqualThan() also accepts a chord at the same onset that comes first by its
  // pitches.
  for (Case c : {Case{a, later, true, true, -1},
                 {later, a, false, false, 1},
                 {fewer, a, false, true, -1},
                 {a, fewer, false, false, 1},
                 {a, higher, false, true, -1},
                 {higher, a, false, false, 1}}) {
    EXPECT_EQ(c.x->smallerThan(c.y), c.smaller);
    EXPECT_EQ(c.x->smallerEqualThan(c.y), c.smallerEqual);
    // The larger tests are the negations of the smaller ones, so at the same onset
    // largerEqualThan() holds in both directions.
    EXPECT_EQ(c.x->largerThan(c.y), !c.smallerEqual);
    EXPECT_EQ(c.x->largerEqualThan(c.y), !c.smaller);
    EXPECT_EQ(c.x->compareTo(c.y), c.compare);
  }
  EXPECT_TRUE(a->isSubChordOf(higher.get()) == false);
  EXPECT_TRUE(fewer->isSubChordOfPitchClasses(setOf({10, 0})));
  EXPECT_TRUE(a->isSubChordOfStream(a->thirdStreamList()->objectAtIndex(0)));
  // An object that is no third stream gives false, not an exception.
  EXPECT_FALSE(a->isSubChordOfStream(a.get()));
}

TEST(Chord, KernNamesAndPitchTexts) {
  struct Case {
    int key;
    const char* kern;
  };
  // Key 60 is one small letter and each octave up adds another: 127 = 120 + 7 is six times g.
  // Below 60 the letters are capitals and multiply downwards, up to five for key 0. Keys outside 0
  // to 127 give an empty text.
  for (Case c : {Case{60, "c"},
                 {61, "c#"},
                 {72, "cc"},
                 {59, "B"},
                 {47, "BB"},
                 {0, "CCCCC"},
                 {127, "gggggg"},
                 {-1, ""},
                 {128, ""}})
    EXPECT_EQ(Chord::pitchToKern(c.key), c.kern) << c.key;

  auto seq = ns::make<ChordSequence>();
  auto c = chordOf(seq, {60, 63.5, 72});
  // 63.5 is cut to 63 for its name, hence d#.
  EXPECT_EQ(c->pitchListString(), "c,d#,cc");
  EXPECT_EQ(c->pitchListStringWithPitchFormatDelimiterAsInt("%1.1f", " ", false), "60.0 63.5 72.0");
  EXPECT_EQ(
      c->pitchListStringWithPitchFormatDelimiterAsIntAddNumberAddKern("%d:", "/", true, true, true),
      "60:c/63:d#/72:cc");
  // The format must hold exactly one conversion, and one that fits the value. Refused are another
  // type, two conversions, a width taken from an extra argument, no conversion at all and an
  // unfinished percent sign.
  for (const char* bad : {"%s", "%d %d", "%n", "%*d", "plain", "%"})
    EXPECT_THROW(c->pitchListStringWithPitchFormatDelimiterAsInt(bad, ",", true), ns::Exception)
        << bad;
  // The last argument false passes the pitch as a double, which %1.1f above can take and %d
  // cannot.
  EXPECT_THROW(c->pitchListStringWithPitchFormatDelimiterAsInt("%d", ",", false), ns::Exception);
}

TEST(Chord, NamesFromTheSpaceOrTheBuiltInTables) {
  auto seq = ns::make<ChordSequence>();
  auto c = chordOf(seq, {60});
  // Locus 25 is function 2 on tonic 1, and -1 wraps to 71, function 5 on tonic 11. A bare function
  // index does not wrap, so 7 gives the dash.
  EXPECT_EQ(c->locusNameForIndex(25), "S (C#)");
  EXPECT_EQ(c->locusNameForIndex(-1), "s (B)");
  EXPECT_EQ(c->functionNameForIndex(7), "-");
  c->calcRiemannMatrix();
  c->calcLevelMatrixWithLevel(0);
  EXPECT_EQ(c->bestLocusName(), "T (C)");

  auto space = ns::Dictionary::mutableDictionary();
  // One function and two tonalities make two loci, so index 3 below wraps to 1. The tonic takes
  // its name from PitchClasses, not from Tonalities.
  space->setObjectForKey(texts({"Do", "Re"}), "PitchClasses");
  space->setObjectForKey(texts({"Tonic"}), "Functions");
  space->setObjectForKey(texts({"Tonic", "Tonic"}), "Tonalities");
  seq->setTonvelSpace(space);
  c->invalidate();
  EXPECT_EQ(c->locusCount(), 2);
  EXPECT_EQ(c->locusNameForIndex(3), "Tonic (Re)");
  EXPECT_EQ(c->pitchClassNameForIndex(0), "Do");
  // Once the space supplies the names, an index outside the list is refused and not wrapped; a
  // negative one fails with the same reason.
  EXPECT_EQ(reasonOf([&] { c->pitchClassNameForIndex(2); }),
            "Invalid parameter not satisfying: [names count]>idx");
  EXPECT_EQ(reasonOf([&] { c->functionNameForIndex(-1); }),
            "Invalid parameter not satisfying: [names count]>idx");
  // Names under Loci win over the composed ones. They are read from the dictionary at the time of
  // the call, so no invalidate() is needed.
  space->setObjectForKey(texts({"L0", "L1"}), "Loci");
  EXPECT_EQ(c->locusNameForIndex(1), "L1");
  EXPECT_EQ(c->namesForKey("Loci"), space->objectForKey("Loci"));
  EXPECT_EQ(c->inspectorNibFile(), "ChordInspector.nib");
}

TEST(Chord, CopiesOwnTheirValuesAndShareStreamsAndOwner) {
  auto seq = ns::make<ChordSequence>();
  auto c = chordOf(seq, {60, 64, 67}, 3);
  c->calcRiemannMatrix();
  auto copy = ns::as<Chord>(c->copy());
  EXPECT_TRUE(copy->equalTo(c));
  EXPECT_EQ(copy->ownerSequence(), seq.get());
  // The copy has a list of its own, but the streams in it are the same objects, and so are the
  // stored events.
  EXPECT_EQ(copy->thirdStreamList()->objectAtIndex(0), c->thirdStreamList()->objectAtIndex(0));
  EXPECT_NE(copy->thirdStreamList(), c->thirdStreamList());
  EXPECT_EQ(copy->storedEvents()->objectAtIndex(2), c->storedEvents()->objectAtIndex(2));
  copy->addPitch(70);
  // Only the copy gets levels. The original never ran this step, so its level at locus 0 has to
  // stay 0.
  copy->calcLevelMatrixWithLevel(0);
  EXPECT_EQ(c->pitchCount(), 3);
  EXPECT_EQ(c->levelAtLocus(0), 0);
  EXPECT_THROW(c->thirdStreamList()->objectAtIndex(0)->copy(), ns::Exception);

  // The owner is not kept alive by its chords.
  auto orphan = chordOf(ns::make<ChordSequence>(), {60});
  // The sequence was a temporary that ended with the statement above, and the chord now reports no
  // owner instead of a dangling one.
  EXPECT_EQ(orphan->ownerSequence(), nullptr);
  orphan->setOwnerSequence(seq);
  EXPECT_EQ(orphan->ownerSequence(), seq.get());
  // While the first owner is alive, a second one is not taken over.
  orphan->setOwnerSequence(ns::make<ChordSequence>());
  EXPECT_EQ(orphan->ownerSequence(), seq.get());
}
