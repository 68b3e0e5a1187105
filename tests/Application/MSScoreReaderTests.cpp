#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "Application/MSScoreReader.h"
#include "Frameworks/Predicates/CompoundPredicate.h"
#include "Frameworks/Predicates/SimplePredicate.h"
#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Number.h"
#include "tests/Platform/MusicSequence/SmfBytes.h"

using namespace ns;

namespace {

// A value predicate as name, tag and value: "r:" a real, "i:" an integer,
// "t:" a text.
struct Child {
  std::string name;
  std::int64_t tag;
  std::string value;
  bool operator==(const Child&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Child& c) {
  return os << c.name << "/" << c.tag << "=" << c.value;
}

std::string valueText(const SimplePredicate& p) {
  const Object* v = p.value();
  if (auto* s = as<String>(v)) return "t:" + s->str();
  const auto* n = as<Number>(v);
  if (!n) return "?";
  return n->isReal() ? format("r:%g", n->doubleValue())
                     : format("i:%lld", (long long)n->longLongValue());
}

std::vector<Child> childrenOf(const GenericPredicate& event) {
  std::vector<Child> out;
  for (std::uint32_t i = 0; i < event.count(); ++i) {
    auto* p = as<SimplePredicate>(event.getValueAt(i));
    if (!p) return {};
    out.push_back({p->nameString(), p->tag(), valueText(*p)});
  }
  return out;
}

std::vector<std::string> namesOf(const GenericPredicate& list) {
  std::vector<std::string> out;
  for (std::uint32_t i = 0; i < list.count(); ++i)
    out.push_back(as<GenericPredicate>(list.getValueAt(i))->nameString());
  return out;
}

GenericPredicate& child(const GenericPredicate& list, std::uint32_t i) {
  return *as<GenericPredicate>(list.getValueAt(i));
}

Ref<CompoundPredicate> import(const smf::Bytes& bytes, double divident = 1.0) {
  MSScoreReader reader;
  reader.setBeatDivident(divident);
  return reader.makePredFromMusicSequenceDataWithName(bytes, nullptr);
}

}  // namespace

TEST(MSScoreReader, OneNoteBecomesAScoreWithScoreInfoAndAPart) {
  smf::Track t;
  t.event(0, {0x90, 60, 100}).event(480, {0x80, 60, 0}).end();
  const Ref<CompoundPredicate> score = import(smf::file(0, 480, {t}));
  ASSERT_TRUE(score);
  EXPECT_STREQ(score->nameString(), "Score");
  EXPECT_EQ(namesOf(*score), (std::vector<std::string>{"Score Info", "Part 1"}));
  EXPECT_EQ(child(*score, 0).count(), 0u);  // no tempo in the file
  const GenericPredicate& part = child(*score, 1);
  EXPECT_EQ(namesOf(part), (std::vector<std::string>{"Note", "Muted"}));
  EXPECT_EQ(childrenOf(child(part, 0)), (std::vector<Child>{{"E", 257, "r:0"},
                                                            {"H", 18, "i:60"},
                                                            {"L", 16, "t:100"},
                                                            {"D", 257, "r:1"},
                                                            {"Midi Channel", 143, "i:1"}}));
  EXPECT_EQ(childrenOf(child(part, 1)),
            (std::vector<Child>{{"E", 261, "r:1"}, {"Midi Track", 0x2F, "t:"}}));
}

TEST(MSScoreReader, TracksTempoAndMetaEventsKeepTheirOrderNamesAndTags) {
  smf::Track conductor, music;
  conductor.meta(0, 0x03, {'M'}).tempo(0, 500000).meta(0, 0x58, {6, 3, 24, 8}).end(960);
  music
      .event(0, {0x9F, 67, 64})  // channel 16
      .event(240, {0x8F, 67, 40})
      .meta(0, 0x59, {0xFD, 0x01})
      .end();
  const Ref<CompoundPredicate> score = import(smf::file(1, 480, {conductor, music}));
  ASSERT_TRUE(score);
  EXPECT_EQ(namesOf(*score), (std::vector<std::string>{"Score Info", "Part 1", "Part 2"}));
  const GenericPredicate& info = child(*score, 0);
  EXPECT_EQ(namesOf(info), (std::vector<std::string>{"Event"}));
  EXPECT_EQ(childrenOf(child(info, 0)),
            (std::vector<Child>{{"E", 0, "r:0"}, {"BPM", 148, "r:120"}}));

  const GenericPredicate& first = child(*score, 1);
  EXPECT_EQ(namesOf(first), (std::vector<std::string>{"Muted", "Tempo", "Muted", "Muted"}));
  EXPECT_EQ(childrenOf(child(first, 0)),
            (std::vector<Child>{{"E", 261, "r:0"}, {"Name", 3, "t:M"}}));
  EXPECT_EQ(childrenOf(child(first, 1)),
            (std::vector<Child>{{"E", 261, "r:0"}, {"BPM", 0x51, "t:120"}}));
  EXPECT_EQ(childrenOf(child(first, 2)),
            (std::vector<Child>{{"E", 261, "r:0"}, {"Time Signature", 0x58, "t:6/8"}}));

  const GenericPredicate& second = child(*score, 2);
  EXPECT_EQ(childrenOf(child(second, 0)), (std::vector<Child>{{"E", 257, "r:0"},
                                                              {"H", 18, "i:67"},
                                                              {"L", 16, "t:64"},
                                                              {"D", 257, "r:0.5"},
                                                              {"C", 17, "r:-24"},
                                                              {"Midi Channel", 143, "i:16"}}));
  EXPECT_EQ(childrenOf(child(second, 1)),
            (std::vector<Child>{{"E", 261, "r:0.5"}, {"Key Signature", 0x59, "t:eb"}}));
}

TEST(MSScoreReader, MetaTextsKeepTheirZeroBytes) {
  const struct {
    std::uint8_t type;
    std::vector<std::uint8_t> bytes;
    const char* name;
    std::string text;
  } cases[] = {
      {0x06, {0x00}, "Marker", std::string("\0", 1)},
      {0x01, {'a', 0x00, 'b'}, "Text", std::string("a\0b", 3)},
      {0x03, {0x00, 'M'}, "Name", std::string("\0M", 2)},
      {0x05, {'l', 'a', 0x00}, "Lyric", std::string("la\0", 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    smf::Track track;
    track.meta(0, c.type, c.bytes).end();
    const Ref<CompoundPredicate> score = import(smf::file(1, 480, {track}));
    ASSERT_TRUE(score);
    EXPECT_EQ(childrenOf(child(child(*score, 1), 0)),
              (std::vector<Child>{{"E", 261, "r:0"}, {c.name, c.type, "t:" + c.text}}));
  }
}

TEST(MSScoreReader, EventsOfEveryKind) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    MusicEvent event;
    const char* name;
    std::vector<Child> children;
  };
  const Case cases[] = {
      // Note-ons and note-offs that stayed channel messages, on any channel.
      {{1.5, MIDIChannelMessage{0x93, 60, 70}},
       "Muted",
       {{"E", 261, "r:1.5"}, {"H", 18, "i:60"}, {"L", 16, "t:70"}}},
      {{2, MIDIChannelMessage{0x85, 61, 40}},
       "Muted",
       {{"E", 261, "r:2"}, {"H", 18, "i:61"}, {"C", 17, "t:40"}}},
      {{2, MIDIChannelMessage{0x80, 62, 64}}, "Muted", {{"E", 261, "r:2"}, {"H", 18, "i:62"}}},
      {{2, MIDIChannelMessage{0x9A, 63, 0}}, "Muted", {{"E", 261, "r:2"}, {"H", 18, "i:63"}}},
      {{3, MIDIChannelMessage{0xB2, 7, 100}}, "Muted", {{"E", 261, "r:3"}}},
      {{4, MIDIRawData{{0xF0, 0x7E, 0xF7}}}, "Event", {{"E", 0, "r:4"}}},
      {{5, ExtendedTempoEvent{92.5}}, "Event", {{"E", 0, "r:5"}, {"BPM", 148, "r:92.5"}}},
      // A note without velocity and of unknown length.
      {{6, MIDINoteMessage{2, 64, 0, 30, nan}},
       "Note",
       {{"E", 257, "r:6"},
        {"H", 18, "i:64"},
        {"D", 257, "r:nan"},
        {"C", 17, "t:30"},
        {"Midi Channel", 143, "i:3"}}},
      {{7, MIDINoteMessage{0, 65, 50, 0, 0}},
       "Note",
       {{"E", 257, "r:7"}, {"H", 18, "i:65"}, {"L", 16, "t:50"}, {"Midi Channel", 143, "i:1"}}},
      {{8, MIDIMetaEvent{0x51, {0x07, 0xA1}}},
       "Tempo",
       {{"E", 261, "r:8"}, {"BPM", 0x51, "t: 7a1"}}},
  };
  MSScoreReader reader;
  for (const Case& c : cases) {
    MusicTrack track;
    track.add(c.event);
    const Ref<CompoundPredicate> p =
        reader.makePredFromEventWithName(MusicEventIterator(track), nullptr);
    EXPECT_STREQ(p->nameString(), c.name);
    EXPECT_EQ(childrenOf(*p), c.children) << c.name;
  }
}

TEST(MSScoreReader, AGivenNameReplacesTheEventNameAndTheTempoRenaming) {
  MusicTrack track;
  track.add({0, MIDIMetaEvent{0x51, {0x07, 0xA1, 0x20}}});
  MSScoreReader reader;
  EXPECT_STREQ(reader.makePredFromEventWithName(MusicEventIterator(track), "Given")->nameString(),
               "Given");
  EXPECT_STREQ(reader.makePredFromMusicTrackWithName(track, nullptr)->nameString(), "Part");
}

TEST(MSScoreReader, BeatDividentScalesOnsetsAndDurations) {
  smf::Track t;
  t.event(480, {0x90, 60, 100}).event(960, {0x80, 60, 0}).end();
  const Ref<CompoundPredicate> score = import(smf::file(0, 480, {t}), 2.0);
  const GenericPredicate& note = child(child(*score, 1), 0);
  EXPECT_DOUBLE_EQ(note.doubleValueOf("E"), 0.5);
  EXPECT_DOUBLE_EQ(note.doubleValueOf("D"), 1.0);
}

TEST(MSScoreReader, ASequenceWithoutTracksGivesScoreInfoOnly) {
  MusicSequence sequence;
  sequence.tempoTrack().add({0, ExtendedTempoEvent{60}});
  MSScoreReader reader;
  const Ref<CompoundPredicate> score =
      reader.makePredFromMusicSequenceWithName(sequence, "ignored");
  EXPECT_STREQ(score->nameString(), "Score");
  EXPECT_EQ(namesOf(*score), (std::vector<std::string>{"Score Info"}));
}

TEST(MSScoreReader, ABadFileRaisesWhyAndWhereForTheCaller) {
  std::vector<std::string> lines;
  log::ScopedSink sink([&](log::Level, std::string_view m) { lines.emplace_back(m); });
  smf::Bytes bytes = smf::header(0, 1, 96);
  smf::append(bytes, smf::chunk("MTrk", {0x00, 0x90, 60, 1, 0x00, 0x3C}));  // truncated
  try {
    import(bytes);
    FAIL() << "imported";
  } catch (const Exception& e) {
    EXPECT_EQ(e.name(), ParseErrorException);
    EXPECT_EQ(e.reason(),
              "truncated channel message data: 1 bytes needed, 0 left at byte offset 28");
    EXPECT_EQ(e.offset(), 28u);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"Cannot load SMF data into music sequence."}));
}

