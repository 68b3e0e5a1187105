// The archive of a chord sequence (class version 2). A sequence travels inside
// weight files, so a read treats the bytes as outside input: the counts must
// form a valid space and are checked against the bytes left before anything
// is allocated for them.
#include <cstring>
#include <string>
#include <vector>

#include "Frameworks/OmbrinoAnalysis/Chord.h"
#include "Frameworks/OmbrinoAnalysis/ChordSequence.h"
#include "Frameworks/OmbrinoAnalysis/TQViterbiContext.h"
#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Exception.h"

namespace {

// Writes a chord sequence as one untagged run of values and reads it back in the same order, so
// encodeWithCoder and decodeBody have to change together. The counts come first, because the
// length of the later tables follows from them and is not stored. Reading branches on the class
// version: counts are read from version 2 on, the method and the Noll tables from version 1 on,
// and older archives get fixed values instead. Members with no place in the archive are reset at
// the end.
[[noreturn]] void inconsistent(const std::string& what) {
  ns::Exception::raise(ns::ArchiverArchiveInconsistency, "ChordSequence archive: " + what);
}

// Writes no length; the reader works it out from the counts.
void encodeAll(ns::Coder& coder, const std::vector<double>& values) {
  for (double v : values) coder.encodeValue("d", v);
}

// Reads n doubles, once the archive is known to hold them.
std::vector<double> decodeAll(ns::Coder& coder, std::size_t n) {
  coder.requireAvailable(n);
  std::vector<double> values(n);
  for (double& v : values) v = coder.decodeValue<double>("d");
  return values;
}

}  // namespace

void ChordSequence::encodeWithCoder(ns::Coder& coder) const {
  for (int n : {myFunctionCount, myTonalityCount, myModeCount, myModelessFunctionCount})
    coder.encodeValue<std::int32_t>("i", n);
  coder.encodeObject(myChords.get());
  // The scale is stored by locus; pitch classes beyond the space's read 0.
  for (int i = 0; i < myLocusCount; ++i) {
    // A locus is a function row times the tonality count plus a pitch class: with 12 tonalities,
    // locus 27 is row 2, pitch class 3.
    const int pc = i % myTonalityCount;
    coder.encodeValue("d", pc < myPcCount ? scaleValueAt(i / myTonalityCount, pc) : 0.0);
    // The flag follows its own scale value, so the two alternate locus by locus.
    coder.encodeValue<std::int8_t>("c", useFunctionAtLocus(i) ? 1 : 0);
  }
  encodeAll(coder, myModelessFunctionDist);
  encodeAll(coder, myModeDist);
  for (const auto& row : myTonalityDist)
    for (double v : row) coder.encodeValue("d", v);
  // The reader takes exactly locusPairs() values here, so the matrix must hold that many even
  // while isDistanceCalculated is false.
  encodeAll(coder, myDistanceMatrix);
  for (double v : {myPitchReference, mySemitoneUnit, myGlobalLevel, myLocalLevel, myWeightProfile,
                   myTransitionProfile, myStartWeight, myEndWeight, myGlobalSlope, myIntraProfile})
    coder.encodeValue("d", v);
  coder.encodeValue<std::int32_t>("i", myCausalDepth);
  coder.encodeValue<std::int32_t>("i", myFinalDepth);
  for (bool flag :
       {isRiemannCalculated, isLevelCalculated, isDistanceCalculated, isBestPathCalculated})
    coder.encodeValue<std::int8_t>("c", flag ? 1 : 0);
  // Everything from here on is absent in version 0, whose archives end after the four flags.
  coder.encodeValue<std::int32_t>("i", myMethod);
  for (const auto& row : myNollProfile)
    for (double v : row) coder.encodeValue("d", v);
  for (const auto& row : myNollMatrix)
    for (const auto& block : row)
      for (double v : block) coder.encodeValue("d", v);
}

ns::Ref<ns::Object> ChordSequence::initWithCoder(ns::Coder& coder) {
  decodeBody(coder, coder.versionForClassName("ChordSequence"));
  return ns::Ref<ns::Object>(this);
}

