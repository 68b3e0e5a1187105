/*
 * Exercises the two ways a chord sequence picks one locus per chord, a local search over a small
 * window and a Viterbi search over the whole sequence, and the weights read off the chosen path.
 * The usual road is that analysed() builds the levels, a selector names the search (an empty one
 * means local), calcBestPath() fills path slot 0, and the path weights follow from those loci.
 * Expected results are largely rebuilt here by brute force or by a slow reference search. A locus
 * is a number from 0 to 71, function x 12 + tonality, and 72 stands for none.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>

#include "Frameworks/Ombrette/Weight/Weight.h"
#include "Frameworks/OmbrinoAnalysis/Chord.h"
#include "Frameworks/OmbrinoAnalysis/ChordSequence.h"
#include "Frameworks/OmbrinoAnalysis/TQViterbiContext.h"
#include "Platform/AppKit/KeyDownPoll.h"
#include "Platform/Foundation/Number.h"
#include "Platform/Foundation/String.h"
#include "Platform/MusicSequence/MusicSequence.h"
#include "tests/Frameworks/OmbrinoAnalysis/HarmonicTestSupport.h"

namespace {

// Five chords of three notes, 15 in all, with each onset equal to the chord's index.
// HarmonicWeightsGoToEveryStoredEvent relies on both facts.
const std::vector<ChordNotes> cadence = {
    {0, {60, 64, 67}}, {1, {60, 65, 69}}, {2, {59, 62, 67}}, {3, {60, 64, 67}}, {4, {57, 60, 64}}};

// The levels that both searches read come from generateRiemannLogic(), so a test that edits levels
// must do so after this call. By default a window holds the chord and the one before it.
ns::Ref<ChordSequence> analysed(const std::vector<ChordNotes>& chords, int causal = 1,
                                int final = 0) {
  auto seq = sequenceOf(chords);
  seq->setCausalDepth(causal);
  seq->setFinalDepth(final);
  seq->generateRiemannLogic();
  return seq;
}

// The first locus with the largest level.
int bestLevelLocus(const Chord& c) {
  // locusCount() doubles as "nothing found yet" and is the result when all levels are 0. The
  // strict comparison keeps the lowest locus of a tie, as the local search does.
  int best = c.locusCount();
  for (int l = 0; l < c.locusCount(); ++l)
    if (c.levelAtLocus(l) != 0 &&
        (best == c.locusCount() || c.levelAtLocus(l) > c.levelAtLocus(best)))
      best = l;
  return best;
}

// The progress panel is known only by its window title. A count of 0 after a search shows that the
// panel was not left on screen.
int visiblePanels() {
  int n = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == "Path Calculation Progress") ++n;
  return n;
}

// The chords of a MIDI file's pitched notes (channel 10, the drums, left
// out), one per onset in beats.
ns::Ref<ChordSequence> sequenceOfMidiFile(const std::string& path) {
  // A file that can't be opened gives a null sequence, so that the caller can name the missing
  // piece in its own assertion.
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  ns::MusicSequence music;
  music.loadSMFData(bytes);
  // The map merges the notes of all tracks that share exactly the same time stamp and hands the
  // onsets back in ascending order. MIDI channels count from 0 here, so channel 10 is 9.
  std::map<double, std::vector<double>> onsets;
  for (std::size_t t = 0; t < music.trackCount(); ++t)
    for (const ns::MusicEvent& e : music.track(t)->events())
      if (const auto* note = e.as<ns::MIDINoteMessage>(); note && note->channel != 9)
        onsets[e.timeStamp].push_back(note->note);
  std::vector<ChordNotes> chords;
  for (auto& [onset, pitches] : onsets) chords.push_back({onset, std::move(pitches)});
  return sequenceOf(chords);
}

// Every chord's three path slots.
std::vector<int> pathSlots(const ChordSequence& seq) {
  // Slot s of chord i lands at 3 x i + s, the layout that setPathSlots() reads back.
  std::vector<int> loci;
  for (int i = 0; i < seq.count(); ++i)
    for (int slot = 0; slot < 3; ++slot) loci.push_back(seq.chordAt(i)->locusOfPath(slot));
  return loci;
}

// The sequence is const but its chords are not: the loci are written through the chord pointers.
void setPathSlots(const ChordSequence& seq, const std::vector<int>& loci) {
  for (int i = 0; i < seq.count(); ++i)
    for (int slot = 0; slot < 3; ++slot)
      seq.chordAt(i)->setLocusOfPathToIndex(slot, loci[static_cast<std::size_t>(3 * i + slot)]);
}

// The local search for one chord as the odometer walks it: every
// combination of the window's work loci valued left to right (for each chord
// of a level, + profile x ln(level), - the distance from the previous one),
// the first of the highest value kept.
void searchByTheOdometer(ChordSequence& seq, int index) {
  // The window is clamped to the sequence, so with depths 1 and 0 the first chord is searched
  // alone.
  const int from = std::max(0, index - seq.causalDepth());
  const int to = std::min(seq.count() - 1, index + seq.finalDepth());
  const auto value = [&] {
    double v = 0;
    int previous = -1;
    for (int c = from; c <= to; ++c) {
      const int locus = seq.chordAt(c)->workLocus();
      const double level = seq.chordAt(c)->levelAtLocus(locus);
      // A level of 0 has no finite logarithm, so such a chord is passed over and the distance is
      // taken across it. For chords A, B, C with B silent the value is profile x (ln A + ln C)
      // minus the distance from A to C.
      if (level == 0) continue;
      v += seq.weightProfile() * std::log(level);
      if (previous >= 0) v -= seq.distanceFromTo(previous, locus);
      previous = locus;
    }
    return v;
  };
  Chord& chord = *seq.chordAt(index);
  // A chord without support has no locus to choose, and its slots stay as they were.
  if (chord.supportStart() == chord.locusCount()) return;
  // Every combination starts from each chord's first supported locus, and that first one must be
  // valued before the odometer moves, or it would never be a candidate.
  seq.setWorkPathToSupportStartAround(index);
  int best = chord.workLocus();
  double bestValue = value();
  // increaseIndexAround() gives the index of the chord it moved and a negative number when the
  // combinations are used up. Only a strictly higher value replaces the best, so the first of
  // equals stays.
  while (seq.increaseIndexAround(index) >= 0)
    if (const double v = value(); v > bestValue) {
      bestValue = v;
      best = chord.workLocus();
    }
  chord.setRiemannLocusOfTo(0, best);
}

}  // namespace

TEST(BestPath, LocalSearchWithDepthZeroTakesEachChordsHighestLevel) {
  auto seq = analysed(cadence, 0, 0);
  // The empty selector chooses the local search. With both depths 0 the window is one chord, no
  // distance enters, and the highest level wins by itself.
  seq->setCalcBestPathSelector("");
  seq->calcBestPath();
  ASSERT_TRUE(seq->isBestPathCalculated);
  EXPECT_EQ(visiblePanels(), 0);
  for (int i = 0; i < seq->count(); ++i)
    EXPECT_EQ(seq->chordAt(i)->locusOfPath(0), bestLevelLocus(*seq->chordAt(i))) << i;
  EXPECT_EQ(seq->startWeight(), seq->bestPathWeightAt(0));
  EXPECT_EQ(seq->endWeight(), seq->bestPathWeightAt(4));
  EXPECT_EQ(seq->firstWeight(), seq->chordAt(0)->levelAtPath(0));
}

TEST(BestPath, LocalSearchFindsTheBestPairOfItsWindow) {
  // With causal depth 1 the chord's locus ends a best pair (previous chord,
  // chord): levels against their distance.
  auto seq = analysed(cadence, 1, 0);
  // A profile of 10 lets the levels decide and 0.1 lets the distances decide, so a mistake in
  // either term shows up.
  for (double wp : {10.0, 1.0, 0.1}) {
    seq->setWeightProfile(wp);
    // Starts at 1 because chord 0 has no predecessor to form a pair with.
    for (int a = 1; a < seq->count(); ++a) {
      seq->calcBestPathAt(a);
      const Chord& p = *seq->chordAt(a - 1);
      const Chord& c = *seq->chordAt(a);
      // The best value of a pair ending on each locus of the chord.
      auto bestEndingOn = [&](int lc) {
        double best = -INFINITY;
        // Walking only the supported loci keeps the logarithms finite; the walk ends when the next
        // index reaches 72.
        for (int lp = p.supportStart(); lp < 72; lp = p.nextSupportIndexTo(lp))
          best =
              std::max(best, wp * std::log(p.levelAtLocus(lp)) + wp * std::log(c.levelAtLocus(lc)) -
                                 seq->distanceFromTo(lp, lc));
        return best;
      };
      double best = -INFINITY;
      for (int lc = c.supportStart(); lc < 72; lc = c.nextSupportIndexTo(lc))
        best = std::max(best, bestEndingOn(lc));
      // Must hold before the next line, which would otherwise read the level at locus 72. What is
      // compared there is the value and not the locus, so another locus of equal value would pass
      // too.
      ASSERT_LT(c.locusOfPath(0), 72);
      EXPECT_NEAR(bestEndingOn(c.locusOfPath(0)), best, 1e-9) << "chord " << a << " profile " << wp;
    }
  }
  // The odometer: the last chord of the window moves fastest.
  seq->setWorkPathToSupportStartAround(2);
  const int start1 = seq->workLocusAt(1), start2 = seq->workLocusAt(2);
  // The call reports chord 2 as the one moved, and the locus it has just left is kept in that
  // chord's slot 1.
  EXPECT_EQ(seq->increaseIndexAround(2), 2);
  EXPECT_EQ(seq->workLocusAt(2), seq->chordAt(2)->nextSupportIndexTo(start2));
  EXPECT_EQ(seq->chordAt(2)->locusOfPath(1), start2);
  while (seq->workLocusAt(1) == start1) ASSERT_GE(seq->increaseIndexAround(2), 0);
  // When chord 1 moves on, chord 2 starts again from its first supported locus, like the lower
  // digit after a carry.
  EXPECT_EQ(seq->workLocusAt(2), start2);
  // An index outside the sequence gives 72, no locus.
  EXPECT_EQ(seq->workLocusAt(9), 72);
  EXPECT_EQ(seq->pathWeightDifferenceAround(2, -1), 0);
  // The first chord's window is the chord alone, each later one is a pair. Supports of 2, 3 and 4
  // would give 2 + 2 x 3 + 3 x 4 = 20 combinations.
  EXPECT_EQ(
      seq->approxCalculations(), seq->chordAt(0)->supportCard() + [&] {
        double total = 0;
        for (int i = 1; i < 5; ++i)
          total += seq->chordAt(i - 1)->supportCard() * seq->chordAt(i)->supportCard();
        return total;
      }());
}

TEST(BestPath, OfEqualCombinationsTheFirstStays) {
  // {42, 55} rates two loci alike (7 and 26 at 5.495737569).
  const std::vector<ChordNotes> ties = {{0, {42, 55}}, {1, {42, 55}}, {2, {60, 64, 67}},
                                        {3, {42, 55}}, {4, {43, 56}}, {5, {42, 55}}};
  auto alone = analysed({{0, {42, 55}}}, 0, 0);
  const Chord& c = *alone->chordAt(0);
  // The tie has to be exact to the last bit, or the chord would not test which of two equals is
  // kept. Locus 7 comes before 26 in the walk and must win.
  ASSERT_EQ(c.levelAtLocus(7), c.levelAtLocus(26));
  ASSERT_EQ(bestLevelLocus(c), 7);
  alone->calcBestPathAt(0);
  EXPECT_EQ(c.locusOfPath(0), 7);
  // Depth 1: the combinations in the odometer's order (the chord fastest),
  // each valued left to right; the first of the highest value wins.
  auto seq = analysed(ties, 1, 0);
  for (double wp : {1.0, 0.5}) {
    seq->setWeightProfile(wp);
    for (int a = 1; a < seq->count(); ++a) {
      const Chord& p = *seq->chordAt(a - 1);
      const Chord& c = *seq->chordAt(a);
      int expected = c.locusCount();
      double best = -INFINITY;
      for (int lp = p.supportStart(); lp < 72; lp = p.nextSupportIndexTo(lp))
        for (int lc = c.supportStart(); lc < 72; lc = c.nextSupportIndexTo(lc)) {
          // The terms are added in the same order as in the search, because floating-point
          // rounding depends on it. A different grouping could break a tie or create one, and then
          // the expected locus would differ.
          double value = wp * std::log(p.levelAtLocus(lp));
          value += wp * std::log(c.levelAtLocus(lc));
          value -= seq->distanceFromTo(lp, lc);
          if (value > best) {
            best = value;
            expected = lc;
          }
        }
      seq->calcBestPathAt(a);
      EXPECT_EQ(c.locusOfPath(0), expected) << "chord " << a << " profile " << wp;
    }
  }
}

// On real music and on windows with unsupported chords, the search leaves
// every chord's slots as the odometer does: the chosen loci and the work
// loci an archive keeps.
TEST(BestPath, LocalSearchLeavesThePathsOfTheOdometer) {
  const std::string songs = "/usr/share/games/openttd/baseset/openmsx/";
  // The depths cover windows that look back, ahead and both ways. Each case carries its own
  // sequence, because the search changes the chords.
  struct Case {
    std::string name;
    ns::Ref<ChordSequence> seq;
    int causal, final;
  } cases[] = {
      {"example", sequenceOfMidiFile(TQ_SOURCE_DIR "/examples/minuet-in-g.mid"), 1, 0},
      {"example", sequenceOfMidiFile(TQ_SOURCE_DIR "/examples/minuet-in-g.mid"), 1, 1},
      {"train_filled_with_cash", sequenceOfMidiFile(songs + "train_filled_with_cash.mid"), 1, 0},
      {"harp_harmony", sequenceOfMidiFile(songs + "harp_harmony.mid"), 1, 0},
      {"harp_harmony", sequenceOfMidiFile(songs + "harp_harmony.mid"), 0, 1},
      {"city_blues_redfarn", sequenceOfMidiFile(songs + "city_blues_redfarn.mid"), 1, 0},
      {"unsupported chords", sequenceOf(cadence), 2, 1},
  };
  for (Case& c : cases) {
    ASSERT_TRUE(c.seq) << c.name << ": missing (the openttd-openmsx package of scripts/setup.sh)";
    ChordSequence& seq = *c.seq;
    seq.setCausalDepth(c.causal);
    seq.setFinalDepth(c.final);
    seq.generateRiemannLogic();
    // Masks of ~0 set all levels of a chord to 0, and this has to follow generateRiemannLogic(),
    // which fills them. With depths 2 and 1 the window of chord 2 is chords 0 to 3, two of them
    // silent.
    if (c.name == "unsupported chords")
      for (int i : {0, 2}) seq.chordAt(i)->restrictLevelMatrixTo(~0, ~0);
    // Guards against a file that yields next to no chords, where the loop below would pass without
    // testing anything.
    ASSERT_GT(seq.count(), 3) << c.name;
    // Retained loci as a damaged archive may hold them.
    for (int i = 0; i < seq.count(); ++i) seq.chordAt(i)->setLocusOfPathToIndex(1, i * 7 % 72);
    for (int i = 0; i < seq.count(); ++i) {
      // Both searches must start from the same slots, so the state is saved, the reference runs,
      // its outcome is kept and the state is put back before the real search. The real search's
      // slots then stand, and the next chord's window starts from them.
      const std::vector<int> before = pathSlots(seq);
      searchByTheOdometer(seq, i);
      const std::vector<int> expected = pathSlots(seq);
      setPathSlots(seq, before);
      seq.calcBestPathAt(i);
      ASSERT_EQ(pathSlots(seq), expected)
          << c.name << " depths " << c.causal << "/" << c.final << ", chord " << i;
    }
  }
}

TEST(BestPath, EdgeCasesOfBothSearches) {
  struct Case {
    const char* name;
    std::vector<ChordNotes> chords;
    std::string selector;
    std::vector<int> silenced;  // chords whose levels are all 0
  } cases[] = {
      {"no chords, local", {}, "", {}},
      {"no chords, Viterbi", {}, ChordSequence::defaultBestPathSelector, {}},
      {"one chord, local", {{0, {60, 64, 67}}}, "", {}},
      {"one chord, Viterbi", {{0, {60, 64, 67}}}, "viterbiCalcBestPathUseRiemannMatrix", {}},
      {"unsupported inner chord, local", cadence, "", {2}},
      {"unsupported chords, Viterbi", cadence, ChordSequence::defaultBestPathSelector, {0, 2}},
      {"unsupported ends, local", cadence, "", {0, 4}},
  };
  for (const Case& c : cases) {
    auto seq = analysed(c.chords);
    // Silencing comes after analysed(), which has already filled the levels.
    for (int i : c.silenced) seq->chordAt(i)->restrictLevelMatrixTo(~0, ~0);
    seq->setCalcBestPathSelector(c.selector);
    seq->calcBestPath();
    ASSERT_TRUE(seq->isBestPathCalculated) << c.name;
    const int n = seq->count();
    // With silent chords at the ends these can't be 0 and n - 1: a silent chord's weight
    // normalises to 0, while the first and last index must both give 1.
    const int first = seq->firstIndex(), last = seq->lastIndex();
    // An empty sequence counts as calculated and has neutral values. The rest of the loop reads
    // chords, so the case ends here.
    if (n == 0) {
      EXPECT_EQ(seq->startWeight(), 0) << c.name;
      EXPECT_EQ(seq->endWeight(), 0) << c.name;
      EXPECT_EQ(seq->normalizeFactorAt(0), 1) << c.name;
      EXPECT_EQ(first, 0);
      EXPECT_EQ(last, -1);
      continue;
    }
    for (int i : c.silenced) {
      const Chord& chord = *seq->chordAt(i);
      // Only the local search leaves a silent chord at 72. A Viterbi path has a state for each
      // chord, silent or not, so its locus is not checked.
      if (c.selector.empty()) {
        EXPECT_EQ(chord.locusOfPath(0), 72) << c.name;
      }
      EXPECT_EQ(chord.bestWeight(), 0) << c.name;
      EXPECT_EQ(seq->relativeWeightAt(i, 0), 0) << c.name;
      EXPECT_EQ(seq->normalizedbestPathWeightAt(i), 0) << c.name;
    }
    // The weights are divided by the line from the start to the end weight.
    EXPECT_NEAR(seq->normalizedbestPathWeightAt(first), 1.0, 1e-12) << c.name;
    EXPECT_NEAR(seq->normalizedbestPathWeightAt(last), 1.0, 1e-12) << c.name;
    // With a single levelled chord the line has no length to divide by, and the factor is simply
    // the inverse of the start weight.
    if (first == last) {
      EXPECT_EQ(seq->normalizeFactorAt(first), 1 / seq->startWeight()) << c.name;
    }
    // A logarithm of a zero level that slipped into the mean would show up as an infinity or NaN
    // here.
    for (int i = 0; i < n; ++i) EXPECT_TRUE(std::isfinite(seq->bestPathWeightAt(i))) << c.name;
  }
  // A slope raises the line to exp(slope) at the last chord.
  auto seq = analysed(cadence);
  seq->setCalcBestPathSelector("");
  // The line is flat at the first chord and reaches exp(0.5), about 1.649, at chord 4.
  seq->setGlobalSlope(0.5);
  seq->calcBestPath();
  EXPECT_NEAR(seq->normalizedbestPathWeightAt(0), 1.0, 1e-12);
  EXPECT_NEAR(seq->normalizedbestPathWeightAt(4), std::exp(0.5), 1e-12);
}

TEST(BestPath, ChordWeightsAreARunningMeanAlongThePath) {
  auto seq = analysed(cadence);
  seq->viterbiCalcBestPathUseLevelMatrix();
  // A Viterbi path may put the first chord where it has no level.
  Chord& c0 = *seq->chordAt(0);
  int unlevelled = 0;
  while (c0.levelAtLocus(unlevelled) != 0) ++unlevelled;
  // Slot 0 is moved by hand to a locus of level 0, and bestPathWeight() then works out the weights
  // anew along the edited path.
  c0.setLocusOfPathToIndex(0, unlevelled);
  seq->bestPathWeight();
  const double n = 5, wp = seq->weightProfile();
  EXPECT_EQ(seq->bestPathWeightAt(0), 0);
  // S = n ln(weight): the first levelled chord opens the mean and counts twice.
  double s = wp * std::log(seq->chordAt(1)->levelAtPath(0));
  EXPECT_NEAR(seq->bestPathWeightAt(1), std::exp(s / n), 1e-12);
  // k starts at 2 because the opening chord counts twice. With x the value of a chord, the mean at
  // chord 2 is (x2 + 2 x1) / 3, and at chord 4 it has become (2 x1 + x2 + x3 + x4) / 5.
  int k = 2;
  for (int i = 2; i < 5; ++i) {
    const Chord& c = *seq->chordAt(i);
    ++k;
    s = (wp * std::log(c.levelAtPath(0)) -
         seq->distanceFromTo(seq->chordAt(i - 1)->locusOfPath(0), c.locusOfPath(0)) + (k - 1) * s) /
        k;
    EXPECT_NEAR(seq->bestPathWeightAt(i), std::exp(s / n), 1e-9 * std::exp(s / n)) << i;
  }
}

TEST(BestPath, HarmonicWeightsOfASmallScoreArePinned) {
  // Computed from the definitions alone by harmonic_weights.py (beside this
  // file): method 1, the local search, the default settings, slope 0.25.
  const struct {
    double onset, pitch, weight;
  } notes[] = {
      {0, 60, 1.2},
      {0, 64, 1.09090909090909},
      {0, 67, 1.2},
      {1, 60, 1.20938085304236},
      {1, 65, 1.20938085304236},
      {1, 69, 1.09943713912942},
      {2.5, 59, 1.32380219642027},
      {2.5, 62, 1.241064559144},
      {2.5, 65, 1.41835949616457},
      {2.5, 67, 1.41835949616457},
      {3, 48, 1.35618741323964},
      {3, 60, 1.35618741323964},
      {3, 64, 1.47947717807961},
      {3, 67, 1.62742489588757},
      {4.5, 57, 1.90647917844718},
      {4.5, 60, 1.73316288949744},
      {4.5, 64, 1.90647917844718},
      {6, 62, 1.28402541668774},
  };
  auto seq = analysed({{0, {60, 64, 67}},
                       {1, {60, 65, 69}},
                       {2.5, {59, 62, 65, 67}},
                       {3, {48, 60, 64, 67}},
                       {4.5, {57, 60, 64}},
                       {6, {62}}});
  seq->setCalcBestPathSelector("");
  seq->setGlobalSlope(0.25);
  seq->calcBestPath();
  auto weight = ns::make<Weight>();
  // Onset (1) and pitch (2) are the two coordinates of the written events.
  weight->setSpaceTo(1 | 2);
  seq->addTonvelWeightsToWeight(weight.get());
  // Stops the test on a mismatch, since the loop uses the same index for the events and for the
  // table.
  ASSERT_EQ(weight->count(), std::size(notes));
  for (std::uint32_t e = 0; e < weight->count(); ++e) {
    const MatrixEvent* event = weight->eventAt(e);
    EXPECT_EQ(event->doubleValueAtIndex(0), notes[e].onset) << e;
    EXPECT_EQ(event->doubleValueAtIndex(1), notes[e].pitch) << e;
    EXPECT_NEAR(weight->weightAt(e), notes[e].weight, 1e-9) << e;
  }
}

TEST(BestPath, HarmonicWeightsGoToEveryStoredEvent) {
  for (bool store : {true, false}) {
    // The switch is static and shared by all chords. It has to be set before the chords are built,
    // and it is put back straight afterwards so that later tests find it on.
    Chord::setChordDoesStoreEvents(store);
    auto seq = analysed(cadence);
    Chord::setChordDoesStoreEvents(true);
    seq->calcBestPath();
    auto weight = ns::make<Weight>();
    weight->setSpaceTo(1 | 2);
    seq->addTonvelWeightsToWeight(weight.get());
    ASSERT_EQ(weight->count(), 15u);
    EXPECT_TRUE(seq->isWeightCalculated());
    for (std::uint32_t e = 0; e < 15; ++e) {
      const MatrixEvent* event = weight->eventAt(e);
      const double onset = event->doubleValueAtIndex(0), h = event->doubleValueAtIndex(1);
      // Works only because each onset of the cadence is also the chord's index.
      const int i = static_cast<int>(onset);
      const auto pitches = seq->chordAt(i)->pitchList();
      // The pitch's place in the chord's own list is the second index of relativeWeightAt(), so
      // the position is looked up and not taken from the order of events.
      const int j =
          static_cast<int>(std::find(pitches.begin(), pitches.end(), h) - pitches.begin());
      EXPECT_EQ(weight->weightAt(e), seq->relativeWeightAt(i, j)) << onset << " " << h;
    }
  }
}

TEST(BestPath, ViterbiPathIsTheMostProbableOne) {
  // Three chords keep the full enumeration small: 72 x 72 x 72 = 373,248 paths.
  auto seq = analysed({cadence.begin(), cadence.begin() + 3});
  seq->calcBestPath();
  ASSERT_TRUE(seq->isBestPathCalculated);
  ASSERT_TRUE(seq->startoverPositions());
  auto v = seq->makeViterbiUseLevelMatrix(true);
  auto probability = [&](int l0, int l1, int l2) {
    const int l[3] = {l0, l1, l2};
    // The model has no initial values of its own, so each locus starts with 1 / 72.
    double p = 1.0 / 72;
    for (int t = 0; t < 3; ++t) {
      // b has a row per locus and a column per symbol, L wide; a goes from the row's locus to the
      // column's, 72 wide. Swapping the two indices of a would reverse the transitions.
      p *= v->b[static_cast<std::size_t>(l[t]) * v->L + v->ob[t]];
      if (t) p *= v->a[static_cast<std::size_t>(l[t - 1]) * 72 + l[t]];
    }
    return p;
  };
  double best = 0;
  for (int i = 0; i < 72; ++i)
    for (int j = 0; j < 72; ++j)
      for (int k = 0; k < 72; ++k) best = std::max(best, probability(i, j, k));
  ASSERT_GT(best, 0);
  const double found = probability(seq->chordAt(0)->locusOfPath(0), seq->chordAt(1)->locusOfPath(0),
                                   seq->chordAt(2)->locusOfPath(0));
  // Probabilities are compared and not loci, so another path of equal probability passes. The
  // tolerance scales with the best value because products of this kind are tiny.
  EXPECT_NEAR(found, best, best * 1e-12);
}

TEST(BestPath, ViterbiModelOfTheSequence) {
  auto seq = analysed({{0, {60, 64, 67}}, {1, {62, 67, 71}}, {2, {60, 64, 67}}, {3, {60, 65, 69}}});
  auto context = seq->makeViterbiContextUseLevelMatrix(true);
  const TQViterbi& v = *context->viterbi;
  EXPECT_EQ(v.N, 72);
  EXPECT_EQ(v.T, 4);
  EXPECT_EQ(v.L, 3);
  EXPECT_TRUE(v.pi.empty());
  EXPECT_EQ(v.customFactors.size(), 4u);
  seq->addProbabilitiesToViterbiContext(context.get());
  // Equal sets share a symbol and its column; a new set takes the next number.
  EXPECT_EQ(std::vector<int>(v.ob.data(), v.ob.data() + 4), std::vector<int>({0, 1, 0, 2}));
  // The last chord has symbol 2, so its levels fill column 2 of a table three columns wide.
  for (int s = 0; s < 72; ++s) EXPECT_EQ(v.b[s * 3 + 2], seq->chordAt(3)->levelAtLocus(s));
  for (int i = 0; i < 72; i += 13) {
    double sum = 0;
    for (int j = 0; j < 72; ++j) sum += v.a[i * 72 + j];
    EXPECT_NEAR(sum, 1, 1e-12);
  }

  // A level edited in one chord of a shared set gives that chord its own column.
  seq->setViterbiContext(context.get());
  // The first supported locus splits into function top / 12 and tonality top % 12, which is how
  // the edit below reaches the same cell.
  const int top = seq->chordAt(2)->supportStart();
  seq->chordAt(2)->setLevelAtFunctionAndTonality(0.125, top / 12, top % 12);
  seq->addProbabilitiesToViterbiContext(context.get());
  EXPECT_EQ(v.L, 4);
  // The edited chord takes the new number 3, while the chord after it keeps 2. The table is now
  // four columns wide, so the reads below step by 4.
  EXPECT_EQ(std::vector<int>(v.ob.data(), v.ob.data() + 4), std::vector<int>({0, 1, 3, 2}));
  EXPECT_EQ(v.b[static_cast<std::size_t>(top) * 4 + 3], 0.125);
  EXPECT_EQ(v.b[static_cast<std::size_t>(top) * 4 + 0], seq->chordAt(0)->levelAtLocus(top));
  seq->calcBestPath();
  EXPECT_TRUE(seq->isBestPathCalculated);
  // A count of all four chords in this context shows that calcBestPath() ran on the context set
  // above and not on one of its own.
  EXPECT_EQ(context->viterbi->nextT, 4);

  // Raw transitions, a transition factor, initial values and the two blocks.
  auto space = ns::Dictionary::mutableDictionary();
  space->setObjectForKey(ns::Number::withBool(true), "NoTransitionProbabilityScaling");
  space->setObjectForKey(ns::Number::withDouble(0.5), "TransitionFactor");
  auto init = ns::Array::mutableArray();
  // Only two initial values are given; the remaining loci get 0.
  for (double p : {0.25, 0.75}) init->addObject(ns::Number::withDouble(p));
  space->setObjectForKey(init, "ViterbiInitValues");
  seq->setTonvelSpace(space);
  for (int f = 0; f < 6; ++f)
    for (int pc = 0; pc < 12; ++pc) seq->setScaleValueAt(funScale[f][pc], f, pc);
  seq->setDistanceFactor(2);
  // Runs after the new space, the scale values and the distance factor are in place, so that the
  // logic is built from them.
  seq->generateRiemannLogic();
  // Captured by reference and counted only when the block's argument is a TQViterbi, so the 1
  // expected below stands for one call with the right object.
  int initialised = 0;
  seq->scriptBlocks()->setObjectForKey(
      ns::make<RecordingBlock>(1,
                               [&](ns::Args a) {
                                 initialised += ns::as<TQViterbi>(a[0].get()) != nullptr;
                                 return ns::Ref<ns::Object>();
                               }),
      "ViterbiInitializationBlock:");
  auto raw = seq->makeViterbiUseLevelMatrix(true);
  EXPECT_EQ(initialised, 1);
  EXPECT_EQ(raw->pi[0], 0.25);
  EXPECT_EQ(raw->pi[1], 0.75);
  EXPECT_EQ(raw->pi[2], 0);
  // Without scaling the rows need not sum to 1. A distance of 1 gives exp(-1 x 2) x 0.5, about
  // 0.068.
  for (int i = 0; i < 72; i += 11)
    for (int j = 0; j < 72; j += 7)
      EXPECT_DOUBLE_EQ(raw->a[i * 72 + j], std::exp(-seq->distanceFromTo(i, j) * 2) * 0.5);
  // The block receives the plain distance, and its result goes into the matrix as it is: neither
  // the exponential, the distance factor nor the transition factor is applied.
  seq->scriptBlocks()->setObjectForKey(
      ns::make<RecordingBlock>(1,
                               [](ns::Args a) {
                                 return ScriptBlock::number(
                                     ns::as<ns::Number>(a[0].get())->doubleValue() + 1);
                               }),
      "LocusDistance2TransitionMatrix:");
  // Refills the existing model, which is enough for the newly added block to take effect.
  seq->addValuesToViterbi(raw.get());
  EXPECT_EQ(raw->a[5 * 72 + 9], seq->distanceFromTo(5, 9) + 1);
}

TEST(BestPath, CancelledLocalSearchLeavesThePathUncalculated) {
  auto seq = analysed(cadence);
  seq->setCalcBestPathSelector("");
  // The request is made before the search starts, so the run stops at its first check.
  ns::requestCalculationStop();
  seq->calcBestPath();
  EXPECT_FALSE(seq->isBestPathCalculated);
  EXPECT_EQ(seq->startWeight(), 1.0);
  // The stopped run has left the first chord on its first supported locus, the starting point of
  // the search.
  EXPECT_EQ(seq->chordAt(0)->locusOfPath(0), seq->chordAt(0)->supportStart());
  EXPECT_EQ(visiblePanels(), 0);
  // The stopped run has used up the request. If it stayed pending, the next calcBestPath() would
  // stop as well.
  EXPECT_FALSE(ns::calculationShouldStop());
  seq->calcBestPath();
  EXPECT_TRUE(seq->isBestPathCalculated);
}
