/*
 * Keeps the settings and tables of a harmonic analysis, turns event lists into chords, and marks
 * results stale when an input changes. Table sizes come from the counts of the harmonic space, so
 * counts are taken first, then tables are allocated, then the chords are invalidated and read the
 * new counts from their owner. Notes with durations are cut into plain onset events and passed on
 * to the onset grouping, which builds the chords. Setters clear as much as depends on their value:
 * everything, levels and path, or the tone weights of the chords.
 */
#include "Frameworks/OmbrinoAnalysis/ChordSequence.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <utility>

#include "Frameworks/Ombrette/Weight/MatrixEvent.h"
#include "Frameworks/OmbrinoAnalysis/Chord.h"
#include "Frameworks/OmbrinoAnalysis/TQViterbiContext.h"
#include "Platform/Foundation/Array.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Exception.h"

NS_REGISTER_CLASS_WITH(ChordSequence, TqRefCountObject, 2, [](ns::Class& c) {
  NS_OPERATION(c, "invalidate", &ChordSequence::invalidate);
  NS_OPERATION(c, "generateRiemannLogic", &ChordSequence::generateRiemannLogic);
  NS_OPERATION(c, "installThirdStreams", &ChordSequence::installThirdStreams);
  NS_OPERATION(c, "calcBestPath", &ChordSequence::calcBestPath);
  NS_OPERATION(c, "resetViterbiTransitionValues", &ChordSequence::resetViterbiTransitionValues);
  // The cast picks the overload that takes no arguments, since the method name alone would be
  // ambiguous here.
  NS_OPERATION(
      c, "viterbiCalcBestPathUseLevelMatrix",
      static_cast<void (ChordSequence::*)()>(&ChordSequence::viterbiCalcBestPathUseLevelMatrix));
  NS_OPERATION(c, "viterbiCalcBestPathUseRiemannMatrix",
               &ChordSequence::viterbiCalcBestPathUseRiemannMatrix);
})

namespace {

// Generators of the Noll weight rows and the shift of their tonic.
struct NollRowGenerator {
  // Writes the affine map number k for the given tonic into its first argument.
  AffineMap* (*morpheme)(AffineMap*, int, int);
  int tonicShift;
};
// Indexed by Noll row. Row 4 at tonic 11, for example, calls minorCons with (11 + 2) mod 12 = 1.
const NollRowGenerator nollRowGenerators[TonvelNollRowCount] = {
    {majorCons, 0}, {majorCons, 1}, {majorCons, 11}, {minorCons, 1},
    {minorCons, 2}, {minorCons, 0}, {majorDiss, 1},  {minorDiss, 0}};

constexpr int indexE = 0, indexH = 1, indexD = 3;
constexpr std::uint8_t spaceEH = 3;

// The fallback is the current count, so a space without this entry leaves that count as it is. An
// empty array gives 0, which refusalOf rejects later.
std::int64_t countOf(const ns::Dictionary* space, std::string_view key, int fallback) {
  const auto* a = space ? ns::as<ns::Array>(space->objectForKey(key)) : nullptr;
  return a ? static_cast<std::int64_t>(a->count()) : fallback;
}

// Widens before multiplying, so a product beyond the int range does not overflow. Both factors
// must be non-negative, which is why indices are reduced or range-checked first.
std::size_t sizeOf(int a, int b) {
  return static_cast<std::size_t>(a) * static_cast<std::size_t>(b);
}

// Copies n values from `from` when given, else fills with `fallback`.
template <class T>
void fillFrom(std::vector<T>& to, std::size_t n, const T* from, T fallback) {
  // The source must hold at least n values, as its length can't be checked here.
  if (from)
    to.assign(from, from + n);
  else
    to.assign(n, fallback);
}

// Stores v; whether that changed the field.
template <class T>
bool change(T& field, T v) {
  // NaN never equals itself, so storing one counts as a change each time.
  if (field == v) return false;
  field = v;
  return true;
}

// Carries no duration: generateChordsFromEHDList has already turned durations into separate onsets
// when it calls this.
ns::Ref<MatrixEvent> eventEH(double e, double h) {
  auto event = ns::make<MatrixEvent>();
  event->initWithSpace(spaceEH);
  event->setDoubleValueAtIndex(e, indexE);
  event->setDoubleValueAtIndex(h, indexH);
  return event;
}

}  // namespace