void ChordSequence::decodeBody(ns::Coder& coder, std::int64_t version) {
  // Archives before version 2 carry no counts and mean this space: 6 functions by 12 tonalities,
  // hence 72 loci. The fifth number is not read in any version.
  Counts c{6, 12, 2, 3, 12};
  if (version >= 2) {
    c.functions = coder.decodeValue<std::int32_t>("i");
    c.tonalities = coder.decodeValue<std::int32_t>("i");
    c.modes = coder.decodeValue<std::int32_t>("i");
    c.modelessFunctions = coder.decodeValue<std::int32_t>("i");
  }
  // An empty answer means the counts are acceptable. This has to precede takeCounts, as the sizes
  // and divisions below rest on them.
  if (const std::string why = refusalOf(c); !why.empty()) inconsistent(why);
  takeCounts(c);
  // A context kept from before was sized for the former loci and chords, and
  // viterbiCalcBestPathUseLevelMatrix would use it as it stands.
  setViterbiContext(nullptr);

  // A null list becomes an empty one, since later code dereferences myChords without a check.
  auto list = coder.decodeObjectOf<OrderedList>();
  if (!list) list = ns::make<OrderedList>();
  for (std::uint64_t i = 0; i < list->count(); ++i) {
    auto* chord = ns::as<Chord>(list->objectAtIndex(i));
    if (!chord) inconsistent("the chord list holds an object that is no chord");
    // The stages address a chord's matrices by the sequence's loci, so both must share one space.
    if (chord->functionCount() != c.functions || chord->tonalityCount() != c.tonalities)
      inconsistent("a chord's space differs from the sequence's");
    chord->setOwnerSequence(this);
  }
  myChords = list;

  // Each locus takes two values, a double and a flag; the cast keeps the doubling out of int
  // range.
  coder.requireAvailable(static_cast<std::uint64_t>(myLocusCount) * 2);
  myFunctionScale.assign(static_cast<std::size_t>(myFunctionCount) * myPcCount, 0.0);
  myUseFunctionList.assign(static_cast<std::size_t>(myLocusCount), 1);
  for (int i = 0; i < myLocusCount; ++i) {
    // The value is consumed even when its pitch class is dropped below; otherwise every later read
    // would be shifted.
    const double v = coder.decodeValue<double>("d");
    const int pc = i % myTonalityCount;
    if (pc < myPcCount)
      myFunctionScale[static_cast<std::size_t>(i / myTonalityCount) * myPcCount + pc] = v;
    myUseFunctionList[static_cast<std::size_t>(i)] = coder.decodeValue<std::int8_t>("c") != 0;
  }
  myModelessFunctionDist =
      decodeAll(coder, static_cast<std::size_t>(myModelessFunctionCount) * myModelessFunctionCount);
  myModeDist = decodeAll(coder, static_cast<std::size_t>(myModeCount) * myModeCount);
  for (auto& row : myTonalityDist)
    for (double& v : row) v = coder.decodeValue<double>("d");
  myDistanceMatrix = decodeAll(coder, locusPairs());
  for (double* v :
       {&myPitchReference, &mySemitoneUnit, &myGlobalLevel, &myLocalLevel, &myWeightProfile,
        &myTransitionProfile, &myStartWeight, &myEndWeight, &myGlobalSlope, &myIntraProfile})
    *v = coder.decodeValue<double>("d");
  myCausalDepth = coder.decodeValue<std::int32_t>("i");
  myFinalDepth = coder.decodeValue<std::int32_t>("i");
  for (bool* flag :
       {&isRiemannCalculated, &isLevelCalculated, &isDistanceCalculated, &isBestPathCalculated})
    *flag = coder.decodeValue<std::int8_t>("c") != 0;
  if (version >= 1) {
    myMethod = coder.decodeValue<std::int32_t>("i");
    for (auto& row : myNollProfile)
      for (double& v : row) v = coder.decodeValue<double>("d");
    for (auto& row : myNollMatrix)
      for (auto& block : row)
        for (double& v : block) v = coder.decodeValue<double>("d");
  } else {
    // Version 0 has no Noll tables: the default profile is copied in before calcNollMatrix runs.
    std::memcpy(myNollProfile, nollProfile, sizeof myNollProfile);
    calcNollMatrix();
    myMethod = 1;
  }

  // What the archive does not hold.
  myScriptBlocks = ns::Dictionary::mutableDictionary();
  harmonicProfile.clear();
  myTonvelSpace = nullptr;
  myStartoverPositions = nullptr;
  summationFormulaNumber = 0;
  useMorphology = 0;
  // Until this is set again, exp(-d * 0) is 1 for any finite distance, so scaled transitions
  // without a script block come out alike, 1/72 each for 72 loci.
  myDistanceFactor = 0.0;
  // With no selector, calcBestPath falls back to the local search.
  myCalcBestPathSelector.clear();
}
