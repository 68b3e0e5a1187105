#pragma once
// The state of one harmonic analysis: the harmonic space (functions,
// tonalities, modes, pitch classes and the loci built from them), the theory
// settings, the chords made from note events, the Riemann logic over them,
// and the best path with the harmonic weights derived from it.
//
// A locus l stands for function l / tonalityCount and tonality
// l % tonalityCount; its modeless function is that function mod
// modelessFunctionCount and its mode is 1 from modelessFunctionCount on.
// Every count of a space is at least 1 and functionCount * tonalityCount fits
// the chords' 16-bit locus slots. Index arguments are reduced mod their
// counts. Chords refer back to their sequence, which owns them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Frameworks/OmbrinoAnalysis/HarmonicPrimitives.h"
#include "Frameworks/TQFoundation/OrderedList.h"
#include "Frameworks/TQFoundation/TqRefCountObject.h"
#include "Platform/Foundation/Dictionary.h"
#include "Platform/Foundation/ScriptBlock.h"

class Chord;
class TQViterbi;
class TQViterbiContext;
class Weight;

class ChordSequence : public TqRefCountObject {
  NS_CLASS(ChordSequence)
 public:
  using NollMatrix = double[TonvelNollRowCount][12][TonvelNollMapCount];
  static constexpr const char* defaultBestPathSelector = "viterbiCalcBestPathUseLevelMatrix";

  // The standard space (6 functions, 12 tonalities) with the default tables.
  ChordSequence();
  ~ChordSequence() override;
  // A sequence is never copied.
  ns::Ref<ns::Object> copy() const override;

  // Holds the dictionary and takes the counts of "Functions", "Tonalities",
  // "Modes", "ModelessFunctions" and "Pitches" where present. Refused,
  // changing nothing, when "Loci" differs from functions * tonalities, a count
  // is 0, the loci do not fit 16 bits, or functions beyond the modeless ones
  // have fewer than two modes. The function scale, use flags and all
  // distances are reallocated as 0 (every locus on) and the Viterbi context is
  // dropped.
  void setTonvelSpace(ns::Dictionary* space);
  ns::Dictionary* tonvelSpace() const { return myTonvelSpace.get(); }
  ns::Dictionary* scriptBlocks() const { return myScriptBlocks.get(); }
  // The block under a key of scriptBlocks, or null.
  ScriptBlock* scriptBlockForKey(std::string_view key) const;

  // Arrays for the current counts; with doInit the given values are copied
  // (0 where none is given, use flags 1), else they are 0 and every locus on.
  void allocFunctionScaleUseFunctionListDistanceMatrix(const double* scale,
                                                       const std::uint8_t* useList,
                                                       const double* distances, bool doInit);
  void allocModelessFunctionDist(const double* dist, bool doInit);
  void allocModeDist(const double* dist, bool doInit);
  void allocModelessFunctionDistModeDist(const double* functionDist, const double* modeDist,
                                         bool doInit);
  void allocNollMatrix(const double* matrix, bool doInit);
  void deallocTonvelSpace();
  void deallocModalitySpace();

  // The six resets in order: general, Riemann, tonality, weight, Noll, method.
  void resetToDefaultValues();
  void resetGeneralDefaultValues();
  void resetRiemannDefaultValues();
  void resetTonalityDefaultValues();
  void resetWeightDefaultValues();
  void resetNollDefaultValues();
  void resetMethod();

  int functionCount() const { return myFunctionCount; }
  int tonalityCount() const { return myTonalityCount; }
  int locusCount() const { return myLocusCount; }
  int modeCount() const { return myModeCount; }
  int modelessFunctionCount() const { return myModelessFunctionCount; }
  int pcCount() const { return myPcCount; }

  // The function scale, functionCount rows of pcCount values.
  const std::vector<double>& functionScale() const { return myFunctionScale; }
  double scaleValueAt(int function, int pitchClass) const;
  void setScaleValueAt(double v, int function, int pitchClass);

  // The harmonic profile value at a function, tonality and position (0 where
  // the profile has none). Positions run over pcCount, or the 144 map numbers
  // with the morphology switch on.
  double harmonicProfileValue(int function, int tonality, int position) const;
  int harmonicProfileWidth() const;

