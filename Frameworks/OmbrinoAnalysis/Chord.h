#pragma once
// One simultaneity of a chord sequence: the pitches sounding at one onset,
// their pitch-class set, the shortest third streams that cover it, and two
// matrices over the loci of the sequence's space: the Riemann matrix (how
// well the chord fits each function in each tonality) and the level matrix
// (the Riemann values that pass the thresholds and locus switches). It also
// holds the loci the path searches choose and, once the best path is known,
// the weights of its tones.
//
// A chord refers to its owner sequence without retaining it. Without an
// owner, or with an owner whose counts are 0, it has no loci: every locus
// query answers 0 or the empty default.
//
// A locus l addresses the matrices at [l / tonalityCount][l % tonalityCount];
// locusCount stands for "no locus" in the path slots. Path slot 0 holds the
// best-path locus, 1 the retained work locus, 2 the work locus of the local
// search. Every index reduced mod a count uses the non-negative remainder.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Frameworks/OmbrinoAnalysis/ChordSequence.h"
#include "Frameworks/OmbrinoAnalysis/ThirdStream.h"
#include "Frameworks/TQFoundation/Ordering.h"
#include "Frameworks/TQFoundation/TqRefCountObject.h"
#include "Platform/Foundation/Array.h"

class TQViterbiContext;

class Chord : public TqRefCountObject, public Ordering {
  NS_CLASS(Chord)
 public:
  // The class-wide switch that decides whether chords keep their events.
  static void setChordDoesStoreEvents(bool on);
  static bool chordDoesStoreEvents();

  // initOwner: an empty chord of the owner's space; no owner gives no loci.
  explicit Chord(ChordSequence* owner = nullptr);
  // Takes the owner only while the chord has none.
  void setOwnerSequence(ChordSequence* owner);

  // Allocates both matrices for the current counts and, when `weights` has a
  // data pointer, one tone weight per pitch. With doInit the given values are
  // copied (0 where a span is shorter than needed).
  void allocRiemannMatrixLevelMatrixPitchClassWeightsDoInit(std::span<const double> riemann,
                                                            std::span<const double> level,
                                                            std::span<const double> weights,
                                                            bool doInit);
  void deallocTonvelSpace();

  ChordSequence* ownerSequence() const { return myOwnerSequence.get(); }
  double onset() const { return myOnset; }
  std::span<const double> pitchList() const { return myPitchList; }
  int pitchCount() const { return static_cast<int>(myPitchList.size()); }
  int pitchClasses() const { return myPitchClasses; }
  ns::Array* thirdStreamList() const { return myThirdStreamList.get(); }
  std::span<const double> riemannMatrix() const { return myRiemannMatrix; }
  std::span<const double> levelMatrix() const { return myLevelMatrix; }
  ns::Array* storedEvents() const { return myStoredEvents.get(); }
  int locusCount() const { return myLocusCount; }
  int tonalityCount() const { return myTonalityCount; }
  int functionCount() const { return myFunctionCount; }
  int supportStart() const { return mySupportStart; }
  double bestWeight() const { return myWeight; }
  bool isWeightCalculated() const { return myIsWeightCalculated; }

  // Takes an event from the sequence: the first event sets the onset; an
  // event with E and H is stored and its H added, else (with the flag) every
  // satellite with H.
  void addToneEventPitchesFromMacroNotes(ns::Object* event, bool fromMacroNotes);
  // Adds an event with E and H at the chord's onset (any onset while empty).
  void addToneEvent(ns::Object* event);
  bool hasToneEvent(const ns::Object* event) const;
  // Removes the event's pitch; the stored event stays.
  void removeToneEvent(const ns::Object* event);
  // Keeps the event when the class-wide switch is on.
  void storeEvent(ns::Object* event);

  void addPitch(double pitch);
  void removePitch(double pitch);
  bool hasPitch(double pitch) const;
  bool hasPitchClass(int pitchClass) const;
  int pitchClassCount() const;
  int fifthPitchClasses() const;
  void updatePitchClasses();
  // Takes the owner's counts (reallocating the matrices as 0 when they
  // changed), recomputes the pitch classes, drops the tone weights and
  // clears the path slots.
  void invalidate();
  void invalidateWeight();

  bool isSubChordOfPitchClasses(int set) const;
  bool isSubChordOf(const ns::Object* chord) const;
  bool isSubChordOfStream(const ns::Object* stream) const;

  // Every chain of minimal length, over all bases in the chord, that holds
  // the chord's pitch classes, by basis and table index.
  void calcThirdStreamList();

  // Twelve numbers, element i = set & 2^i.
  static ns::Ref<ns::Array> twelveVectorForPitchClasses(int set);
  ns::Ref<ns::Array> twelveVector() const;
  ns::Ref<ns::Array> twelveVectorsForThirdStreamList() const;

  // Per map number k (x -> (k / 12) x + k % 12): closure 1 when the map
  // sends the set into itself, injection the share of elements it keeps in
  // the set. Cached for the process; only the 12 low bits of a set count.
  static void calcInjectionNumbersAndClosureNumbers(int set);
  static std::span<const double, TonvelMapNumberCount> closureNumbersForPitchClasses(int set);
  static std::span<const double, TonvelMapNumberCount> injectionNumbersForPitchClasses(int set);