// Both containers exist before the reset runs, because the reset walks the chord list through
// invalidate.
ChordSequence::ChordSequence()
    : myChords(ns::make<OrderedList>()), myScriptBlocks(ns::Dictionary::mutableDictionary()) {
  resetToDefaultValues();
  invalidate();
}

ChordSequence::~ChordSequence() = default;

ns::Ref<ns::Object> ChordSequence::copy() const {
  ns::Exception::raise(ns::InternalInconsistencyException, "ChordSequence can not be copied");
}

// Space ----------------------------------------------------------------------

std::string ChordSequence::refusalOf(const Counts& c) {
  // Later code reduces indices modulo these counts and sizes tables by them, so zero can't be let
  // through. The product below is formed in 64 bits: 3000 functions by 12 tonalities give 36000
  // loci, above 32767, and are refused.
  if (c.functions <= 0 || c.tonalities <= 0 || c.modes <= 0 || c.modelessFunctions <= 0 ||
      c.pitches <= 0)
    return "counts of the harmonic space must be positive";
  // Path slots hold loci as 16-bit numbers.
  if (static_cast<std::int64_t>(c.functions) * c.tonalities >
      std::numeric_limits<std::int16_t>::max())
    return "functionCount*tonalityCount exceeds the 16-bit locus slots";
  // Six functions over three modeless ones pass with two modes and are refused with one.
  if (c.functions > c.modelessFunctions && c.modes < 2)
    return "functions beyond the modeless functions need two modes";
  // Empty text means the counts are accepted.
  return "";
}

// Checks nothing itself, so callers pass counts that refusalOf accepts. It stores numbers only;
// the tables keep their old size until the caller allocates them again.
void ChordSequence::takeCounts(const Counts& c) {
  // Compared before the fields are overwritten, and count by count: 12 by 6 has the same 72 loci
  // as 6 by 12 but a different layout.
  const bool changed = c.functions != myFunctionCount || c.tonalities != myTonalityCount;
  myFunctionCount = c.functions;
  myTonalityCount = c.tonalities;
  myLocusCount = c.functions * c.tonalities;
  myModeCount = c.modes;
  myModelessFunctionCount = c.modelessFunctions;
  myPcCount = c.pitches;
  // An engine of the old size must never see the new counts.
  if (changed) setViterbiContext(nullptr);
}

// All checks come before the first field is written, so a refused space leaves the sequence
// unchanged. An accepted one resets the scale and distance tables, which must then be filled
// again.
void ChordSequence::setTonvelSpace(ns::Dictionary* space) {
  // Caps a huge count instead of letting the narrowing turn it into a small or negative number.
  auto clamped = [](std::int64_t n) {
    return static_cast<int>(std::min<std::int64_t>(n, std::numeric_limits<int>::max()));
  };
  const std::int64_t functions = countOf(space, "Functions", myFunctionCount);
  const std::int64_t tonalities = countOf(space, "Tonalities", myTonalityCount);
  const auto* loci = space ? ns::as<ns::Array>(space->objectForKey("Loci")) : nullptr;
  // The locus list is optional, but if present it must match the grid: 6 functions and 12
  // tonalities need 72 entries.
  if (loci && static_cast<std::int64_t>(loci->count()) != functions * tonalities)
    ns::Exception::raise(ns::InternalInconsistencyException,
                         "ChordSequence -setTonvelSpace: number of Loci entries does not reflect "
                         "tonalityCount*functionCount");
  const Counts c{clamped(functions), clamped(tonalities),
                 clamped(countOf(space, "Modes", myModeCount)),
                 clamped(countOf(space, "ModelessFunctions", myModelessFunctionCount)),
                 clamped(countOf(space, "Pitches", myPcCount))};
  if (const std::string why = refusalOf(c); !why.empty())
    ns::Exception::raise(ns::InternalInconsistencyException,
                         "ChordSequence -setTonvelSpace: " + why);
  myTonvelSpace = space;
  takeCounts(c);
  // Null sources give zero scales and distances and switch every locus on.
  allocFunctionScaleUseFunctionListDistanceMatrix(nullptr, nullptr, nullptr, false);
  allocModelessFunctionDistModeDist(nullptr, nullptr, false);
  // The old profile was laid out for the old counts. While it is empty, harmonicProfileValue
  // answers 0.
  harmonicProfile.clear();
  invalidate();
}

