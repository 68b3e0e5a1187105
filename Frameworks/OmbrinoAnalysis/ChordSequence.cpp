#include "Frameworks/OmbrinoAnalysis/ChordSequence.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Platform/Foundation/Array.h"
#include "Platform/Foundation/Exception.h"

NS_REGISTER_CLASS(ChordSequence, TqRefCountObject, 2)

namespace {

// Generators of the Noll weight rows and the shift of their tonic.
struct NollRowGenerator {
  AffineMap* (*morpheme)(AffineMap*, int, int);
  int tonicShift;
};
const NollRowGenerator nollRowGenerators[TonvelNollRowCount] = {
    {majorCons, 0}, {majorCons, 1}, {majorCons, 11}, {minorCons, 1},
    {minorCons, 2}, {minorCons, 0}, {majorDiss, 1},  {minorDiss, 0}};

int countOf(const ns::Dictionary* space, std::string_view key, int fallback) {
  const auto* a = space ? ns::as<ns::Array>(space->objectForKey(key)) : nullptr;
  return a ? static_cast<int>(a->count()) : fallback;
}

}  // namespace

ChordSequence::ChordSequence()
    : myFunctionScale(&funScale[0][0], &funScale[0][0] + 6 * 12),
      myScriptBlocks(ns::Dictionary::mutableDictionary()) {
  std::memcpy(myNollProfile, nollProfile, sizeof myNollProfile);
  calcNollMatrix();
}

void ChordSequence::setTonvelSpace(ns::Dictionary* space) {
  const int functions = countOf(space, "Functions", myFunctionCount);
  const int tonalities = countOf(space, "Tonalities", myTonalityCount);
  const int loci = countOf(space, "Loci", functions * tonalities);
  if (loci != functions * tonalities)
    ns::Exception::raise(ns::InternalInconsistencyException,
                         "ChordSequence -setTonvelSpace: number of Loci entries does not reflect "
                         "tonalityCount*functionCount");
  myTonvelSpace = space;
  myFunctionCount = functions;
  myTonalityCount = tonalities;
  myLocusCount = functions * tonalities;
  myModeCount = countOf(space, "Modes", myModeCount);
  myModelessFunctionCount = countOf(space, "ModelessFunctions", myModelessFunctionCount);
  myPcCount = countOf(space, "Pitches", myPcCount);
  myFunctionScale.assign(static_cast<std::size_t>(myFunctionCount) * myPcCount, 0.0);
  harmonicProfile.clear();
  invalidate();
}

ScriptBlock* ChordSequence::scriptBlockForKey(std::string_view key) const {
  return ns::as<ScriptBlock>(myScriptBlocks->objectForKey(key));
}

double ChordSequence::scaleValueAt(int function, int pitchClass) const {
  if (myFunctionCount <= 0 || myPcCount <= 0) return 0;
  return myFunctionScale[static_cast<std::size_t>(mod(function, myFunctionCount)) * myPcCount +
                         mod(pitchClass, myPcCount)];
}

void ChordSequence::setScaleValueAt(double v, int function, int pitchClass) {
  if (myFunctionCount <= 0 || myPcCount <= 0) return;
  double& at =
      myFunctionScale[static_cast<std::size_t>(mod(function, myFunctionCount)) * myPcCount +
                      mod(pitchClass, myPcCount)];
  if (at == v) return;
  at = v;
  invalidate();
}

int ChordSequence::harmonicProfileWidth() const {
  return useMorphology ? TonvelMapNumberCount : myPcCount;
}

double ChordSequence::harmonicProfileValue(int function, int tonality, int position) const {
  const int width = harmonicProfileWidth();
  if (function < 0 || function >= myFunctionCount || tonality < 0 || tonality >= myTonalityCount ||
      position < 0 || position >= width)
    return 0;
  const std::size_t at =
      (static_cast<std::size_t>(function) * myTonalityCount + tonality) * width + position;
  return at < harmonicProfile.size() ? harmonicProfile[at] : 0;
}

void ChordSequence::setPitchReference(double v) {
  if (v == myPitchReference) return;
  myPitchReference = v;
  invalidate();
}

void ChordSequence::setSemitoneUnit(double v) {
  if (v == 0 || std::fabs(v) == mySemitoneUnit) return;
  mySemitoneUnit = std::fabs(v);
  invalidate();
}

void ChordSequence::setIntraProfile(double v) {
  if (v == 0 || !(std::fabs(v) < 1)) return;
  myIntraProfile = std::fabs(v);
}

void ChordSequence::setMethod(int v) {
  if (v <= 0 || v == myMethod) return;
  myMethod = v;
  invalidate();
}

double ChordSequence::nollProfileAt(int row, int column) const {
  return myNollProfile[mod(row, TonvelNollRowCount)][mod(column, TonvelMorphemeCount)];
}

void ChordSequence::setNollProfileAt(double v, int row, int column) {
  double& at = myNollProfile[mod(row, TonvelNollRowCount)][mod(column, TonvelMorphemeCount)];
  if (at == v) return;
  at = v;
  calcNollMatrix();
  invalidate();
}

bool ChordSequence::profTableAt(double out[TonvelNollMapCount], int row, int tonic) const {
  if (row < 0 || row >= TonvelNollRowCount || tonic < 0 || tonic >= 12) return false;
  std::fill(out, out + TonvelNollMapCount, 0.0);
  const NollRowGenerator& g = nollRowGenerators[row];
  for (int k = 0; k < TonvelMorphemeCount; ++k) {
    AffineMap m;
    g.morpheme(&m, mod(tonic + g.tonicShift, 12), k);
    for (int i = 0; i < TonvelNollMapCount; ++i)
      if (nollRow[i].a == m.a && nollRow[i].b == m.b) out[i] += myNollProfile[row][k];
  }
  return true;
}

void ChordSequence::calcNollMatrix() {
  for (int row = 0; row < TonvelNollRowCount; ++row)
    for (int tonic = 0; tonic < 12; ++tonic) profTableAt(myNollMatrix[row][tonic], row, tonic);
}

void ChordSequence::invalidate() {
  isRiemannCalculated = isLevelCalculated = isDistanceCalculated = isBestPathCalculated = false;
}
