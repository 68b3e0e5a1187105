/*
 * Feeds real and hand-built archives to the ChordSequence decoder and compares what comes out. The
 * hand-built ones are queues of typed values: counts() writes the four space counts that version 2
 * puts first, body() writes the part common to the versions, and the tests append the later
 * fields. The queue order has to match the order in which initWithCoder() reads. Damaged queues
 * must end in an exception with a given reason.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Frameworks/OmbrinoAnalysis/Chord.h"
#include "Frameworks/OmbrinoAnalysis/ChordSequence.h"
#include "Platform/Foundation/Archiver.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Unarchiver.h"
#include "tests/Frameworks/OmbrinoAnalysis/HarmonicTestSupport.h"
#include "tests/Frameworks/OmbrinoAnalysis/QueueCoder.h"

namespace {

struct Space {
  int functions = 6, tonalities = 12, modes = 2, modeless = 3;
};

// The values of an archive after its counts: the given chord list, then
// the tables and settings up to the flags.
QueueCoder& body(QueueCoder& q, const Space& s, ns::Ref<ns::Object> list) {
  const int loci = s.functions * s.tonalities;
  q.put('@', std::move(list));
  // Scale value and use flag alternate per locus. With the standard counts locus 15, function 1
  // and tonality 3, gets 1.5, and the even loci are switched off.
  for (int i = 0; i < loci; ++i) q.put('d', i / 10.0).put('c', std::int64_t(i % 2));
  // The standard counts give 3 * 3 + 2 * 2 + 14 = 27 values here, the small space of version 2
  // gives 1 + 4 + 14 = 19.
  for (int i = 0; i < s.modeless * s.modeless + s.modes * s.modes + 14; ++i) q.put('d', 0.5);
  for (int i = 0; i < loci * loci; ++i) q.put('d', 2.0);
  q.put('d', {48, 2, 10, 20, 5, 1.5, 0.5, 0.25, 0.1, 0.3});
  q.put('i', std::int64_t(2)).put('i', std::int64_t(1));
  for (int i = 0; i < 4; ++i) q.put('c', std::int64_t(1));
  return q;
}

QueueCoder& counts(QueueCoder& q, const Space& s) {
  for (int n : {s.functions, s.tonalities, s.modes, s.modeless}) q.put('i', std::int64_t(n));
  return q;
}

ns::Ref<ChordSequence> decode(QueueCoder& q) {
  auto seq = ns::make<ChordSequence>();
  seq->initWithCoder(q);
  // Values left over mean that the decoder stopped short of the layout written here, so a field
  // added on one side only shows up.
  EXPECT_TRUE(q.exhausted());
  return seq;
}

}  // namespace

TEST(ChordSequenceArchive, RoundTripsThroughTheArchiver) {
  auto seq = sequenceOf({{0, {60, 64, 67}}, {2, {62, 65, 69}}});
  seq->setPitchReference(48);
  seq->setLocalLevel(40);
  seq->setCausalDepth(2);
  seq->setMethod(2);
  seq->setNollProfileAt(3.5, 2, 4);
  seq->setUseFunctionAtLocus(false, 5);
  seq->setFunctionDistanceFromTo(0.75, 1, 2);
  seq->setDistanceFactor(4);
  // Runs after the setters, since several of them mark results stale; the levels and distances
  // compared below come from this call.
  seq->generateRiemannLogic();

  auto data = ns::Archiver::archivedDataWithRootObject(seq);
  auto back = ns::as<ChordSequence>(ns::Unarchiver::unarchiveObjectWithData(*data));
  ASSERT_TRUE(back);
  ASSERT_EQ(back->count(), 2);
  EXPECT_EQ(back->chordAt(1)->ownerSequence(), back.get());
  EXPECT_EQ(back->chordAt(1)->levelAtLocus(7), seq->chordAt(1)->levelAtLocus(7));
  EXPECT_EQ(back->locusCount(), 72);
  EXPECT_EQ(back->functionScale(), seq->functionScale());
  EXPECT_FALSE(back->useFunctionAtLocus(5));
  EXPECT_TRUE(back->useFunctionAtLocus(6));
  EXPECT_EQ(back->functionDistanceFromTo(1, 2), 0.75);
  for (int from = 0; from < 72; from += 7)
    for (int to = 0; to < 72; to += 5)
      EXPECT_EQ(back->distanceFromTo(from, to), seq->distanceFromTo(from, to));
  EXPECT_EQ(back->pitchReference(), 48);
  EXPECT_EQ(back->localLevel(), 40);
  EXPECT_EQ(back->causalDepth(), 2);
  EXPECT_EQ(back->method(), 2);
  EXPECT_EQ(back->nollProfileAt(2, 4), 3.5);
  EXPECT_EQ(std::memcmp(back->nollMatrix(), seq->nollMatrix(), sizeof(ChordSequence::NollMatrix)),
            0);
  EXPECT_TRUE(back->isRiemannLogicOK());
  // What the archive does not hold.
  EXPECT_EQ(back->distanceFactor(), 0.0);
  EXPECT_EQ(back->calcBestPathSelector(), "");
  EXPECT_EQ(back->tonvelSpace(), nullptr);
  EXPECT_TRUE(back->harmonicProfile.empty());
  EXPECT_EQ(back->scriptBlocks()->count(), 0u);
}

TEST(ChordSequenceArchive, OlderVersionsTakeTheStandardSpace) {
  // Version 0 stores neither counts nor a method nor the profile, so method 1 and the built-in
  // nollProfile have to fill in.
  QueueCoder v0(0);
  body(v0, {}, ns::make<OrderedList>());
  auto old = decode(v0);
  EXPECT_EQ(old->locusCount(), 72);
  EXPECT_EQ(old->method(), 1);
  EXPECT_EQ(old->nollProfileAt(5, 3), nollProfile[5][3]);
  EXPECT_EQ(old->scaleValueAt(1, 3), 1.5);
  EXPECT_FALSE(old->useFunctionAtLocus(0));
  EXPECT_TRUE(old->useFunctionAtLocus(1));
  EXPECT_EQ(old->pitchReference(), 48);
  EXPECT_EQ(old->finalDepth(), 1);
  EXPECT_TRUE(old->isBestPathCalculated);

  QueueCoder v1(1);
  body(v1, {}, ns::Ref<ns::Object>()).put('i', std::int64_t(4));
  // The profile has 8 * 7 = 56 entries and the matrix 8 * 12 * 43 = 4128. Index [7][11][42] below
  // is the last of them, so it is right only if the run is read to its end.
  for (int i = 0; i < 56 + 96 * 43; ++i) v1.put('d', 0.125);
  auto one = decode(v1);
  EXPECT_EQ(one->method(), 4);
  EXPECT_EQ(one->count(), 0);
  EXPECT_EQ(one->nollProfileAt(5, 3), 0.125);
  EXPECT_EQ(one->nollMatrix()[7][11][42], 0.125);

  // A smaller space of version 2.
  QueueCoder v2(2);
  const Space small{2, 3, 2, 1};
  // counts() is the inner argument and runs first, so its four numbers precede the body. The 2 * 3
  // = 6 loci come with 36 distances.
  body(counts(v2, small), small, ns::make<OrderedList>()).put('i', std::int64_t(1));
  for (int i = 0; i < 56 + 96 * 43; ++i) v2.put('d', 0.0);
  auto two = decode(v2);
  EXPECT_EQ(two->locusCount(), 6);
  EXPECT_EQ(two->distanceFromTo(5, 4), 2.0);
  EXPECT_EQ(two->pcCount(), 12);
}

TEST(ChordSequenceArchive, DamagedArchivesFailBeforeAllocating) {
  // A chord without an owner has no loci, so its size cannot match the 72 of the archive.
  auto otherSpace = ns::make<OrderedList>();
  otherSpace->addObject(ns::make<Chord>().get());
  auto notAChord = ns::make<OrderedList>();
  notAChord->myArray()->addObject(ns::make<ChordSequence>().get());
  // The first three cases fail on the counts alone and need no list: 200 * 200 = 40000 is beyond a
  // signed 16-bit slot, and with 3 modeless functions the functions 3 to 5 need a second mode.
  struct Case {
    Space space;
    ns::Ref<ns::Object> list;
    const char* reason;
  } cases[] = {
      {{200, 200, 2, 200},
       nullptr,
       "ChordSequence archive: functionCount*tonalityCount exceeds the 16-bit locus slots"},
      {{-1, 12, 2, 3},
       nullptr,
       "ChordSequence archive: counts of the harmonic space must be positive"},
      {{6, 12, 1, 3},
       nullptr,
       "ChordSequence archive: functions beyond the modeless functions need two modes"},
      // 60000 modeless functions would ask for 3.6e9 distances.
      {{1, 1, 1, 60000}, ns::make<OrderedList>(), "fewer values left than counted"},
      {{6, 12, 2, 3},
       otherSpace,
       "ChordSequence archive: a chord's space differs from the sequence's"},
      {{6, 12, 2, 3},
       notAChord,
       "ChordSequence archive: the chord list holds an object that is no chord"},
  };
  for (const Case& c : cases) {
    QueueCoder q(2);
    // One scale value, one flag and 200 numbers follow the list. That is enough for the single
    // locus of the 60000 case but not for 72 loci, so the chord list has to be judged before the
    // tables.
    counts(q, c.space).put('@', c.list).put('d', 0.0).put('c', std::int64_t(1));
    for (int i = 0; i < 200; ++i) q.put('d', 0.0);
    EXPECT_EQ(reasonOf([&] { ns::make<ChordSequence>()->initWithCoder(q); }), c.reason);
  }
}
