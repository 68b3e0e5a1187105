#pragma once
// The state of one harmonic analysis: the harmonic space (functions,
// tonalities, modes, pitch classes and the loci built from them), the theory
// settings the chords are rated with, and the script blocks that replace
// built-in formulas.
//
// A locus l stands for function l / tonalityCount and tonality
// l % tonalityCount. Chords refer back to their sequence for the counts, the
// reference pitch, the function scale, the harmonic profile, the Noll weight
// matrix, the script blocks and the settings.

#include <cstdint>
#include <string_view>
#include <vector>

#include "Frameworks/OmbrinoAnalysis/HarmonicPrimitives.h"
#include "Platform/Foundation/ScriptBlock.h"
#include "Frameworks/TQFoundation/TqRefCountObject.h"
#include "Platform/Foundation/Dictionary.h"

class ChordSequence : public TqRefCountObject {
  NS_CLASS(ChordSequence)
 public:
  using NollMatrix = double[TonvelNollRowCount][12][TonvelNollMapCount];

  // The standard space (6 functions, 12 tonalities) with the default tables.
  ChordSequence();

  // Holds the harmonic-space dictionary and takes the counts of its arrays
  // "Functions", "Tonalities", "Modes", "ModelessFunctions" and "Pitches"
  // where present; a "Loci" array must have functionCount * tonalityCount
  // entries. The function scale is reallocated as 0.
  void setTonvelSpace(ns::Dictionary* space);
  ns::Dictionary* tonvelSpace() const { return myTonvelSpace.get(); }
  ns::Dictionary* scriptBlocks() const { return myScriptBlocks.get(); }
  // The block under a key of scriptBlocks, or null.
  ScriptBlock* scriptBlockForKey(std::string_view key) const;

  int functionCount() const { return myFunctionCount; }
  int tonalityCount() const { return myTonalityCount; }
  int locusCount() const { return myLocusCount; }
  int modeCount() const { return myModeCount; }
  int modelessFunctionCount() const { return myModelessFunctionCount; }
  int pcCount() const { return myPcCount; }

  // The function scale, functionCount rows of pcCount values. The indices of
  // the accessors are reduced mod their counts.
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
  double intraProfile() const { return myIntraProfile; }
  // Ignored when the absolute value is 0 or at least 1; the absolute value is stored.
  void setIntraProfile(double v);
  int method() const { return myMethod; }
  // Values <= 0 are ignored.
  void setMethod(int v);

  double nollProfileAt(int row, int column) const;
  void setNollProfileAt(double v, int row, int column);
  const NollMatrix& nollMatrix() const { return myNollMatrix; }
  // One block of the Noll weight matrix (row 0..7, tonic 0..11 in fifths
  // order) from the Noll profile; false for a row or tonic outside.
  bool profTableAt(double out[TonvelNollMapCount], int row, int tonic) const;
  void calcNollMatrix();

  // Clears the Riemann, level, distance and best-path flags.
  void invalidate();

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
  int myFunctionCount = 6;
  int myTonalityCount = 12;
  int myLocusCount = 72;
  int myModeCount = 2;
  int myModelessFunctionCount = 3;
  int myPcCount = 12;
  std::vector<double> myFunctionScale;
  NollMatrix myNollMatrix = {};
  double myNollProfile[TonvelNollRowCount][TonvelMorphemeCount];
  double myPitchReference = 60.0;
  double mySemitoneUnit = 1.0;
  double myIntraProfile = 0.5;
  int myMethod = 1;
  ns::Ref<ns::Dictionary> myScriptBlocks;
  ns::Ref<ns::Dictionary> myTonvelSpace;
};