ScriptBlock* ChordSequence::scriptBlockForKey(std::string_view key) const {
  return ns::as<ScriptBlock>(myScriptBlocks->objectForKey(key));
}

// 72 loci give 5184 entries, one for each ordered pair.
std::size_t ChordSequence::locusPairs() const { return sizeOf(myLocusCount, myLocusCount); }

// Sources must match the current counts: functions times pitch classes for the scale, one flag per
// locus, and one distance per locus pair. Without doInit, or for a null source, the defaults are
// used.
void ChordSequence::allocFunctionScaleUseFunctionListDistanceMatrix(const double* scale,
                                                                    const std::uint8_t* useList,
                                                                    const double* distances,
                                                                    bool doInit) {
  fillFrom(myFunctionScale, sizeOf(myFunctionCount, myPcCount), doInit ? scale : nullptr, 0.0);
  fillFrom(myUseFunctionList, static_cast<std::size_t>(myLocusCount), doInit ? useList : nullptr,
           std::uint8_t{1});
  fillFrom(myDistanceMatrix, locusPairs(), doInit ? distances : nullptr, 0.0);
}

// The distance accessors index by count alone, so this must run whenever the modeless function
// count changes. Three modeless functions need 9 values.
void ChordSequence::allocModelessFunctionDist(const double* dist, bool doInit) {
  fillFrom(myModelessFunctionDist, sizeOf(myModelessFunctionCount, myModelessFunctionCount),
           doInit ? dist : nullptr, 0.0);
}

void ChordSequence::allocModeDist(const double* dist, bool doInit) {
  fillFrom(myModeDist, sizeOf(myModeCount, myModeCount), doInit ? dist : nullptr, 0.0);
}

void ChordSequence::allocModelessFunctionDistModeDist(const double* functionDist,
                                                      const double* modeDist, bool doInit) {
  allocModelessFunctionDist(functionDist, doInit);
  allocModeDist(modeDist, doInit);
}

// This matrix has a fixed size, so a change of the counts doesn't affect it.
void ChordSequence::allocNollMatrix(const double* matrix, bool doInit) {
  if (doInit && matrix)
    std::memcpy(myNollMatrix, matrix, sizeof myNollMatrix);
  else
    std::memset(myNollMatrix, 0, sizeof myNollMatrix);
}

// Afterwards scaleValueAt answers 0 and useFunctionAtLocus answers false, because both test the
// table size first.
void ChordSequence::deallocTonvelSpace() {
  myFunctionScale.clear();
  myUseFunctionList.clear();
  myDistanceMatrix.clear();
}

// Both tables must be allocated again before function or mode distances are read or set.
void ChordSequence::deallocModalitySpace() {
  myModelessFunctionDist.clear();
  myModeDist.clear();
}

// Defaults -------------------------------------------------------------------

void ChordSequence::resetToDefaultValues() {
  // The Riemann reset has to precede the tonality reset: it may leave more than two modes, and the
  // tonality reset then sets exactly two together with their table.
  resetGeneralDefaultValues();
  resetRiemannDefaultValues();
  resetTonalityDefaultValues();
  resetWeightDefaultValues();
  resetNollDefaultValues();
  resetMethod();
}

// Fields are assigned directly, not through the setters, so the chords are cleared once at the end
// instead of once per value.
void ChordSequence::resetGeneralDefaultValues() {
  myPitchReference = 60.0;
  mySemitoneUnit = 1.0;
  myLocalLevel = myGlobalLevel = 0;
  myCausalDepth = 1;
  myFinalDepth = 0;
  myGlobalSlope = 0;
  invalidate();
}

void ChordSequence::resetRiemannDefaultValues() {
  // The default tables address twelve pitch classes; a second mode keeps the
  // counts a valid space until the tonality reset restores the modes.
  takeCounts({6, 12, std::max(myModeCount, 2), 3, 12});
  // The counts taken above make this copy 6 by 12 values, the size the default scale is read with.
  allocFunctionScaleUseFunctionListDistanceMatrix(&funScale[0][0], nullptr, nullptr, true);
  allocModelessFunctionDist(&funDist[0][0], true);
  // A mode table of the right size survives. Coming from one mode, the count rises to 2 and the
  // single entry is replaced by 4 zeros.
  if (myModeDist.size() != sizeOf(myModeCount, myModeCount)) allocModeDist(nullptr, false);
  invalidate();
}