  double pitchReference() const { return myPitchReference; }
  void setPitchReference(double v);
  double semitoneUnit() const { return mySemitoneUnit; }
  // 0 is ignored; the absolute value is stored.
  void setSemitoneUnit(double v);
  // Levels in percent: NaN and absolute values above 100 are ignored.
  double localLevel() const { return myLocalLevel; }
  void setLocalLevel(double v);
  double globalLevel() const { return myGlobalLevel; }
  void setGlobalLevel(double v);
  // NO for a locus beyond the space; the setter ignores such a locus.
  bool useFunctionAtLocus(int locus) const;
  void setUseFunctionAtLocus(bool on, int locus);
  double functionDistanceFromTo(int from, int to) const;
  void setFunctionDistanceFromTo(double v, int from, int to);
  double modeDistanceFromTo(int from, int to) const;
  void setModeDistanceFromTo(double v, int from, int to);
  // Row 0 holds steps of fourths, row 1 steps of fifths.
  double tonalityDistanceAt(int row, int column) const;
  void setTonalityDistanceAt(double v, int row, int column);
  // The entry for (to - from) mod 12: row 0 up to 6, else row 1 at 12 - d.
  double tonalityDistanceFromTo(int from, int to) const;
  void setTonalityDistanceFromTo(double v, int from, int to);
  int causalDepth() const { return myCausalDepth; }
  void setCausalDepth(int v);
  int finalDepth() const { return myFinalDepth; }
  void setFinalDepth(int v);
  double weightProfile() const { return myWeightProfile; }
  void setWeightProfile(double v);
  double transitionProfile() const { return myTransitionProfile; }
  void setTransitionProfile(double v);
  double globalSlope() const { return myGlobalSlope; }
  void setGlobalSlope(double v);
  double intraProfile() const { return myIntraProfile; }
  // Ignored when the absolute value is 0 or at least 1; the absolute value is stored.
  void setIntraProfile(double v);
  int method() const { return myMethod; }
  // Values <= 0 are ignored.
  void setMethod(int v);
  double startWeight() const { return myStartWeight; }
  double endWeight() const { return myEndWeight; }
  double distanceFactor() const { return myDistanceFactor; }
  void setDistanceFactor(double v) { myDistanceFactor = v; }
  // An operation name of the sequence, or empty for the local search.
  const std::string& calcBestPathSelector() const { return myCalcBestPathSelector; }
  void setCalcBestPathSelector(std::string_view s) { myCalcBestPathSelector = s; }
  TQViterbiContext* viterbiContext() const { return myViterbiContext.get(); }
  void setViterbiContext(TQViterbiContext* context);
  // Chord positions where the last Viterbi run restarted, or null.
  ns::Array* startoverPositions() const { return myStartoverPositions.get(); }

  double nollProfileAt(int row, int column) const;
  void setNollProfileAt(double v, int row, int column);
  const NollMatrix& nollMatrix() const { return myNollMatrix; }
  // One block of the Noll weight matrix (row 0..7, tonic 0..11 in fifths
  // order) from the Noll profile; false for a row or tonic outside.
  bool profTableAt(double out[TonvelNollMapCount], int row, int tonic) const;
  void calcNollMatrix();

  // Chords from events with E and H: one chord per onset, the list sorted in
  // place; an empty list keeps the chords. Either way the Viterbi context goes.
  void generateChordsFromEHList(OrderedList* events);
  // Events with E, H and D: a sounding note enters every chord at an onset
  // or note end strictly inside its duration.
  void generateChordsFromEHDList(OrderedList* events);
  void installThirdStreams();
  int count() const;
  // The chord, onset and support start at an index mod count; without chords
  // null, 0 and locusCount.
  Chord* chordAt(int index) const;
  double onsetAt(int index) const;
  int locusStartAt(int index) const;
  OrderedList* chords() const { return myChords.get(); }

  // The harmonic profile, Noll matrix and Riemann matrices, the level
  // matrices and the distance matrix, each stage when its flag is clear.
  void generateRiemannLogic();
  bool isRiemannLogicOK() const;
  double calcDistanceFromTo(int function1, int mode1, int tonality1, int function2, int mode2,
                            int tonality2) const;
  double calcDistanceFromTo(int from, int to) const;
  // The distance matrix entry, after the Riemann logic when it is not valid.
  double distanceFromTo(int from, int to);

  // Clears the Riemann, level, distance and best-path flags and invalidates
  // every chord.
  void invalidate();
  void invalidateChords();
  // Drops every chord's tone weights.
  void invalidateWeights();

  // Best path. calcBestPath performs the best-path operation, or runs the
  // local search under a progress panel (stopped by Ctrl+period), then
  // computes the chord weights and the start and end weights.
  void calcBestPath();
  // The local search for one chord: the combination of the window of the
  // highest value, each value summed afresh (combinationValue); of equal
  // values the first in the enumeration, so with depth 0 the first of the
  // loci of the highest level. It leaves the window's work loci (slots 1
  // and 2) where the odometer (increaseIndexAround) ends.
  void calcBestPathAt(int index);
  void setWorkPathToSupportStartAround(int index);
  void resetWorkPathToSupportStart();
  // The next combination of the window around a chord: the index of the
  // chord that moved, or -1 when none can.
  int increaseIndexAround(int index);
  // The value of the new combination (slot 2) less that of the retained one
  // (slot 1), from the moved chord on.
  double pathWeightDifferenceAround(int index, int moved) const;
  int workLocusAt(int index) const;
  // The first and last supported chord: count and -1 when there is none.
  int firstIndex() const;
  int lastIndex() const;
  double firstWeight() const;
  double lastWeight() const;
  double approxCalculations() const;

