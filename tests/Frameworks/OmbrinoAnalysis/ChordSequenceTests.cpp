#include <gtest/gtest.h>

#include <cmath>

#include "Frameworks/OmbrinoAnalysis/ChordSequence.h"
#include "Platform/Foundation/Array.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Number.h"
#include "tests/Frameworks/OmbrinoAnalysis/HarmonicTestSupport.h"

namespace {

ns::Ref<ns::Array> items(int n) {
  auto a = ns::Array::mutableArray();
  for (int i = 0; i < n; ++i) a->addObject(ns::Number::withInt(i));
  return a;
}

}  // namespace

TEST(ChordSequence, SettingsKeepTheirBoundsAndInvalidate) {
  auto seq = ns::make<ChordSequence>();
  EXPECT_EQ(seq->locusCount(), 72);
  EXPECT_EQ(seq->scaleValueAt(-6, -1), funScale[0][11]);
  EXPECT_EQ(seq->scaleValueAt(4, 10), 1.0);

  seq->isRiemannCalculated = seq->isBestPathCalculated = true;
  seq->setScaleValueAt(0.5, 0, 13);
  EXPECT_EQ(seq->scaleValueAt(0, 1), 0.5);
  EXPECT_FALSE(seq->isRiemannCalculated || seq->isBestPathCalculated);

  struct Case {
    double in, stored;
  };
  for (Case c : {Case{0, 1.0}, {-2, 2.0}}) {
    seq->setSemitoneUnit(c.in);
    EXPECT_EQ(seq->semitoneUnit(), c.stored) << c.in;
  }
  for (Case c :
       {Case{-0.25, 0.25}, {1.0, 0.25}, {0, 0.25}, {-3, 0.25}, {NAN, 0.25}, {0.75, 0.75}}) {
    seq->setIntraProfile(c.in);
    EXPECT_EQ(seq->intraProfile(), c.stored) << c.in;
  }
  seq->setMethod(0);
  seq->setMethod(-2);
  EXPECT_EQ(seq->method(), 1);
  seq->setMethod(3);
  EXPECT_EQ(seq->method(), 3);
  EXPECT_EQ(seq->nollProfileAt(-1, 11), nollProfile[7][4]);
}

TEST(ChordSequence, SpaceCountsComeFromTheDictionary) {
  auto seq = ns::make<ChordSequence>();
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
  EXPECT_EQ(seq->functionScale().size(), 10u);
  EXPECT_EQ(seq->scaleValueAt(1, 4), 0);

  // The harmonic profile is read within its counts only.
  seq->harmonicProfile.assign(2 * 3 * 5, 1.0);
  EXPECT_EQ(seq->harmonicProfileValue(1, 2, 4), 1.0);
  EXPECT_EQ(seq->harmonicProfileValue(1, 2, 5), 0);
  EXPECT_EQ(seq->harmonicProfileValue(2, 0, 0), 0);
  seq->useMorphology = 1;
  EXPECT_EQ(seq->harmonicProfileWidth(), 144);
  EXPECT_EQ(seq->harmonicProfileValue(0, 0, 100), 0);

  space->setObjectForKey(items(5), "Loci");
  EXPECT_EQ(reasonOf([&] { seq->setTonvelSpace(space); }),
            "ChordSequence -setTonvelSpace: number of Loci entries does not reflect "
            "tonalityCount*functionCount");
  EXPECT_EQ(seq->locusCount(), 6);
}
