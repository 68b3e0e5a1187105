/*
 * Checks how chords and third streams come back from an archive, once through the real archiver
 * and otherwise from values queued by hand. A queued archive must hold its values in the order
 * initWithCoder takes them, so the tests call head, add what their version stores next, then call
 * body and append any weights. decode reads the queue and reports leftovers. The remaining tests
 * cover refused counts and the index arithmetic of ThirdStream.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Frameworks/Ombrette/Weight/MatrixEvent.h"
#include "Frameworks/OmbrinoAnalysis/Chord.h"
#include "Platform/Foundation/Archiver.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Unarchiver.h"
#include "tests/Frameworks/OmbrinoAnalysis/QueueCoder.h"

namespace {

// A value left in the queue means the reader skipped a field, so this fails even when the chord
// looks right. The check does not stop the test, and the chord is still returned.
ns::Ref<Chord> decode(QueueCoder& coder) {
  auto c = ns::make<Chord>();
  c->initWithCoder(coder);
  EXPECT_TRUE(coder.exhausted());
  return c;
}

// The head every version shares: no owner, no streams, pitches, set, onset.
QueueCoder& head(QueueCoder& q, std::initializer_list<double> pitches, char setType, int set) {
  q.put('@', ns::Ref<ns::Object>()).put('@', ns::Ref<ns::Object>(ns::Array::mutableArray()));
  q.put('i', std::int64_t(pitches.size())).put('d', pitches);
  // The type letter is a parameter because the version 1 tests store the set as 'S' and the
  // version 2 tests as 'i'.
  return q.put(setType, std::int64_t(set)).put('d', 4.0);
}

// Riemann and level values per locus, then slots, support, flag and weight.
QueueCoder& body(QueueCoder& q, int loci, std::initializer_list<std::int64_t> slots, bool flag) {
  // The two values alternate for each locus. Locus 0 gets 0.5 and 0.0, locus 1 gets 1.5 and 1.5,
  // and later loci have level 0.0.
  for (int l = 0; l < loci; ++l) q.put('d', {l + 0.5, l == 1 ? 1.5 : 0.0});
  for (std::int64_t s : slots) q.put('s', s);
  return q.put('c', std::int64_t(flag)).put('d', -2.0);
}

}  // namespace

TEST(ChordArchive, RoundTripsThroughTheArchiver) {
  auto seq = ns::make<ChordSequence>();
  ns::Ref<Chord> c = ns::make<Chord>(seq);
  for (double h : {60.0, 64.0, 67.0}) {
    auto e = ns::make<MatrixEvent>();
    e->initWithSpace(3);
    e->setDoubleValueAtIndex(1.25, 0);
    e->setDoubleValueAtIndex(h, 1);
    c->addToneEventPitchesFromMacroNotes(e, false);
  }
  c->calcRiemannMatrix();
  c->calcLevelMatrixWithLevel(4);
  c->setRiemannLocusOfTo(0, 12);
  c->setBestWeight(-0.75);
  // The result is dropped on purpose: the call is here to have the weights calculated, which the
  // next line requires before archiving.
  c->relativeWeightOfToneAtLocus(0, 0);
  ASSERT_TRUE(c->isWeightCalculated());

  auto data = ns::Archiver::archivedDataWithRootObject(c);
  auto back = ns::as<Chord>(ns::Unarchiver::unarchiveObjectWithData(*data));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->ownerSequence(), nullptr);  // written only as a conditional reference
  EXPECT_TRUE(back->equalTo(c));
  EXPECT_EQ(back->pitchClasses(), c->pitchClasses());
  EXPECT_EQ(back->locusCount(), 72);
  for (int l = 0; l < 72; ++l) {
    EXPECT_EQ(back->riemannAtLocus(l), c->riemannAtLocus(l));
    EXPECT_EQ(back->levelAtLocus(l), c->levelAtLocus(l));
  }
  for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(back->locusOfPath(slot), c->locusOfPath(slot));
  EXPECT_EQ(back->supportStart(), c->supportStart());
  // Set as -0.75 but expected as 0.75, whereas a -2.0 queued directly in a version 2 archive keeps
  // its sign.
  EXPECT_EQ(back->bestWeight(), 0.75);
  EXPECT_TRUE(back->isWeightCalculated());
  EXPECT_EQ(back->relativeWeightOfToneAtLocus(2, 5), c->relativeWeightOfToneAtLocus(2, 5));
  // The counts must agree before the first elements are compared, so a mismatch ends the test
  // here.
  ASSERT_EQ(back->thirdStreamList()->count(), c->thirdStreamList()->count());
  const auto* s = ns::as<ThirdStream>(back->thirdStreamList()->objectAtIndex(0));
  const auto* t = ns::as<ThirdStream>(c->thirdStreamList()->objectAtIndex(0));
  EXPECT_EQ(s->thirdListIndex(), t->thirdListIndex());
  EXPECT_EQ(s->basis(), t->basis());
  ASSERT_TRUE(back->storedEvents());
  EXPECT_EQ(back->storedEvents()->count(), 3u);
}

TEST(ChordArchive, ReadsVersionsOneAndTwo) {
  QueueCoder v2(2);
  head(v2, {60, 64}, 'i', 0x11);
  // Version 2 stores the function and tonality counts. One function times two tonalities gives two
  // loci, so body must write two pairs of values.
  v2.put('i', std::int64_t(1)).put('i', std::int64_t(2));
  // The first three slots are path loci and the fourth is the support start. The flag is true, so
  // one weight per pitch follows.
  body(v2, 2, {1, 2, 0, 1}, true).put('d', {0.25, 0.5});
  auto c = decode(v2);
  EXPECT_EQ(c->locusCount(), 2);
  EXPECT_EQ(c->levelAtLocus(1), 1.5);
  EXPECT_EQ(c->riemannAtLocus(1), 1.5);
  // A slot equal to the locus count, here 2, means no locus, since valid loci are 0 and 1.
  EXPECT_EQ(c->locusOfPath(1), 2);
  EXPECT_EQ(c->supportStart(), 1);
  EXPECT_EQ(c->bestWeight(), -2.0);  // stored as it stands
  EXPECT_EQ(c->relativeWeightOfToneAtLocus(1, 0), 0.5);
  EXPECT_EQ(c->storedEvents(), nullptr);

  // Version 1: a 16-bit set, the standard space and always twelve weights,
  // of which only those of the pitches are kept.
  QueueCoder v1(1);
  // 0x91 has bits 0, 4 and 7 set, the pitch classes of 60, 64 and 67.
  head(v1, {60, 64, 67}, 'S', 0x91);
  body(v1, 72, {0, 72, 72, 0}, true);
  for (int i = 0; i < 12; ++i) v1.put('d', i + 1.0);
  auto old = decode(v1);
  EXPECT_EQ(old->functionCount(), 6);
  EXPECT_EQ(old->tonalityCount(), 12);
  EXPECT_EQ(old->pitchClasses(), 0x91);
  EXPECT_TRUE(old->isWeightCalculated());
  // The weights run from 1.0 to 12.0, so tone 2 has 3.0. Tone 3 is past the three pitches and
  // reads 0, although a fourth weight was stored.
  EXPECT_EQ(old->relativeWeightOfToneAtLocus(2, 0), 3.0);
  EXPECT_EQ(old->relativeWeightOfToneAtLocus(3, 0), 0);
}

TEST(ChordArchive, DamagedValuesAreReadSafely) {
  // Negative and too large loci read as no locus; only twelve set bits count.
  QueueCoder q(2);
  head(q, {60}, 'i', 0x7FFFF);
  q.put('i', std::int64_t(1)).put('i', std::int64_t(2));
  // With two loci, -5, 3 and -1 are out of range and 2 already means none, so all four slots must
  // read as 2. The flag is false, so no weights are queued.
  body(q, 2, {-5, 3, 2, -1}, false);
  auto c = decode(q);
  EXPECT_EQ(c->pitchClasses(), 0xFFF);
  EXPECT_EQ(c->locusOfPath(0), 2);
  EXPECT_EQ(c->locusOfPath(1), 2);
  EXPECT_EQ(c->locusOfPath(2), 2);
  EXPECT_EQ(c->supportStart(), 2);
  EXPECT_EQ(c->levelAtPath(0), 0);

  // More pitches than a version-1 archive has weights for: no valid weights.
  QueueCoder many(1);
  // Thirteen pitches against twelve weights. The weights must still be taken from the queue, or
  // the check in decode fails.
  head(many, {60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72}, 'S', 0xFFF);
  body(many, 72, {0, 0, 0, 0}, true);
  for (int i = 0; i < 12; ++i) many.put('d', 1.0);
  auto m = decode(many);
  EXPECT_FALSE(m->isWeightCalculated());

  struct Case {
    std::int64_t pitches, functions, tonalities;
  };
  // Each case must be refused: a negative pitch count, a negative function count, a product of
  // 2^40 that does not fit 32 bits, and 200 * 200 = 40000 loci, more than a signed 16-bit slot can
  // number.
  for (Case k : {Case{-1, 1, 1}, {0, -1, 12}, {0, 1 << 20, 1 << 20}, {0, 200, 200}}) {
    QueueCoder bad(3);
    bad.put('@', ns::Ref<ns::Object>()).put('@', ns::Ref<ns::Object>());
    bad.put('i', k.pitches);
    // A negative pitch count has to be refused at once, so nothing is queued after it.
    if (k.pitches >= 0)
      bad.put('i', std::int64_t(0)).put('d', 0.0).put('i', k.functions).put('i', k.tonalities);
    auto c2 = ns::make<Chord>();
    try {
      c2->initWithCoder(bad);
      ADD_FAILURE() << "accepted " << k.pitches << " " << k.functions << " " << k.tonalities;
    } catch (const ns::Exception& e) {
      EXPECT_EQ(e.name(), ns::ArchiverArchiveInconsistency);
    }
  }
}

TEST(ThirdStreamArchive, StoresTheTableIndexAndBasis) {
  auto s = ns::make<ThirdStream>(7, 30);
  auto back = ns::as<ThirdStream>(
      ns::Unarchiver::unarchiveObjectWithData(*ns::Archiver::archivedDataWithRootObject(s)));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->thirdListIndex(), 30);
  EXPECT_EQ(back->basis(), 7);

  // Indices wrap modulo 211: 250 - 211 = 39 and -1 + 211 = 210.
  for (auto [stored, index] : {std::pair{250, 39}, {-1, 210}}) {
    QueueCoder q(0);
    q.put('i', std::int64_t(stored)).put('C', std::int64_t(11));
    auto t = ns::make<ThirdStream>();
    t->initWithCoder(q);
    EXPECT_EQ(t->thirdListIndex(), index);
    EXPECT_EQ(t->basis(), 11);
  }
}

TEST(ThirdStream, ElementsAndWeights) {
  ThirdStream s(10, 4);  // major then minor third: 10, 2, 5
  EXPECT_EQ(s.length(), 2);
  EXPECT_EQ(s.thirdBitList(), 1);
  EXPECT_EQ(s.pitchClassAt(1), 2);
  // Positions wrap over the three elements, so 5 and -1 both reach element 2, pitch class 5.
  EXPECT_EQ(s.pitchClassAt(5), 5);
  EXPECT_EQ(s.pitchClassAt(-1), 5);
  EXPECT_EQ(s.pitchClasses(), (1 << 10) | (1 << 2) | (1 << 5));
  EXPECT_EQ(s.top(), 1 << 5);
  s.setBasis(-3);
  EXPECT_EQ(s.basis(), 9);
  s.setThirdList(-211);
  EXPECT_EQ(s.thirdListIndex(), 0);
  ThirdStream plain;
  EXPECT_EQ(plain.pitchClasses(), 1);

  // Bb major in Bb's T row: three scale tones; outside the scale nothing.
  ThirdStream triad(10, 4);
  const std::vector<double> scale(&funScale[0][0], &funScale[0][0] + 72);
  // Relative to tonic 10 the tones are 0, 4 and 7, and each adds exp(0.5). Function 6 is past the
  // six rows that 72 values make at width 12. At width 4 only columns 0 to 3 exist, which leaves
  // the tone 0.
  EXPECT_DOUBLE_EQ(triad.riemannWeightWithFunctionScaleAtFunctionAndTonic(scale, 12, 0, 10),
                   3 * std::exp(0.5));
  EXPECT_EQ(triad.riemannWeightWithFunctionScaleAtFunctionAndTonic(scale, 12, 6, 10), 0);
  // A narrower scale leaves out the pitch classes past its columns.
  EXPECT_DOUBLE_EQ(triad.riemannWeightWithFunctionScaleAtFunctionAndTonic(scale, 4, 0, 10),
                   std::exp(0.5));
}