TEST(MSScoreReader, ImportsTheExampleScore) {
  const char* root = std::getenv("TQ_SOURCE_DIR");
  ASSERT_NE(root, nullptr);
  std::ifstream in(std::string(root) + "/examples/minuet-in-g.mid", std::ios::binary);
  const smf::Bytes bytes{std::istreambuf_iterator<char>(in), {}};
  const Ref<CompoundPredicate> score = import(bytes);
  ASSERT_TRUE(score);
  EXPECT_EQ(namesOf(*score),
            (std::vector<std::string>{"Score Info", "Part 1", "Part 2", "Part 3"}));
  EXPECT_EQ(score->getAllPredicatesOfNameString("Note")->count(), 64u + 37u);
  EXPECT_EQ(child(*score, 1).stringValueOf("Key Signature"), "G");
  EXPECT_EQ(child(*score, 1).stringValueOf("Time Signature"), "3/4");
  EXPECT_EQ(childrenOf(*score->getFirstPredicateOfNameString("Note")),
            (std::vector<Child>{{"E", 257, "r:0"},
                                {"H", 18, "i:74"},
                                {"L", 16, "t:80"},
                                {"D", 257, "r:1"},
                                {"C", 17, "r:-16"},
                                {"Midi Channel", 143, "i:1"}}));
}

TEST(MSScoreReader, AFileOfMoreEventsThanTheLimitIsRefusedWithTheLimitNamed) {
  log::ScopedSink quiet([](log::Level, std::string_view) {});
  smf::Track programChanges;
  programChanges.event(0, {0xC0, 5});
  for (int i = 1; i < 3000; ++i) programChanges.event(0, {5});  // running status
  MSScoreReader reader;
  reader.setEventLimit(2000);
  try {
    reader.makePredFromMusicSequenceDataWithName(smf::file(0, 96, {programChanges}), nullptr);
    FAIL() << "imported";
  } catch (const Exception& e) {
    EXPECT_NE(e.reason().find("more than 2000 events: the file passes the event limit"),
              std::string::npos)
        << e.reason();
  }
}
