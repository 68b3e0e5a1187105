// Sorting and joining the notes of a part, and what a note answers of its key,
// frequency and parameters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Platform/MusicNotation/MusicParameters.h"
#include "Platform/MusicNotation/MusicPart.h"

using ns::MusicNote;
using ns::MusicValue;

namespace {

MusicNote note(int type, double time, int tag, int key = 60) {
  MusicNote n(type, time);
  n.setNoteTag(tag);
  n.setPar(ns::par::keyNum, MusicValue::integer(key));
  return n;
}

TEST(MusicPart, SortingIsStableByTime) {
  ns::MusicPart part;
  for (const auto& [time, key] : {std::pair{2.0, 1}, {1.0, 2}, {2.0, 3}, {1.0, 4}, {0.5, 5}})
    part.addNote(note(MusicNote::mute, time, MusicNote::noTag, key));
  part.sortNotes();
  const int keys[] = {5, 2, 4, 1, 3};
  for (std::size_t i = 0; i < part.noteCount(); ++i) EXPECT_EQ(part.noteAt(i).keyNumber(), keys[i]);
}

TEST(MusicPart, CombiningJoinsEachNoteOnWithTheNextNoteOffOfItsTag) {
  ns::MusicPart part;
  part.addNote(note(MusicNote::noteOn, 0, 1, 60));
  part.addNote(note(MusicNote::noteOn, 0, 2, 64));
  part.addNote(note(MusicNote::noteOn, 1, 1, 62));  // waits for the second noteOff of tag 1
  part.addNote(note(MusicNote::noteOff, 2, 1, 0));
  part.addNote(note(MusicNote::noteUpdate, 2, 2, 99));
  part.addNote(note(MusicNote::noteOff, 3, 2, 0));
  part.addNote(note(MusicNote::noteOff, 4, 7, 0));  // of no noteOn: stays
  part.addNote(note(MusicNote::noteOff, 5, 1, 0));
  part.combineNotes();
  const struct {
    int type;
    double time, duration;
    int key;
  } expected[] = {{MusicNote::noteDur, 0, 2, 60},
                  {MusicNote::noteDur, 0, 3, 64},
                  {MusicNote::noteDur, 1, 4, 62},
                  {MusicNote::noteUpdate, 2, MusicNote::noValue, 99},
                  {MusicNote::noteOff, 4, MusicNote::noValue, 0}};
  ASSERT_EQ(part.noteCount(), std::size(expected));
  for (std::size_t i = 0; i < part.noteCount(); ++i) {
    SCOPED_TRACE(i);
    const MusicNote& n = part.noteAt(i);
    EXPECT_EQ(n.noteType(), expected[i].type);
    EXPECT_EQ(n.timeTag(), expected[i].time);
    if (std::isnan(expected[i].duration))
      EXPECT_TRUE(std::isnan(n.duration()));
    else
      EXPECT_EQ(n.duration(), expected[i].duration);
    EXPECT_EQ(n.keyNumber(), expected[i].key);  // the noteOn's parameters
  }
}

TEST(MusicPart, ANoteOffEarlierThanItsNoteOnEndsNothing) {
  ns::MusicPart part;
  part.addNote(note(MusicNote::noteOn, 3, 1));
  part.addNote(note(MusicNote::noteOff, 1, 1));
  part.combineNotes();
  ASSERT_EQ(part.noteCount(), 2u);
  EXPECT_EQ(part.noteAt(0).noteType(), MusicNote::noteOn);
  part.sortNotes();
  part.combineNotes();  // sorted, the noteOff comes first and still ends nothing
  EXPECT_EQ(part.noteAt(1).noteType(), MusicNote::noteOn);
}

TEST(MusicPart, NotesAddedAfterJoiningJoinToo) {
  ns::MusicPart part;
  part.addNote(note(MusicNote::noteOn, 0, 1, 60));
  part.addNote(note(MusicNote::noteOff, 1, 1, 0));
  part.newNote(MusicNote::noteOn, 1, 2).setPar(ns::par::keyNum, MusicValue::integer(62));
  part.combineNotes();  // the noteOn of tag 2 moves up to the noteOff's place
  part.addNote(note(MusicNote::noteOff, 3, 2, 0));
  part.combineNotes();
  ASSERT_EQ(part.noteCount(), 2u);
  for (const auto& [i, key, duration] : {std::tuple{0u, 60, 1.0}, {1u, 62, 2.0}}) {
    EXPECT_EQ(part.noteAt(i).noteType(), MusicNote::noteDur);
    EXPECT_EQ(part.noteAt(i).keyNumber(), key);
    EXPECT_EQ(part.noteAt(i).duration(), duration);
  }
}

// Parts of many tags, in time order or not, joined as the rule reads: each
// noteOff in turn ends the first noteOn before it of its tag, not later in
// time, that none ended yet. Few tags make long waits, many make the tags
// collide when looked up.
TEST(MusicPart, CombiningManyTagsFollowsTheRule) {
  // Tags drawn below a bound, times sorted or not, and noteOns the given
  // share in a hundred of the notes: none at all, or a few among noteOffs
  // of many tags no noteOn has.
  const struct {
    std::uint32_t tags;
    bool sorted;
    std::uint64_t onsIn100;
  } cases[] = {{3, false, 50},        {3, true, 50},        {40, true, 50},     {5000, true, 50},
               {1u << 31, false, 50}, {1u << 31, false, 0}, {1u << 31, true, 2}};
  for (const auto& [tags, sorted, onsIn100] : cases) {
    SCOPED_TRACE(std::to_string(tags) + ", noteOns " + std::to_string(onsIn100) + " in 100");
    std::uint64_t seed = tags;
    const auto below = [&seed](std::uint64_t n) {
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      return (seed >> 33) % n;
    };
    struct Plain {
      int type, tag;
      double time, duration = MusicNote::noValue;
      bool dropped = false;
    };
    std::vector<Plain> plain;
    for (int i = 0; i < 3000; ++i) {
      const int type = below(100) < onsIn100 ? MusicNote::noteOn : MusicNote::noteOff;
      const auto tag = static_cast<int>(below(tags) - tags / 2);
      plain.push_back({type, tag, sorted ? i / 4 : static_cast<double>(below(100))});
    }
    ns::MusicPart part;
    for (std::size_t i = 0; i < plain.size(); ++i)
      part.addNote(note(plain[i].type, plain[i].time, plain[i].tag, static_cast<int>(i % 128)));
    for (std::size_t off = 0; off < plain.size(); ++off) {
      if (plain[off].type != MusicNote::noteOff) continue;
      for (std::size_t on = 0; on < off; ++on)
        if (plain[on].type == MusicNote::noteOn && plain[on].tag == plain[off].tag &&
            plain[on].time <= plain[off].time) {
          plain[on] = {MusicNote::noteDur, plain[on].tag, plain[on].time,
                       plain[off].time - plain[on].time};
          plain[off].dropped = true;
          break;
        }
    }
    part.combineNotes();
    std::size_t at = 0;
    for (std::size_t i = 0; i < plain.size(); ++i) {
      if (plain[i].dropped) continue;
      ASSERT_LT(at, part.noteCount());
      const MusicNote& n = part.noteAt(at++);
      EXPECT_EQ(n.noteType(), plain[i].type) << i;
      EXPECT_EQ(n.keyNumber(), static_cast<int>(i % 128)) << i;
      if (plain[i].type == MusicNote::noteDur) {
        EXPECT_EQ(n.duration(), plain[i].duration) << i;
      }
    }
    EXPECT_EQ(at, part.noteCount());
  }
}

TEST(MusicNote, KeyAndFrequencyComeFromEitherParameter) {
  const struct {
    int keyNum;        // 0 for none
    double frequency;  // 0 for none
    int key;
    double expected;
  } cases[] = {
      {60, 0, 60, 261.6255653005986},
      {0, 440, 69, 440},
      {0, 452, 69, 452},  // the nearest key
      {0, 8.0, 0, 8.0},   // within half a semitone of key 0
      {0, 7.5, MusicNote::noKey, 7.5},
      {0, 20000, MusicNote::noKey, 20000},
      {0, -3, MusicNote::noKey, MusicNote::noValue},
      {200, 0, MusicNote::noKey, MusicNote::noValue},
      {69, 300, 69, 300},  // each parameter answers for itself
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keyNum + c.frequency);
    MusicNote n;
    if (c.keyNum) n.setPar(ns::par::keyNum, MusicValue::integer(c.keyNum));
    if (c.frequency) n.setPar(ns::par::freq, MusicValue::real(c.frequency));
    EXPECT_EQ(n.keyNumber(), c.key);
    if (std::isnan(c.expected))
      EXPECT_TRUE(std::isnan(n.frequency()));
    else
      EXPECT_NEAR(n.frequency(), c.expected, 1e-9);
  }
}