  // Weights along the best path.
  void bestPathWeight();
  double bestPathWeightAt(int index) const;
  double normalizeFactorAt(int index) const;
  double normalizedbestPathWeightAt(int index) const;
  double relativeWeightAt(int index, int tone) const;
  void addTonvelWeightsToWeight(Weight* weight) const;
  bool isWeightCalculated() const;

  // The Viterbi model: states are loci, times chords, symbols the distinct
  // emission columns of the chords.
  void viterbiCalcBestPathUseLevelMatrix() { viterbiCalcBestPathUseLevelMatrix(true); }
  void viterbiCalcBestPathUseRiemannMatrix() { viterbiCalcBestPathUseLevelMatrix(false); }
  void viterbiCalcBestPathUseLevelMatrix(bool useLevelMatrix);
  ns::Ref<TQViterbi> makeViterbiUseLevelMatrix(bool useLevelMatrix);
  ns::Ref<TQViterbiContext> makeViterbiContextUseLevelMatrix(bool useLevelMatrix);
  void addProbabilitiesToViterbiContext(TQViterbiContext* context);
  void addValuesToViterbi(TQViterbi* viterbi);
  void resetViterbiTransitionValues();
  void setBestPathFromViterbi(TQViterbi* viterbi);

  // Class version 2; versions 0 and 1 are read too. Counts are checked
  // against the bytes left before anything is allocated.
  void encodeWithCoder(ns::Coder& coder) const override;
  ns::Ref<ns::Object> initWithCoder(ns::Coder& coder) override;

  // Read and written directly by the harmonic plug-in and its settings.
  int summationFormulaNumber = 0;
  // 0 off, 1 closure numbers, 2 injection numbers.
  int useMorphology = 0;
  // functionCount x tonalityCount x harmonicProfileWidth values, or empty.
  std::vector<double> harmonicProfile;
  bool isRiemannCalculated = false;
  bool isLevelCalculated = false;
  bool isDistanceCalculated = false;
  bool isBestPathCalculated = false;

 private:
  struct Counts {
    int functions, tonalities, modes, modelessFunctions, pitches;
  };
  // The reason a space of these counts is refused, or empty.
  static std::string refusalOf(const Counts& c);
  void takeCounts(const Counts& c);
  std::size_t locusPairs() const;
  void clearLevelAndPath() { isLevelCalculated = isBestPathCalculated = false; }
  void calcRiemannStage();
  void calcLevelStage();
  void calcDistanceStage();
  std::vector<int> tonicPitchClasses() const;
  // The window of the local search around a chord.
  int windowStart(int index) const;
  int windowEnd(int index) const;
  // The nearest chord before `index`, not before `start`, with a nonzero
  // level at its locus of the slot; -1 when none.
  int previousLevelledChord(int index, int start, int slot) const;
  // The value of the loci of a slot over the chords from..end: for each
  // chord of a nonzero level, in order, + weight profile x ln(level) and
  // then - the distance from the previous such chord (not before start).
  double combinationValue(int from, int end, int start, int slot) const;
  // calcBestPathAt without dropping the weights.
  void searchBestLocusAt(int index);
  void runLocalSearch();
  void decodeBody(ns::Coder& coder, std::int64_t version);

  int myFunctionCount = 6;
  int myTonalityCount = 12;
  int myLocusCount = 72;
  int myModeCount = 2;
  int myModelessFunctionCount = 3;
  int myPcCount = 12;
  std::vector<double> myFunctionScale;
  NollMatrix myNollMatrix = {};
  ns::Ref<OrderedList> myChords;
  std::vector<double> myModelessFunctionDist;  // [from * M + to]
  std::vector<double> myModeDist;              // [from * modeCount + to]
  double myTonalityDist[2][7];
  std::vector<double> myDistanceMatrix;  // [from * locusCount + to]
  double myPitchReference = 60.0;
  double mySemitoneUnit = 1.0;
  double myGlobalLevel = 0.0;
  double myLocalLevel = 0.0;
  std::vector<std::uint8_t> myUseFunctionList;
  double myWeightProfile = 10.0;
  double myTransitionProfile = 1.0;
  double myStartWeight = 1.0;
  double myEndWeight = 1.0;
  int myCausalDepth = 1;
  int myFinalDepth = 0;
  double myGlobalSlope = 0.0;
  double myIntraProfile = 0.5;
  double myNollProfile[TonvelNollRowCount][TonvelMorphemeCount];
  int myMethod = 1;
  std::string myCalcBestPathSelector = defaultBestPathSelector;
  ns::Ref<TQViterbiContext> myViterbiContext;
  ns::Ref<ns::Dictionary> myScriptBlocks;
  ns::Ref<ns::Dictionary> myTonvelSpace;
  ns::Ref<ns::Array> myStartoverPositions;
  double myDistanceFactor = 1.0;
};