void ChordSequence::resetTonalityDefaultValues() {
  // Set before the allocation, which reads 2 by 2 values from the default table.
  myModeCount = 2;
  allocModeDist(&modeDist[0][0], true);
  std::memcpy(myTonalityDist, tonalityDist, sizeof myTonalityDist);
  invalidate();
}

void ChordSequence::resetWeightDefaultValues() {
  myWeightProfile = 10.0;
  myTransitionProfile = 1.0;
  myStartWeight = myEndWeight = 1.0;
  myIntraProfile = 0.5;
  isDistanceCalculated = isBestPathCalculated = false;
}

void ChordSequence::resetNollDefaultValues() {
  std::memcpy(myNollProfile, nollProfile, sizeof myNollProfile);
  // The matrix is derived from the profile and would otherwise still hold the old weights.
  calcNollMatrix();
  isRiemannCalculated = isLevelCalculated = isDistanceCalculated = false;
}

void ChordSequence::resetMethod() {
  myMethod = 1;
  isRiemannCalculated = isLevelCalculated = isDistanceCalculated = false;
}

// Settings -------------------------------------------------------------------

double ChordSequence::scaleValueAt(int function, int pitchClass) const {
  if (myFunctionScale.size() != sizeOf(myFunctionCount, myPcCount)) return 0;
  // Rows are functions. With 12 pitch classes, function 1 and pitch class -1 reach entry 12 + 11 =
  // 23.
  return myFunctionScale[sizeOf(mod(function, myFunctionCount), myPcCount) +
                         mod(pitchClass, myPcCount)];
}

void ChordSequence::setScaleValueAt(double v, int function, int pitchClass) {
  if (myFunctionScale.size() != sizeOf(myFunctionCount, myPcCount)) return;
  double& at = myFunctionScale[sizeOf(mod(function, myFunctionCount), myPcCount) +
                               mod(pitchClass, myPcCount)];
  if (change(at, v)) invalidate();
}

// With morphology a position is a map number, otherwise a pitch class. Switching it changes the
// layout of the whole profile.
int ChordSequence::harmonicProfileWidth() const {
  return useMorphology ? TonvelMapNumberCount : myPcCount;
}

// Indices outside the ranges answer 0 and are not wrapped, unlike those of the scale table.
double ChordSequence::harmonicProfileValue(int function, int tonality, int position) const {
  const int width = harmonicProfileWidth();
  if (function < 0 || function >= myFunctionCount || tonality < 0 || tonality >= myTonalityCount ||
      position < 0 || position >= width)
    return 0;
  // Ordered by function, then tonality, then position. With 12 tonalities and width 12, function
  // 1, tonality 2, position 3 is entry (12 + 2) * 12 + 3 = 171.
  const std::size_t at = (sizeOf(function, myTonalityCount) + tonality) * width + position;
  return at < harmonicProfile.size() ? harmonicProfile[at] : 0;
}

void ChordSequence::setPitchReference(double v) {
  if (change(myPitchReference, v)) invalidate();
}

void ChordSequence::setSemitoneUnit(double v) {
  // The sign is dropped, so -2 is stored as 2, and 0 leaves the old unit in place.
  if (v == 0 || std::fabs(v) == mySemitoneUnit) return;
  mySemitoneUnit = std::fabs(v);
  invalidate();
}

namespace {
// Levels are percentages: NaN and anything beyond 100 in size are ignored.
bool takeLevel(double& level, double v) {
  // The negated comparison also catches NaN, which fails every comparison. A value of -30 is taken
  // as 30; false tells the caller that nothing needs clearing.
  if (!(std::fabs(v) <= 100) || std::fabs(v) == level) return false;
  level = std::fabs(v);
  return true;
}
}  // namespace

void ChordSequence::setLocalLevel(double v) {
  // Thresholds filter the Riemann values without changing them, so a full invalidate isn't needed.
  if (takeLevel(myLocalLevel, v)) clearLevelAndPath();
}

