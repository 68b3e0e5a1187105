// The Riemann logic of a chord sequence: harmonic profile and Riemann
// matrices, level matrices, and the locus distance matrix. Every table taken
// from the harmonic space is checked whole before a stage changes anything.
#include <algorithm>
#include <cmath>

#include "Frameworks/OmbrinoAnalysis/Chord.h"
#include "Frameworks/OmbrinoAnalysis/ChordSequence.h"
#include "Platform/AppKit/Beep.h"
#include "Platform/Foundation/Array.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Number.h"

namespace {

// Prepares the tables the path searches work on, in three stages: harmonic profile and Riemann
// matrices, level matrices, and distances between loci. generateRiemannLogic runs them in this
// order and skips a stage whose flag is set, so a changed input takes effect only after the flags
// of its stage and of those depending on it are cleared. Levels are cut from the Riemann values,
// while distances need neither. Scripts and the harmonic space can replace the built-in formulas
// for the profile and the distances.
constexpr const char* profileBlockKey = "HarmonicProfileValueForFunction:tonic:pc:";

// Does not return, so callers may rely on the checked condition afterwards.
[[noreturn]] void fail(const char* description) {
  ns::Exception::raise(ns::InternalInconsistencyException, description);
}

// Visits the chords in list order and passes over objects of another type.
template <class F>
void forEachChord(const OrderedList& chords, F f) {
  for (std::uint64_t i = 0; i < chords.count(); ++i)
    if (auto* c = ns::as<Chord>(chords.objectAtIndex(i))) f(*c);
}

}  // namespace

void ChordSequence::generateRiemannLogic() {
  if (!isRiemannCalculated) calcRiemannStage();
  if (!isLevelCalculated) calcLevelStage();
  if (!isDistanceCalculated) calcDistanceStage();
}

bool ChordSequence::isRiemannLogicOK() const {
  return isRiemannCalculated && isLevelCalculated && isDistanceCalculated;
}

// Answers the tonic pitch class of each tonality. Without a mapping tonality t has tonic t, even
// when the counts differ; that case is only logged and signalled by a beep.
std::vector<int> ChordSequence::tonicPitchClasses() const {
  std::vector<int> tonics(static_cast<std::size_t>(myTonalityCount));
  const auto* mapping =
      myTonvelSpace ? ns::as<ns::Array>(myTonvelSpace->objectForKey("TonalityToPitchClassMapping"))
                    : nullptr;
  if (!mapping) {
    for (int t = 0; t < myTonalityCount; ++t) tonics[static_cast<std::size_t>(t)] = t;
    if (myPcCount != myTonalityCount) {
      ns::log::error(
          "Warning: pcCount!=tonalityCount and there is no TonalityToPitchClassMapping installed");
      ns::beep();
    }
    return tonics;
  }
  if (static_cast<std::int64_t>(mapping->count()) != myTonalityCount)
    fail("!tonalityToPitchClassMapping || (tonalityCount==[tonalityToPitchClassMapping count])");
  for (int t = 0; t < myTonalityCount; ++t) {
    ns::Object* entry = mapping->objectAtIndex(static_cast<std::size_t>(t));
    double value;
    if (const auto* n = ns::as<ns::Number>(entry))
      value = n->intValue();
    else if (auto d = ScriptBlock::doubleValueOf(entry))
      value = std::trunc(*d);
    else
      fail("Some entries of TonalityToPitchClassMapping are no numbers");
    // Written as a negation so that NaN, for which both comparisons are false, is refused too. It
    // must come before the cast to int, which is undefined for values out of range.
    if (!(value >= 0 && value < myPcCount))
      fail("(tonalityToPitchClassValue>=0) && (tonalityToPitchClassValue<pcCount)");
    tonics[static_cast<std::size_t>(t)] = static_cast<int>(value);
  }
  return tonics;
}

void ChordSequence::calcRiemannStage() {
  const std::vector<int> tonics = tonicPitchClasses();
  const int width = harmonicProfileWidth();
  ScriptBlock* block = scriptBlockForKey(profileBlockKey);
  std::vector<double> profile(static_cast<std::size_t>(myLocusCount) * width);
  auto at = profile.begin();
  for (int f = 0; f < myFunctionCount; ++f)
    for (int t = 0; t < myTonalityCount; ++t)
      for (int k = 0; k < width; ++k, ++at) {
        // Without a block the function's scale is transposed to the tonic. With 12 pitch classes
        // and tonic 7, k = 7 gives 12 - 7 + 7 = 12, so entry 0, and k = 9 gives entry 2. A block's
        // answer that is no number counts as 0.
        if (block) {
          auto r = block->value(
              {ScriptBlock::number(f), ScriptBlock::number(t), ScriptBlock::number(k)});
          *at = ScriptBlock::doubleValueOf(r.get()).value_or(0.0);
        } else {
          *at =
              scaleValueAt(f, mod(myPcCount - tonics[static_cast<std::size_t>(t)] + k, myPcCount));
        }
      }
  harmonicProfile = std::move(profile);
  calcNollMatrix();
  forEachChord(*myChords, [](Chord& c) { c.calcRiemannMatrix(); });
  // Set last, so a raise in a chord leaves the stage due again.
  isRiemannCalculated = true;
}