TEST(MusicNote, ParametersReadAsRealIntegerAndText) {
  MusicNote n;
  n.setPar(200, MusicValue::real(3e10));
  n.setPar(17, MusicValue::real(-7.9));
  n.setPar(30, MusicValue::text(" 0.25 "));
  n.setPar(151, MusicValue::text("words"));
  EXPECT_EQ(n.parAsInt(200), std::numeric_limits<std::int32_t>::max());  // held to 32 bits
  EXPECT_EQ(n.parAsInt(17), -7);
  EXPECT_EQ(n.parAsDouble(30), 0.25);
  EXPECT_TRUE(MusicValue::isNoValue(n.parAsDouble(151)));
  EXPECT_EQ(n.parAsInt(151), 0);
  EXPECT_EQ(n.parAsString(17)->str(), "-7.9");
  EXPECT_TRUE(MusicValue::isNoValue(n.parAsDouble(5)));
  EXPECT_FALSE(n.parAsString(5));
  // The numbers present, rising, then 0; more than fit in the note itself.
  for (int number : {1, 99, 2}) n.setPar(number, MusicValue::integer(number));
  n.removePar(99);
  auto it = n.parameterIterator();
  for (int number : {1, 2, 17, 30, 151, 200, 0}) EXPECT_EQ(it.next(), number);
  EXPECT_EQ(it.next(), 0);
}

