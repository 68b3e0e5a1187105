/*
 * Exercises the settings, the harmonic space and the Riemann logic of ChordSequence as a chain of
 * dependent results. Setters and new spaces store a value and clear the flags of the results it
 * feeds; generateRiemannLogic() or a query such as distanceFromTo() computes them again. The
 * sequence keeps the space dictionary by pointer, so a test that edits an installed one has to
 * call invalidate() itself unless the results are stale already. Refused spaces and tables are
 * matched by their exact exception text and must leave the earlier state in place.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Frameworks/OmbrinoAnalysis/Chord.h"
#include "Frameworks/OmbrinoAnalysis/ChordSequence.h"
#include "Frameworks/OmbrinoAnalysis/TQViterbiContext.h"
#include "Platform/AppKit/Beep.h"
#include "Platform/Foundation/Array.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Number.h"
#include "Platform/Foundation/String.h"
#include "tests/Frameworks/OmbrinoAnalysis/HarmonicTestSupport.h"

namespace {

// Only the number of entries matters to the space counts, so the entries are just 0 to n - 1.
ns::Ref<ns::Array> items(int n) {
  auto a = ns::Array::mutableArray();
  for (int i = 0; i < n; ++i) a->addObject(ns::Number::withInt(i));
  return a;
}

ns::Ref<ns::Dictionary> spaceOf(std::initializer_list<std::pair<const char*, int>> counts) {
  auto space = ns::Dictionary::mutableDictionary();
  for (auto [key, n] : counts) space->setObjectForKey(items(n), key);
  return space;
}

ns::Ref<ns::Array> numbers(std::initializer_list<double> values) {
  auto a = ns::Array::mutableArray();
  for (double v : values) a->addObject(ns::Number::withDouble(v));
  return a;
}

}  // namespace

TEST(ChordSequence, SettingsKeepTheirBoundsAndInvalidate) {
  auto seq = ns::make<ChordSequence>();
  EXPECT_EQ(seq->locusCount(), 72);
  // Indices wrap: -6 mod 6 is 0 and -1 mod 12 is 11.
  EXPECT_EQ(seq->scaleValueAt(-6, -1), funScale[0][11]);
  EXPECT_EQ(seq->scaleValueAt(4, 10), 1.0);

  // Raised by hand, since nothing has been computed; the setter below has to clear both.
  seq->isRiemannCalculated = seq->isBestPathCalculated = true;
  seq->setScaleValueAt(0.5, 0, 13);
  EXPECT_EQ(seq->scaleValueAt(0, 1), 0.5);
  EXPECT_FALSE(seq->isRiemannCalculated || seq->isBestPathCalculated);

  struct Case {
    double in, stored;
  };
  // The sign is dropped, so -2 is stored as 2.0, and 0 ends as 1.0 rather than as a zero unit.
  for (Case c : {Case{0, 1.0}, {-2, 2.0}}) {
    seq->setSemitoneUnit(c.in);
    EXPECT_EQ(seq->semitoneUnit(), c.stored) << c.in;
  }
  // The cases run on one sequence, in this order. The sign is dropped, then only values strictly
  // between 0 and 1 are stored: -0.25 gives 0.25, which 1.0, 0, -3 and NaN leave alone until 0.75
  // replaces it.
  for (Case c :
       {Case{-0.25, 0.25}, {1.0, 0.25}, {0, 0.25}, {-3, 0.25}, {NAN, 0.25}, {0.75, 0.75}}) {
    seq->setIntraProfile(c.in);
    EXPECT_EQ(seq->intraProfile(), c.stored) << c.in;
  }
  // Methods below 1 are ignored, so the initial method 1 stays.
  seq->setMethod(0);
  seq->setMethod(-2);
  EXPECT_EQ(seq->method(), 1);
  seq->setMethod(3);
  EXPECT_EQ(seq->method(), 3);
  // -1 mod 8 is row 7 and 11 mod 7 is column 4.
  EXPECT_EQ(seq->nollProfileAt(-1, 11), nollProfile[7][4]);
}

TEST(ChordSequence, SpaceCountsComeFromTheDictionary) {
  auto seq = ns::make<ChordSequence>();
  // The dictionary has no Modes entry, and the mode count stays at 2.
  auto space = ns::Dictionary::mutableDictionary();
  space->setObjectForKey(items(2), "Functions");
  space->setObjectForKey(items(3), "Tonalities");
  space->setObjectForKey(items(4), "ModelessFunctions");
  space->setObjectForKey(items(5), "Pitches");
  seq->setTonvelSpace(space);
  EXPECT_EQ(seq->tonvelSpace(), space.get());
  EXPECT_EQ(seq->locusCount(), 6);
  EXPECT_EQ(seq->modeCount(), 2);
  EXPECT_EQ(seq->modelessFunctionCount(), 4);
  EXPECT_EQ(seq->pcCount(), 5);
  // The scale holds one value per function and pitch class, 2 * 5 = 10.
  EXPECT_EQ(seq->functionScale().size(), 10u);
  EXPECT_EQ(seq->scaleValueAt(1, 4), 0);

  // The harmonic profile is read within its counts only.
  seq->harmonicProfile.assign(2 * 3 * 5, 1.0);
  EXPECT_EQ(seq->harmonicProfileValue(1, 2, 4), 1.0);
  EXPECT_EQ(seq->harmonicProfileValue(1, 2, 5), 0);
  EXPECT_EQ(seq->harmonicProfileValue(2, 0, 0), 0);
  // Morphology widens each row to 144 places although there are 5 pitch classes. Index 100 fits
  // that width but lies past the 30 stored values, so the lookup also has to respect the real size
  // of the vector.
  seq->useMorphology = 1;
  EXPECT_EQ(seq->harmonicProfileWidth(), 144);
  EXPECT_EQ(seq->harmonicProfileValue(0, 0, 100), 0);

  // This edits the installed dictionary. Five loci contradict 2 * 3 = 6, and the counts read
  // before must survive the refusal.
  space->setObjectForKey(items(5), "Loci");
  EXPECT_EQ(reasonOf([&] { seq->setTonvelSpace(space); }),
            "ChordSequence -setTonvelSpace: number of Loci entries does not reflect "
            "tonalityCount*functionCount");
  EXPECT_EQ(seq->locusCount(), 6);
}

// Each refusal starts from a sequence with a chord and a Viterbi context, because the checks have
// to finish before either is dropped or resized. Storing the counts first and checking them later
// would still give the right reason but fail the lines after it.
TEST(ChordSequence, RefusedSpacesChangeNothing) {
  // The 200 * 200 case also asks for 200 modeless functions, so the two-mode rule cannot be what
  // refuses it. The last case leaves 6 functions over 3 modeless ones with a single mode.
  struct Case {
    std::initializer_list<std::pair<const char*, int>> counts;
    const char* reason;
  } cases[] = {
      {{{"Functions", 2}, {"Tonalities", 3}, {"Loci", 5}},
       "ChordSequence -setTonvelSpace: number of Loci entries does not reflect "
       "tonalityCount*functionCount"},
      {{{"Modes", 0}},
       "ChordSequence -setTonvelSpace: counts of the harmonic space must be positive"},
      {{{"Pitches", 0}},
       "ChordSequence -setTonvelSpace: counts of the harmonic space must be positive"},
      {{{"Functions", 200}, {"Tonalities", 200}, {"ModelessFunctions", 200}},
       "ChordSequence -setTonvelSpace: functionCount*tonalityCount exceeds the 16-bit locus slots"},
      {{{"Modes", 1}},
       "ChordSequence -setTonvelSpace: functions beyond the modeless functions need two modes"},
  };
  for (const Case& c : cases) {
    auto seq = sequenceOf({{0, {60, 64, 67}}});
    auto context = seq->makeViterbiContextUseLevelMatrix(true);
    seq->setViterbiContext(context.get());
    EXPECT_EQ(reasonOf([&] { seq->setTonvelSpace(spaceOf(c.counts)); }), c.reason);
    EXPECT_EQ(seq->locusCount(), 72);
    EXPECT_EQ(seq->modeCount(), 2);
    EXPECT_EQ(seq->pcCount(), 12);
    EXPECT_EQ(seq->tonvelSpace(), nullptr);
    EXPECT_EQ(seq->viterbiContext(), context.get());
    EXPECT_EQ(seq->chordAt(0)->locusCount(), 72);
  }
  // A new size drops the engine of the old one and resizes the chords.
  auto seq = sequenceOf({{0, {60, 64, 67}}});
  seq->setViterbiContext(seq->makeViterbiContextUseLevelMatrix(true).get());
  // 2 * 3 = 6 loci replace 72, so nothing sized for the old space can stay: the chord shrinks with
  // it, and the distances read below are 0 instead of the built-in ones.
  seq->setTonvelSpace(spaceOf({{"Functions", 2}, {"Tonalities", 3}, {"ModelessFunctions", 1}}));
  EXPECT_EQ(seq->viterbiContext(), nullptr);
  EXPECT_EQ(seq->chordAt(0)->locusCount(), 6);
  EXPECT_TRUE(seq->useFunctionAtLocus(5));
  EXPECT_EQ(seq->functionDistanceFromTo(0, 0), 0);
  EXPECT_EQ(seq->modeDistanceFromTo(1, 0), 0);
}

TEST(ChordSequence, SettersClearWhatTheirValueFeeds) {
  // All covers Riemann values, levels, best path and tone weights. LevelAndPath leaves the Riemann
  // values and the weights alone, and Weights touches only the tone weights kept in the chords.
  enum Clears { All, LevelAndPath, Weights, None };
  // The two "equal" cases differ: storing a tonality distance clears everything even when the
  // value is unchanged, while setting the causal depth to the 1 it already has clears nothing.
  // Values out of range, such as level 150, NaN or locus 72, clear nothing either.
  struct Case {
    const char* name;
    std::function<void(ChordSequence&)> set;
    Clears clears;
  } cases[] = {
      {"local level -30", [](ChordSequence& s) { s.setLocalLevel(-30); }, LevelAndPath},
      {"global level 50", [](ChordSequence& s) { s.setGlobalLevel(50); }, LevelAndPath},
      {"local level 150", [](ChordSequence& s) { s.setLocalLevel(150); }, None},
      {"global level NaN", [](ChordSequence& s) { s.setGlobalLevel(NAN); }, None},
      {"locus 3 off", [](ChordSequence& s) { s.setUseFunctionAtLocus(false, 3); }, LevelAndPath},
      {"locus 72 off", [](ChordSequence& s) { s.setUseFunctionAtLocus(false, 72); }, None},
      {"weight profile", [](ChordSequence& s) { s.setWeightProfile(3); }, Weights},
      {"global slope", [](ChordSequence& s) { s.setGlobalSlope(0.5); }, Weights},
      {"intra profile", [](ChordSequence& s) { s.setIntraProfile(0.25); }, Weights},
      {"transition profile", [](ChordSequence& s) { s.setTransitionProfile(2); }, All},
      {"causal depth", [](ChordSequence& s) { s.setCausalDepth(2); }, All},
      {"final depth", [](ChordSequence& s) { s.setFinalDepth(1); }, All},
      {"function distance", [](ChordSequence& s) { s.setFunctionDistanceFromTo(9, 4, 5); }, All},
      {"mode distance", [](ChordSequence& s) { s.setModeDistanceFromTo(9, 0, 1); }, All},
      {"tonality distance", [](ChordSequence& s) { s.setTonalityDistanceAt(9, 3, 9); }, All},
      {"equal tonality distance",
       [](ChordSequence& s) { s.setTonalityDistanceFromTo(s.tonalityDistanceFromTo(0, 7), 0, 7); },
       All},
      {"equal causal depth", [](ChordSequence& s) { s.setCausalDepth(1); }, None},
      {"distance factor", [](ChordSequence& s) { s.setDistanceFactor(3); }, None},
  };
  for (const Case& c : cases) {
    auto seq = sequenceOf({{0, {60, 64, 67}}});
    seq->generateRiemannLogic();
    // No path search runs here, so its flag is raised by hand; generateRiemannLogic() has set the
    // other two.
    seq->isBestPathCalculated = true;
    Chord& chord = *seq->chordAt(0);
    // Weights are computed on request at a locus that has a level, which supportStart() provides.
    // Without this step the weight flag would be false in every case and its check would say
    // nothing.
    chord.relativeWeightOfToneAtLocus(0, chord.supportStart());
    ASSERT_TRUE(chord.isWeightCalculated());
    c.set(*seq);
    EXPECT_EQ(seq->isRiemannCalculated, c.clears != All) << c.name;
    EXPECT_EQ(seq->isLevelCalculated, c.clears == Weights || c.clears == None) << c.name;
    EXPECT_EQ(seq->isBestPathCalculated, c.clears == Weights || c.clears == None) << c.name;
    EXPECT_EQ(chord.isWeightCalculated(), c.clears == None || c.clears == LevelAndPath) << c.name;
  }
  auto seq = ns::make<ChordSequence>();
  seq->setLocalLevel(-30);
  // -30 was stored as 30, and 150 is refused, so 30 remains.
  seq->setLocalLevel(150);
  EXPECT_EQ(seq->localLevel(), 30);
  EXPECT_FALSE(seq->useFunctionAtLocus(72));
  // Functions are reduced to modeless ones, 4 mod 3 = 1 and 5 mod 3 = 2, so both pairs read one
  // entry.
  EXPECT_EQ(seq->functionDistanceFromTo(4, 5), seq->functionDistanceFromTo(1, 2));
  // A move of 7 tonalities is filed in row 1, column 5 and a move of 6 in row 0, column 6. From
  // 14, which is 2, to 9 is again 7 steps and finds the first of them.
  seq->setTonalityDistanceAt(7.5, 1, 5);
  seq->setTonalityDistanceAt(6.5, 0, 6);
  EXPECT_EQ(seq->tonalityDistanceFromTo(0, 7), 7.5);
  EXPECT_EQ(seq->tonalityDistanceFromTo(0, 6), 6.5);
  EXPECT_EQ(seq->tonalityDistanceFromTo(14, 9), seq->tonalityDistanceAt(1, 5));
  EXPECT_THROW(seq->copy(), ns::Exception);
}

TEST(ChordSequence, ResetsRestoreTheStandardSpaceAndTables) {
  auto seq = ns::make<ChordSequence>();
  // The space itself is moved off the standard too, so the reset has to bring back the counts
  // together with the tables that depend on them.
  seq->setTonvelSpace(spaceOf({{"Functions", 2}, {"Tonalities", 3}, {"Modes", 3}}));
  seq->setPitchReference(48);
  seq->setCausalDepth(4);
  seq->setWeightProfile(2);
  seq->setNollProfileAt(9, 0, 0);
  seq->setMethod(3);
  seq->setTonalityDistanceAt(9, 0, 1);
  seq->resetToDefaultValues();
  EXPECT_EQ(seq->locusCount(), 72);
  EXPECT_EQ(seq->modeCount(), 2);
  EXPECT_EQ(seq->pcCount(), 12);
  EXPECT_EQ(seq->pitchReference(), 60);
  EXPECT_EQ(seq->causalDepth(), 1);
  EXPECT_EQ(seq->weightProfile(), 10);
  EXPECT_EQ(seq->method(), 1);
  EXPECT_EQ(seq->nollProfileAt(0, 0), nollProfile[0][0]);
  EXPECT_EQ(seq->scaleValueAt(5, 11), funScale[5][11]);
  EXPECT_EQ(seq->functionDistanceFromTo(2, 1), funDist[2][1]);
  EXPECT_EQ(seq->modeDistanceFromTo(1, 0), modeDist[1][0]);
  EXPECT_EQ(seq->tonalityDistanceAt(0, 1), tonalityDist[0][1]);
  EXPECT_TRUE(seq->useFunctionAtLocus(71));
}

TEST(ChordSequence, ChordsFromEventLists) {
  auto seq = sequenceOf({{0, {60, 64}}, {1, {67}}});
  ASSERT_EQ(seq->count(), 2);
  EXPECT_EQ(seq->chordAt(0)->pitchCount(), 2);
  // Chord indices wrap by the count: -1 is the last of two, and 3 mod 2 is 1.
  EXPECT_EQ(seq->chordAt(-1)->onset(), 1);
  EXPECT_EQ(seq->onsetAt(3), 1);
  EXPECT_EQ(seq->locusStartAt(0), seq->chordAt(0)->supportStart());

  // An empty list keeps the chords but not the Viterbi context.
  seq->setViterbiContext(seq->makeViterbiContextUseLevelMatrix(true).get());
  auto none = ns::make<OrderedList>();
  seq->generateChordsFromEHList(none.get());
  EXPECT_EQ(seq->count(), 2);
  EXPECT_EQ(seq->viterbiContext(), nullptr);

  // A sounding note enters the chord of every onset inside its duration.
  auto notes = ns::make<OrderedList>();
  // The later note goes in first, yet the chords come out by onset. Note 60 sounds from 0 to 2 and
  // joins 64 at 1; both end at 2, so no third chord arises.
  notes->addObject(noteEvent(1, 64, 1).get());
  notes->addObject(noteEvent(0, 60, 2).get());
  seq->generateChordsFromEHDList(notes.get());
  ASSERT_EQ(seq->count(), 2);
  EXPECT_EQ(seq->chordAt(0)->onset(), 0);
  EXPECT_EQ(
      std::vector<double>(seq->chordAt(0)->pitchList().begin(), seq->chordAt(0)->pitchList().end()),
      std::vector<double>({60}));
  EXPECT_EQ(seq->chordAt(1)->onset(), 1);
  EXPECT_TRUE(seq->chordAt(1)->hasPitch(60) && seq->chordAt(1)->hasPitch(64));
  EXPECT_EQ(seq->chordAt(1)->pitchCount(), 2);
  // A note ending inside another re-enters that one at its end.
  auto ends = ns::make<OrderedList>();
  // 60 lasts from 0 to 4 and 67 from 1 to 2, which gives {60}, then {60, 67} and, once 67 has
  // ended, {60} again.
  ends->addObject(noteEvent(0, 60, 4).get());
  ends->addObject(noteEvent(1, 67, 1).get());
  seq->generateChordsFromEHDList(ends.get());
  ASSERT_EQ(seq->count(), 3);
  EXPECT_EQ(seq->chordAt(2)->onset(), 2);
  EXPECT_EQ(seq->chordAt(2)->pitchCount(), 1);

  auto empty = ns::make<ChordSequence>();
  EXPECT_EQ(empty->chordAt(3), nullptr);
  EXPECT_EQ(empty->onsetAt(3), 0);
  // Without a chord there is no supported locus, and the locus count 72 stands for that.
  EXPECT_EQ(empty->locusStartAt(3), 72);
}

TEST(ChordSequence, RiemannLogicFillsProfileLevelsAndDistances) {
  auto seq = sequenceOf({{0, {60, 64, 67}}, {1, {62, 67, 71}}});
  seq->installThirdStreams();
  EXPECT_GT(seq->chordAt(0)->thirdStreamList()->count(), 0u);
  seq->setLocalLevel(100);
  seq->generateRiemannLogic();
  EXPECT_TRUE(seq->isRiemannLogicOK());
  EXPECT_EQ(seq->harmonicProfile.size(), 72u * 12);
  // Scale steps count from the tonic: pitch class 2 over tonic 2 is step 0, and 4 - 5 = -1 is step
  // 11.
  EXPECT_EQ(seq->harmonicProfileValue(0, 2, 2), funScale[0][0]);
  EXPECT_EQ(seq->harmonicProfileValue(3, 5, 4), funScale[3][11]);
  // With the local level at 100 only the largest values stay.
  for (int i = 0; i < 2; ++i) {
    const Chord& c = *seq->chordAt(i);
    EXPECT_EQ(c.maxLevel(), c.maxRiemannValue());
    for (int l = 0; l < 72; ++l)
      EXPECT_TRUE(c.levelAtLocus(l) == 0 || c.levelAtLocus(l) == c.maxRiemannValue());
  }
  // The locus is taken from the support, so it had a level before it is switched off.
  const int top = seq->chordAt(0)->supportStart();
  seq->setUseFunctionAtLocus(false, top);
  seq->generateRiemannLogic();
  EXPECT_EQ(seq->chordAt(0)->levelAtLocus(top), 0);

  // Loci 0 and 7 share the function; tonality 7 is a fifth up, 5 a fourth.
  const double fd = funDist[0][0] + modeDist[0][0];
  // Tonality moves are counted in fifths here: 7 is one fifth up, row 1 column 1; 5 is one fifth
  // down, row 0 column 1; and 6 is six fifths away, row 0 column 6.
  EXPECT_EQ(seq->distanceFromTo(0, 7), fd + tonalityDist[1][1]);
  EXPECT_EQ(seq->distanceFromTo(0, 5), fd + tonalityDist[0][1]);
  EXPECT_EQ(seq->distanceFromTo(0, 6), fd + tonalityDist[0][6]);
  // Locus 50 is function 4, which is modeless function 1 in mode 1, and locus 14 is function 1 in
  // mode 0. Both have tonic 2, so the tonality part is that of no move.
  EXPECT_EQ(seq->distanceFromTo(12 * 4 + 2, 12 + 2),
            (funDist[1][1] + modeDist[1][0] + tonalityDist[0][0]));
  seq->setTransitionProfile(2);
  // The transition profile multiplies the whole distance. The setter made the matrix stale, and
  // this query fills it again without a call to generateRiemannLogic().
  EXPECT_EQ(seq->distanceFromTo(0, 7), 2 * (fd + tonalityDist[1][1]));
}

TEST(ChordSequence, SpaceTablesAreCheckedWholeBeforeUse) {
  auto seq = sequenceOf({{0, {60, 64, 67}}});
  auto space = spaceOf({{"Pitches", 12}});
  seq->setTonvelSpace(space);
  // Every entry gets its own value, f + pc / 100, so a misplaced profile value cannot pass for the
  // right one.
  for (int f = 0; f < 6; ++f)
    for (int pc = 0; pc < 12; ++pc) seq->setScaleValueAt(f + pc / 100.0, f, pc);
  seq->generateRiemannLogic();
  // A copy from the good run: a refused mapping may not overwrite even a part of the profile.
  const std::vector<double> profile = seq->harmonicProfile;

  struct Case {
    ns::Ref<ns::Array> mapping;
    const char* reason;
  };
  auto mixed = numbers({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  // The wrong entry sits behind four valid ones, so a check of the first entry alone would miss
  // it.
  mixed->replaceObjectAtIndexWithObject(4, ns::Array::mutableArray());
  Case cases[] = {
      {numbers({0, 1}),
       "!tonalityToPitchClassMapping || (tonalityCount==[tonalityToPitchClassMapping count])"},
      {mixed, "Some entries of TonalityToPitchClassMapping are no numbers"},
      {numbers({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12}),
       "(tonalityToPitchClassValue>=0) && (tonalityToPitchClassValue<pcCount)"},
  };
  for (const Case& c : cases) {
    space->setObjectForKey(c.mapping, "TonalityToPitchClassMapping");
    // The dictionary changed without the sequence being told. Without this call the results would
    // count as current and the mapping would not be looked at.
    seq->invalidate();
    EXPECT_EQ(reasonOf([&] { seq->generateRiemannLogic(); }), c.reason);
    EXPECT_EQ(seq->harmonicProfile, profile);
    EXPECT_FALSE(seq->isRiemannCalculated);
  }
  // Every tonality on the tonic 3: the profile of tonality t is that of 0 shifted by 3.
  space->setObjectForKey(numbers({3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3.9}),
                         "TonalityToPitchClassMapping");
  // No invalidate() is needed, as the failed runs left the logic uncalculated. The 3.9 for
  // tonality 11 is cut to 3, so pitch class 3 is its step 0.
  seq->generateRiemannLogic();
  EXPECT_EQ(seq->harmonicProfileValue(2, 11, 3), seq->scaleValueAt(2, 0));

  auto rows = ns::Array::mutableArray();
  for (int i = 0; i < 72; ++i) {
    auto row = ns::Array::mutableArray();
    // Row i, column j holds i + j / 100, so (3, 4) reads 3.04 where a transposed matrix would give
    // 4.03.
    for (int j = 0; j < 72; ++j) row->addObject(ns::Number::withDouble(i + j / 100.0));
    rows->addObject(row);
  }
  space->setObjectForKey(rows, "DistanceMatrix");
  seq->invalidate();
  EXPECT_EQ(seq->distanceFromTo(3, 4), 3.04);
  auto shortRow = ns::as<ns::Array>(rows->objectAtIndex(70));
  // Shortens row 70 in place, inside the installed matrix. It comes late in the matrix, so
  // checking only the first rows would not find it.
  shortRow->removeLastObject();
  seq->invalidate();
  EXPECT_EQ(reasonOf([&] { seq->generateRiemannLogic(); }),
            "[distanceVector count]==VAL_MAX_LOCUS");
  EXPECT_FALSE(seq->isDistanceCalculated);
  // Now 71 rows are left. The failure before this left the distances stale, so the next run reads
  // the matrix again by itself.
  rows->removeLastObject();
  EXPECT_EQ(reasonOf([&] { seq->generateRiemannLogic(); }),
            "[distanceMatrix count]==VAL_MAX_LOCUS");
}

TEST(ChordSequence, ProfileBlockAndPitchClassWarning) {
  auto seq = sequenceOf({{0, {60, 64, 67}}});
  // The block stands in for the scale lookup. It gets function, tonic and pitch class and answers
  // 100 * f + k, so function 4 at class 6 gives 406. The text at class 5 has to count as 0.
  seq->scriptBlocks()->setObjectForKey(
      ns::make<RecordingBlock>(3,
                               [](ns::Args a) -> ns::Ref<ns::Object> {
                                 const double f = ns::as<ns::Number>(a[0].get())->doubleValue();
                                 const double k = ns::as<ns::Number>(a[2].get())->doubleValue();
                                 if (k == 5) return ns::String::with("no number");
                                 return ScriptBlock::number(f * 100 + k);
                               }),
      "HarmonicProfileValueForFunction:tonic:pc:");
  std::vector<std::string> lines;
  ns::log::ScopedSink sink([&](ns::log::Level, std::string_view m) { lines.emplace_back(m); });
  // 7 pitch classes against 12 tonalities, with no mapping between them, is the case that warns.
  seq->setTonvelSpace(spaceOf({{"Pitches", 7}}));
  const auto beeps = ns::beepCount();
  seq->generateRiemannLogic();
  EXPECT_EQ(ns::beepCount(), beeps + 1);
  // One line in all: the text answers at pitch class 5, one for each of the 72 loci, are not
  // logged.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(
      lines[0],
      "Warning: pcCount!=tonalityCount and there is no TonalityToPitchClassMapping installed");
  EXPECT_EQ(seq->harmonicProfile.size(), 72u * 7);
  EXPECT_EQ(seq->harmonicProfileValue(4, 9, 6), 406);
  EXPECT_EQ(seq->harmonicProfileValue(4, 9, 5), 0);
}