// Takes two passes, because the global threshold needs the largest value of all chords before any
// chord can be cut.
void ChordSequence::calcLevelStage() {
  double largest = 0;
  forEachChord(*myChords, [&](Chord& c) { largest = std::max(largest, c.maxRiemannValue()); });
  const double global = largest * myGlobalLevel / 100;
  forEachChord(*myChords, [&](Chord& c) {
    // The higher threshold wins. With a largest value of 40, a global level of 50 and a local
    // level of 80, a chord peaking at 10 is cut at max(20, 8) = 20, one peaking at 40 at max(20,
    // 32) = 32.
    c.calcLevelMatrixWithLevel(std::max(global, c.maxRiemannValue() * myLocalLevel / 100));
    for (int l = 0; l < myLocusCount; ++l)
      if (!useFunctionAtLocus(l)) c.restrictLevelMatrixAtLocus(l);
  });
  isLevelCalculated = true;
}

void ChordSequence::calcDistanceStage() {
  const auto* given =
      myTonvelSpace ? ns::as<ns::Array>(myTonvelSpace->objectForKey("DistanceMatrix")) : nullptr;
  std::vector<double> distances(locusPairs());
  if (given) {
    const auto n = static_cast<std::size_t>(myLocusCount);
    // A given matrix must be square over the loci; entries that are no numbers become 0.
    if (given->count() != n) fail("[distanceMatrix count]==VAL_MAX_LOCUS");
    for (std::size_t i = 0; i < n; ++i) {
      const auto* row = ns::as<ns::Array>(given->objectAtIndex(i));
      if (!row || row->count() != n) fail("[distanceVector count]==VAL_MAX_LOCUS");
      for (std::size_t j = 0; j < n; ++j)
        distances[i * n + j] = ScriptBlock::doubleValueOf(row->objectAtIndex(j)).value_or(0.0);
    }
  } else {
    auto at = distances.begin();
    for (int i = 0; i < myLocusCount; ++i)
      for (int j = 0; j < myLocusCount; ++j) *at++ = calcDistanceFromTo(i, j);
  }
  myDistanceMatrix = std::move(distances);
  isDistanceCalculated = true;
}

double ChordSequence::calcDistanceFromTo(int function1, int mode1, int tonality1, int function2,
                                         int mode2, int tonality2) const {
  const int t = myTonalityCount;
  const int diff = mod(static_cast<std::int64_t>(tonality2) - tonality1, t);
  // Stands when no step below reaches the difference. With 12 tonalities each is reached; with 10,
  // a difference of 3 is not.
  double term = myTonalityDist[1][0];
  for (int i = 0; i < 7; ++i) {
    // The difference is sought as i steps of 5 or of 7, the 5s first. With 12 tonalities, 10 is 5
    // * 2 and takes [0][2], 2 is 7 * 2 and takes [1][2], and 6, reached both ways at i = 6, takes
    // [0][6].
    if (diff == mod(5 * i, t)) {
      term = myTonalityDist[0][i];
      break;
    }
    if (diff == mod(7 * i, t)) {
      term = myTonalityDist[1][i];
      break;
    }
  }
  return (functionDistanceFromTo(function1, function2) + modeDistanceFromTo(mode1, mode2) + term) *
         myTransitionProfile;
}

// Splits each locus into modeless function, mode and tonality. With 12 tonalities and 3 modeless
// functions, locus 52 is row 4, tonality 4, and row 4 is function 1 in mode 1.
double ChordSequence::calcDistanceFromTo(int from, int to) const {
  auto parts = [this](int locus) {
    const int l = mod(locus, myLocusCount);
    const int f = l / myTonalityCount;
    return std::array<int, 3>{f % myModelessFunctionCount, f >= myModelessFunctionCount ? 1 : 0,
                              l % myTonalityCount};
  };
  const auto a = parts(from), b = parts(to);
  return calcDistanceFromTo(a[0], a[1], a[2], b[0], b[1], b[2]);
}

// Runs whichever stages are still due, not just the distances, and wraps both loci into range.
double ChordSequence::distanceFromTo(int from, int to) {
  if (!isDistanceCalculated) generateRiemannLogic();
  return myDistanceMatrix[static_cast<std::size_t>(mod(from, myLocusCount)) * myLocusCount +
                          mod(to, myLocusCount)];
}