  double calcRiemannValueAtFunctionAndTonic(int function, int tonic) const;
  double calcRiemannValueAtLocus(int locus) const;
  double calcNollRiemannValueAtFunctionAndTonicGenericWeight(
      int function, int tonic, const ChordSequence::NollMatrix& weights) const;
  void calcRiemannMatrix();
  double riemannAtLocus(int locus) const;
  double maxRiemannValue() const;

  void calcLevelMatrixWithLevel(double level);
  double levelAtFunctionAndTonality(int function, int tonality) const;
  void setLevelAtFunctionAndTonality(double v, int function, int tonality);
  double levelAtLocus(int locus) const;
  double levelAtPath(int slot) const;
  double maxLevel() const;
  // Zeroes every level whose tonality bit is in the first mask or whose
  // function bit is in the second.
  void restrictLevelMatrixTo(int tonalityMask, int functionMask);
  void restrictLevelMatrixAtFunctionAndTonality(int function, int tonality);
  void restrictLevelMatrixAtLocus(int locus);

  int calcSupportStart() const;
  void updateSupport();
  int supportCard() const;
  int nextSupportIndexTo(int locus) const;
  bool maxSupportIndexAt(int locus) const;
  bool maxWorkSupportIndex() const;

  int locusOfPath(int slot) const;
  void setLocusOfPathToIndex(int slot, int locus);
  void setRiemannLocusOfTo(int slot, int locus);
  int workLocus() const { return myLocus[2]; }
  void setWorkLocus(int locus);
  void retainWorkLocus();
  void resetWorkLocusToSupportStart();

  int tonicAt(int locus) const;
  int functionAt(int locus) const;
  int modelessFunctionAt(int locus) const;
  int modeAt(int locus) const;

  // The weight of tone i at a locus, computed for all tones at once.
  double relativeWeightOfToneAtLocus(int tone, int locus);
  void setBestWeight(double w);

  // Chords order by onset, then by their pitches.
  std::int64_t compareTo(const ns::Object* other) const override;
  bool equalTo(const ns::Object* other) const override;
  bool largerThan(const ns::Object* other) const override;
  bool smallerThan(const ns::Object* other) const override;
  bool smallerEqualThan(const ns::Object* other) const override;
  bool largerEqualThan(const ns::Object* other) const override;

  ns::Ref<ns::Object> copy() const override;
  std::string inspectorNibFile() const { return "ChordInspector.nib"; }

  // Humdrum kern name of a key number 0..127 ("c", "c#", "cc", "B", "BB");
  // empty outside.
  static std::string pitchToKern(int key);
  // The pitches joined by the delimiter; per pitch the number in the format
  // (one int conversion with asInt, else one real conversion) and its kern
  // name. A format with any other conversion is refused.
  std::string pitchListStringWithPitchFormatDelimiterAsIntAddNumberAddKern(
      const std::string& format, const std::string& delimiter, bool asInt, bool addNumber,
      bool addKern) const;
  std::string pitchListString() const;
  std::string pitchListStringWithPitchFormatDelimiterAsInt(const std::string& format,
                                                           const std::string& delimiter,
                                                           bool asInt) const;

  // The owner's harmonic-space entry under the key, or null.
  ns::Object* namesForKey(std::string_view key) const;
  std::string pitchClassNameForIndex(int index) const;
  std::string functionNameForIndex(int index) const;
  std::string locusNameForIndex(int index) const;
  std::optional<std::string> bestLocusName() const;

  // The Viterbi model of the owner. The set enters the symbols as a 16-bit
  // number when it is not a key yet. A chord writes its symbol at the next
  // observation and, for a symbol new to this filling, its emission column;
  // a chord of a known set whose values differ from that column gets a
  // symbol of its own.
  void addSymbolsToViterbiSymbols(ns::Dictionary* symbols) const;
  void addValuesToViterbiContext(TQViterbiContext* context) const;

  // Class version 3; versions 1 and 2 are read too.
  void encodeWithCoder(ns::Coder& coder) const override;
  ns::Ref<ns::Object> initWithCoder(ns::Coder& coder) override;

 private:
  // The matrix index of a locus, or -1 outside 0..locusCount-1.
  int matrixIndex(int locus) const;
  int reducedLocus(int locus) const;
  double profileSum(int function, int tonic, int set, std::span<const int> positions) const;
  void computeToneWeights(int locus);

  int myFunctionCount = 0;
  int myTonalityCount = 0;
  int myLocusCount = 0;
  ns::Weak<ChordSequence> myOwnerSequence;
  std::vector<double> myPitchList;
  int myPitchClasses = 0;
  double myOnset = 0;
  ns::Ref<ns::Array> myThirdStreamList;
  std::vector<double> myRiemannMatrix;
  std::vector<double> myLevelMatrix;
  int mySupportStart = 0;
  std::array<int, 3> myLocus = {0, 0, 0};
  std::vector<double> myPitchClassWeights;
  double myWeight = 0;
  bool myIsWeightCalculated = false;
  ns::Ref<ns::Array> myStoredEvents;
};