void ChordSequence::setGlobalLevel(double v) {
  if (takeLevel(myGlobalLevel, v)) clearLevelAndPath();
}

bool ChordSequence::useFunctionAtLocus(int locus) const {
  return locus >= 0 && locus < static_cast<int>(myUseFunctionList.size()) &&
         myUseFunctionList[static_cast<std::size_t>(locus)] != 0;
}

void ChordSequence::setUseFunctionAtLocus(bool on, int locus) {
  if (locus < 0 || locus >= static_cast<int>(myUseFunctionList.size())) return;
  auto& flag = myUseFunctionList[static_cast<std::size_t>(locus)];
  // Compared as on or off, because a copied table may hold any non-zero byte for on.
  if ((flag != 0) == on) return;
  flag = on;
  clearLevelAndPath();
}

double ChordSequence::functionDistanceFromTo(int from, int to) const {
  const int m = myModelessFunctionCount;
  // Rows are the start, columns the target. Indices wrap, so with three modeless functions,
  // function 4 reads the entries of function 1.
  return myModelessFunctionDist[sizeOf(mod(from, m), m) + mod(to, m)];
}

void ChordSequence::setFunctionDistanceFromTo(double v, int from, int to) {
  const int m = myModelessFunctionCount;
  double& at = myModelessFunctionDist[sizeOf(mod(from, m), m) + mod(to, m)];
  // Sets one direction only; the distance from `to` back to `from` keeps its value.
  if (change(at, v)) invalidate();
}

double ChordSequence::modeDistanceFromTo(int from, int to) const {
  const int m = myModeCount;
  return myModeDist[sizeOf(mod(from, m), m) + mod(to, m)];
}

void ChordSequence::setModeDistanceFromTo(double v, int from, int to) {
  const int m = myModeCount;
  double& at = myModeDist[sizeOf(mod(from, m), m) + mod(to, m)];
  if (change(at, v)) invalidate();
}

double ChordSequence::tonalityDistanceAt(int row, int column) const {
  return myTonalityDist[mod(row, 2)][mod(column, 7)];
}

void ChordSequence::setTonalityDistanceAt(double v, int row, int column) {
  double& at = myTonalityDist[mod(row, 2)][mod(column, 7)];
  if (change(at, v)) invalidate();
}

namespace {
// Steps 0 to 6 upwards use row 0, larger ones row 1 with the downward size. From 0 to 7 gives row
// 1, column 5; from 7 to 0 gives row 0, column 5. The difference is taken in 64 bits so that
// extreme arguments can't overflow.
std::pair<int, int> tonalityEntry(int from, int to) {
  const int d = mod(static_cast<std::int64_t>(to) - from, 12);
  return d <= 6 ? std::pair{0, d} : std::pair{1, 12 - d};
}
}  // namespace

double ChordSequence::tonalityDistanceFromTo(int from, int to) const {
  const auto [row, column] = tonalityEntry(from, to);
  return myTonalityDist[row][column];
}

// The entry belongs to an interval, not to one pair: setting 0 to 7 also sets 2 to 9.
void ChordSequence::setTonalityDistanceFromTo(double v, int from, int to) {
  const auto [row, column] = tonalityEntry(from, to);
  myTonalityDist[row][column] = v;
  invalidate();
}

void ChordSequence::setCausalDepth(int v) {
  if (change(myCausalDepth, v)) invalidate();
}

void ChordSequence::setFinalDepth(int v) {
  if (change(myFinalDepth, v)) invalidate();
}

void ChordSequence::setWeightProfile(double v) {
  // Drops only the tone weights of the chords; the result flags of the sequence stay as they are.
  if (change(myWeightProfile, v)) invalidateWeights();
}

void ChordSequence::setTransitionProfile(double v) {
  if (change(myTransitionProfile, v)) invalidate();
}

void ChordSequence::setGlobalSlope(double v) {
  if (change(myGlobalSlope, v)) invalidateWeights();
}

void ChordSequence::setIntraProfile(double v) {
  // Accepts sizes strictly between 0 and 1 and drops the sign: -0.3 is stored as 0.3, while 0, 1
  // and NaN are ignored.
  if (v == 0 || !(std::fabs(v) < 1) || std::fabs(v) == myIntraProfile) return;
  myIntraProfile = std::fabs(v);
  invalidateWeights();
}