TEST(MusicNote, CopiesAndMovesShareTheTextsOfItsParameters) {
  const ns::Ref<ns::String> words = ns::String::with("words");
  const auto held = words->retainCount();
  {
    // Texts in the note itself and, past its first few, beside it.
    for (const int count : {1, 7}) {
      SCOPED_TRACE(count);
      MusicNote n;
      for (int number = 1; number <= count; ++number) n.setPar(number, MusicValue::text(words));
      MusicNote copy = n;
      MusicNote moved = std::move(n);
      copy = moved;
      moved = std::move(copy);
      MusicValue value = *moved.parameter(count);
      const MusicValue& same = value;
      value = same;
      EXPECT_EQ(words->retainCount(), held + static_cast<unsigned>(count) + 1);
      for (int number = 1; number <= count; ++number)
        EXPECT_EQ(moved.parAsString(number).get(), words.get());
    }
  }
  EXPECT_EQ(words->retainCount(), held);
}

TEST(TuningSystem, RetuningKeepsEveryFrequencyPositive) {
  ns::TuningSystem t;
  EXPECT_FALSE(t.setKeyFrequency(69, 0));
  EXPECT_FALSE(t.setKeyFrequency(128, 440));
  EXPECT_FALSE(t.transpose(1e6));
  EXPECT_TRUE(t == ns::TuningSystem::equalTempered());
  ASSERT_TRUE(t.setKeyFrequency(60, 250));
  EXPECT_DOUBLE_EQ(*t.frequencyOfKey(72), 500);
  EXPECT_EQ(t.keyOfFrequency(251), 60);
  ASSERT_TRUE(t.transpose(-12));
  EXPECT_DOUBLE_EQ(*t.frequencyOfKey(72), 250);
  EXPECT_FALSE(t.frequencyOfKey(-1));
  // A full bend moves by the sensitivity; bends beyond the MIDI range are its ends.
  EXPECT_DOUBLE_EQ(ns::bendFrequency(440, 8192, 1), 440);
  EXPECT_DOUBLE_EQ(ns::bendFrequency(440, 12288, 2), 440 * std::exp2(1 / 12.0));
  EXPECT_DOUBLE_EQ(ns::bendFrequency(440, 1 << 30, 1), ns::bendFrequency(440, 16383, 1));
}

}  // namespace