void ChordSequence::setMethod(int v) {
  if (v <= 0 || v == myMethod) return;
  myMethod = v;
  invalidate();
}

void ChordSequence::setViterbiContext(TQViterbiContext* context) { myViterbiContext = context; }

double ChordSequence::nollProfileAt(int row, int column) const {
  return myNollProfile[mod(row, TonvelNollRowCount)][mod(column, TonvelMorphemeCount)];
}

void ChordSequence::setNollProfileAt(double v, int row, int column) {
  double& at = myNollProfile[mod(row, TonvelNollRowCount)][mod(column, TonvelMorphemeCount)];
  if (!change(at, v)) return;
  // Rebuilt before the invalidation, so whatever is recalculated afterwards reads the new weights.
  calcNollMatrix();
  invalidate();
}

// Spreads the profile weights of one row over the maps listed in nollRow, for one tonic. On a row
// or tonic out of range it returns false and leaves the output untouched.
bool ChordSequence::profTableAt(double out[TonvelNollMapCount], int row, int tonic) const {
  if (row < 0 || row >= TonvelNollRowCount || tonic < 0 || tonic >= 12) return false;
  std::fill(out, out + TonvelNollMapCount, 0.0);
  const NollRowGenerator& g = nollRowGenerators[row];
  for (int k = 0; k < TonvelMorphemeCount; ++k) {
    AffineMap m;
    g.morpheme(&m, mod(tonic + g.tonicShift, 12), k);
    // Weights add up when several k give the same map. A map that matches no listed entry
    // contributes nothing.
    for (int i = 0; i < TonvelNollMapCount; ++i)
      if (nollRow[i].a == m.a && nollRow[i].b == m.b) out[i] += myNollProfile[row][k];
  }
  return true;
}

void ChordSequence::calcNollMatrix() {
  for (int row = 0; row < TonvelNollRowCount; ++row)
    for (int tonic = 0; tonic < 12; ++tonic) profTableAt(myNollMatrix[row][tonic], row, tonic);
}

// Chords ---------------------------------------------------------------------

void ChordSequence::generateChordsFromEHList(OrderedList* events) {
  // Happens even for an empty list, in which case the existing chords stay.
  setViterbiContext(nullptr);
  if (!events || events->count() == 0) return;
  // Reorders the caller's list. The grouping below compares each onset only with the one before
  // it, so it depends on this order.
  events->sort();
  // A new list appends in arrival order; it is sorted once at the end.
  myChords = ns::make<OrderedList>();
  ns::Ref<Chord> current;
  double previousE = 0;
  for (std::uint64_t i = 0; i < events->count(); ++i) {
    auto* e = ns::as<MatrixEvent>(events->objectAtIndex(i));
    if (!e) continue;
    e->setDoubleValue(0.0);
    const double onset = e->doubleValueAtIndex(indexE);
    // Onsets are compared exactly, without tolerance: 0, 0, 1 give two chords, the first with two
    // events. A NaN onset is not larger than anything and joins the current chord.
    if (!current || onset > previousE) {
      current = ns::make<Chord>(this);
      // Added while still empty; the first event then sets its onset.
      myChords->addObject(current.get());
    }
    previousE = onset;
    current->addToneEventPitchesFromMacroNotes(e, true);
  }
  // Clears the old results and lets each new chord take the counts and recompute its pitch
  // classes.
  invalidate();
  // Chords order by onset and pitches, which are complete only now.
  myChords->sort();
}

// Cuts each note at every onset and end of another note inside it, so a held pitch is repeated in
// each chord it sounds through. Notes (E 0, H 60, D 2) and (E 1, H 64, D 0.5) give 60 at 0, 60 and
// 64 at 1, and 60 at 1.5.
void ChordSequence::generateChordsFromEHDList(OrderedList* events) {
  if (!events || events->count() == 0) {
    // Delegated so that an empty list has the same effect in both methods.
    generateChordsFromEHList(events);
    return;
  }
  events->sort();
  struct Note {
    double e, h, d;
  };
  std::vector<Note> notes;
  for (std::uint64_t i = 0; i < events->count(); ++i)
    if (const auto* e = ns::as<MatrixEvent>(events->objectAtIndex(i)))
      notes.push_back({e->doubleValueAtIndex(indexE), e->doubleValueAtIndex(indexH),
                       e->doubleValueAtIndex(indexD)});
  double dMax = 0;
  // The longest duration bounds how far back a note can start and still sound at a given time.
  for (const Note& n : notes) dMax = std::max(dMax, n.d);

  auto list = ns::make<OrderedList>();
  // Equal (E, H) pairs enter once; a NaN coordinate equals nothing.
  std::set<std::pair<double, double>> added;
  auto add = [&](double e, double h) {
    // NaN pairs bypass the set, whose ordering they would break.
    if (!std::isnan(e) && !std::isnan(h) && !added.insert({e, h}).second) return;
    list->addObject(eventEH(e, h).get());
  };
  const std::size_t n = notes.size();
  for (std::size_t i = 0; i < n; ++i) {
    const double s = notes[i].e, end = s + notes[i].d, h = notes[i].h;
    // The note's own onset enters even when its duration is 0.
    add(s, h);
    // Becomes one past the last note that starts no later than this one ends.
    std::size_t last = i;
    while (last < n && !(notes[last].e > end)) ++last;
    std::size_t first = 0;
    // Walks back to a note that must have ended by s even with the longest duration; earlier ones
    // have ended too. With a longest duration of 2 and s = 5, it stops at onset 3 or before. If
    // none is found, the scan starts at 0.
    for (std::size_t k = i; k >= 1; --k)
      if (notes[k].e + dMax <= s) {
        first = k;
        break;
      }
    // Both bounds are strict: a cut at s would repeat the onset above, and at `end` the note no
    // longer sounds.
    for (std::size_t k = i + 1; k < last; ++k)
      if (s < notes[k].e && notes[k].e < end) add(notes[k].e, h);
    // Starts before i, because notes that began earlier may end inside this one.
    for (std::size_t k = first; k < last; ++k)
      if (s < notes[k].e + notes[k].d && notes[k].e + notes[k].d < end)
        add(notes[k].e + notes[k].d, h);
  }
  list->sort();
  generateChordsFromEHList(list.get());
}

void ChordSequence::installThirdStreams() {
  for (std::uint64_t i = 0; i < myChords->count(); ++i)
    if (auto* c = ns::as<Chord>(myChords->objectAtIndex(i))) c->calcThirdStreamList();
  // Results calculated with the previous streams become stale, so this belongs before the
  // calculations.
  invalidate();
}

int ChordSequence::count() const { return static_cast<int>(myChords->count()); }

Chord* ChordSequence::chordAt(int index) const {
  const int n = count();
  // The index wraps: with 5 chords, -1 is the last and 5 the first. The test for an empty list
  // also keeps mod from a zero divisor.
  return n ? ns::as<Chord>(myChords->objectAtIndex(static_cast<std::uint64_t>(mod(index, n))))
           : nullptr;
}

double ChordSequence::onsetAt(int index) const {
  const Chord* c = chordAt(index);
  // An empty sequence answers 0 as well, so 0 alone doesn't prove that a chord starts there.
  return c ? c->onset() : 0;
}

int ChordSequence::locusStartAt(int index) const {
  const Chord* c = chordAt(index);
  // The locus count stands for no locus, as in the path slots.
  return c ? c->supportStart() : myLocusCount;
}

// Recalculates no results; it marks them stale and resets the chords.
void ChordSequence::invalidate() {
  isRiemannCalculated = isLevelCalculated = isDistanceCalculated = isBestPathCalculated = false;
  invalidateChords();
}

// This is where chords learn of new counts. After a change of the counts it has to run before a
// chord's matrices are used, or they still have the old size.
void ChordSequence::invalidateChords() {
  if (!myChords) return;
  for (std::uint64_t i = 0; i < myChords->count(); ++i)
    if (auto* c = ns::as<Chord>(myChords->objectAtIndex(i))) c->invalidate();
}

// Leaves matrices, path and flags alone, for settings that enter just the tone weights.
void ChordSequence::invalidateWeights() {
  for (std::uint64_t i = 0; i < myChords->count(); ++i)
    if (auto* c = ns::as<Chord>(myChords->objectAtIndex(i))) c->invalidateWeight();
}
