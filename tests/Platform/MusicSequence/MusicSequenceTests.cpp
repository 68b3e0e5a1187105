#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <tuple>

#include "Platform/MusicSequence/MusicEventIterator.h"
#include "Platform/MusicSequence/MusicSequence.h"
#include "tests/Platform/MusicSequence/SmfBytes.h"

using namespace ns;

namespace {

MusicSequence load(const smf::Bytes& bytes) {
  MusicSequence s;
  EXPECT_NO_THROW(s.loadSMFData(bytes));
  return s;
}

std::vector<MIDINoteMessage> notesOf(const MusicTrack& t) {
  std::vector<MIDINoteMessage> out;
  for (const MusicEvent& e : t.events())
    if (auto* n = e.as<MIDINoteMessage>()) out.push_back(*n);
  return out;
}

using NoteFields = std::tuple<int, int, int, int, double>;

std::vector<NoteFields> fieldsOf(const MusicTrack& t) {
  std::vector<NoteFields> out;
  for (const MIDINoteMessage& n : notesOf(t))
    out.emplace_back(n.channel, n.note, n.velocity, n.releaseVelocity, n.duration);
  return out;
}

std::vector<double> timesOf(const MusicTrack& t) {
  std::vector<double> out;
  for (const MusicEvent& e : t.events()) out.push_back(e.timeStamp);
  return out;
}

}  // namespace

TEST(MusicSequence, PairsNotesIntoMessagesWithDurationInBeats) {
  smf::Track t;
  t.event(0, {0x90, 60, 100})        // note-on, channel 1
      .event(48000, {0x80, 60, 40})  // note-off with release velocity, 100 beats later
      .event(0, {0x93, 62, 90})      // channel 4
      .event(24000, {62, 0})         // a running note-on of velocity 0 ends it, 50 beats later
      .end(480);
  const MusicSequence s = load(smf::file(0, 480, {t}));
  ASSERT_EQ(s.trackCount(), 1u);
  const MusicTrack& track = *s.track(0);
  ASSERT_EQ(track.size(), 3u);  // two notes and the end of the track
  EXPECT_EQ(timesOf(track), (std::vector<double>{0.0, 100.0, 151.0}));
  // channel, key, velocity, release velocity, duration
  EXPECT_EQ(fieldsOf(track),
            (std::vector<NoteFields>{{0, 60, 100, 40, 100.0}, {3, 62, 90, 0, 50.0}}));
  EXPECT_EQ(track.events()[2].type(), MusicEventType::Meta);
  EXPECT_EQ(s.track(1), nullptr);
}

TEST(MusicSequence, NoteOffsEndTheOldestSoundingNoteOfTheirChannelAndKey) {
  smf::Track t;
  t.event(0, {0x90, 60, 10})
      .event(0, {0x91, 60, 20})    // same key, other channel
      .event(240, {0x90, 60, 30})  // second note-on of channel 1, key 60
      .event(240, {0x80, 60, 1})   // ends the first
      .event(480, {0x81, 60, 2})
      .event(0, {0x80, 60, 3})     // ends the second
      .event(0, {0x80, 60, 4})     // ends nothing: stays a channel message
      .event(0, {0x90, 64, 50})    // still sounding when the track ends,
      .event(480, {0x90, 64, 51})  // and so is this one of the same key
      .end(480);
  // The notes left sounding end with their track: the next one's note-off ends none.
  smf::Track next;
  next.event(0, {0x80, 64, 5}).end();
  const MusicSequence s = load(smf::file(1, 480, {t, next}));
  EXPECT_EQ(fieldsOf(*s.track(0)), (std::vector<NoteFields>{{0, 60, 10, 1, 1.0},
                                                            {1, 60, 20, 2, 2.0},
                                                            {0, 60, 30, 3, 1.5},
                                                            {0, 64, 50, 0, 2.0},
                                                            {0, 64, 51, 0, 1.0}}));
  for (const MusicEvent& stray : {s.track(0)->events()[3], s.track(1)->events()[0]}) {
    ASSERT_NE(stray.as<MIDIChannelMessage>(), nullptr);
    EXPECT_EQ(stray.as<MIDIChannelMessage>()->status, 0x80);
  }
  EXPECT_EQ(s.track(0)->events()[3].as<MIDIChannelMessage>()->data2, 4);
}

TEST(MusicSequence, HonoursRunningStatusAcrossMetaEventsAndReadsChannelMessages) {
  smf::Track t;
  t.event(0, {0xC2, 5})  // program change: one data byte
      .event(0, {7})     // running status
      .event(0, {0xB2, 7, 100})
      .meta(0, 0x01, {'x'})
      .event(0, {10, 64})            // still running status B2
      .event(0, {0xE2, 0x00, 0x40})  // pitch bend
      .event(0, {0x92, 60, 90})
      .event(480, {60, 0})  // running note-on of velocity 0
      .end();
  const MusicSequence s = load(smf::file(0, 96, {t}));
  std::vector<std::array<int, 3>> messages;
  for (const MusicEvent& e : s.track(0)->events())
    if (auto* m = e.as<MIDIChannelMessage>()) messages.push_back({m->status, m->data1, m->data2});
  EXPECT_EQ(messages,
            (std::vector<std::array<int, 3>>{
                {0xC2, 5, 0}, {0xC2, 7, 0}, {0xB2, 7, 100}, {0xB2, 10, 64}, {0xE2, 0, 0x40}}));
  const auto notes = notesOf(*s.track(0));
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].channel, 2);
  EXPECT_DOUBLE_EQ(notes[0].duration, 5.0);
}

TEST(MusicSequence, KeepsMetaAndSystemExclusiveBytes) {
  smf::Track t;
  t.meta(0, 0x03, {'P', 'i', 'a', 'n', 'o'})
      .event(0, {0xF0, 3, 0x43, 0x12, 0xF7})
      .event(0, {0xF7, 2, 0xF3, 0x01})  // escape: the bytes alone
      .end();
  const MusicSequence s = load(smf::file(0, 96, {t}));
  const auto events = s.track(0)->events();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].as<MIDIMetaEvent>()->metaEventType, 0x03);
  EXPECT_EQ(events[0].as<MIDIMetaEvent>()->data, (EventBytes{'P', 'i', 'a', 'n', 'o'}));
  EXPECT_EQ(events[1].type(), MusicEventType::MIDIRawData);
  EXPECT_EQ(events[1].as<MIDIRawData>()->data, (EventBytes{0xF0, 0x43, 0x12, 0xF7}));
  EXPECT_EQ(events[2].as<MIDIRawData>()->data, (EventBytes{0xF3, 0x01}));
  EXPECT_TRUE(events[3].as<MIDIMetaEvent>()->data.empty());
}

TEST(MusicSequence, TempoTrackHoldsTheTempoMapOfEveryTrack) {
  smf::Track conductor, music;
  conductor.tempo(0, 500000).tempo(960, 1000000).meta(0, 0x51, {0x07, 0xA1}).tempo(0, 0).end();
  music.event(0, {0x90, 60, 64}).tempo(240, 400000).event(0, {0x80, 60, 0}).end();
  const MusicSequence s = load(smf::file(1, 480, {conductor, music}));
  ASSERT_EQ(s.trackCount(), 2u);  // the conductor track stays an ordinary track
  std::vector<std::pair<double, double>> tempi;
  for (const MusicEvent& e : s.tempoTrack().events())
    tempi.emplace_back(e.timeStamp, e.as<ExtendedTempoEvent>()->bpm);
  // The short tempo meta event and the one of 0 microseconds are no tempo
  // changes, but stay in their track.
  EXPECT_EQ(tempi,
            (std::vector<std::pair<double, double>>{{0.0, 120.0}, {0.5, 150.0}, {2.0, 60.0}}));
  EXPECT_EQ(s.track(0)->size(), 5u);
}

TEST(MusicSequence, SmpteTicksBecomeBeatsThroughTheTempoMap) {
  // 25 frames of 40 ticks: 1000 ticks a second.
  const std::uint16_t division = 0xE728;
  smf::Track conductor, music;
  conductor.tempo(1000, 1000000).end();  // 60 beats per minute after one second
  music.event(0, {0x90, 60, 64})
      .event(2000, {0x80, 60, 0})
      .event(0, {0x90, 62, 64})  // sounds to the end of the track
      .event(500, {0xB0, 1, 1})
      .end(500);
  const MusicSequence s = load(smf::file(1, division, {conductor, music}));
  const MusicTrack& m = *s.track(1);
  EXPECT_DOUBLE_EQ(m.events()[0].as<MIDINoteMessage>()->duration, 3.0);  // 2 beats, then 1
  EXPECT_DOUBLE_EQ(m.events()[1].timeStamp, 3.0);
  EXPECT_DOUBLE_EQ(m.events()[1].as<MIDINoteMessage>()->duration, 1.0);
  EXPECT_DOUBLE_EQ(m.events()[2].timeStamp, 3.5);
  EXPECT_DOUBLE_EQ(s.tempoTrack().events()[0].timeStamp, 2.0);

  // In format 2 every pattern keeps its own tempo.
  const MusicSequence p = load(smf::file(2, division, {conductor, music}));
  EXPECT_DOUBLE_EQ(p.track(1)->events()[0].as<MIDINoteMessage>()->duration, 4.0);
}

TEST(MusicSequence, SkipsUnknownChunksAndIgnoresBytesAfterTheLastTrack) {
  smf::Track t;
  t.event(0, {0x90, 60, 64}).event(96, {0x80, 60, 0}).end();
  smf::Bytes bytes = smf::header(1, 2, 96);
  smf::append(bytes, smf::chunk("XFIH", {1, 2, 3}));
  smf::append(bytes, t.chunk());
  smf::append(bytes, smf::chunk("MThd", {0, 0, 0, 1, 0, 96}));  // a second header is unknown too
  smf::append(bytes, t.chunk());
  smf::append(bytes, {0, 0, 0});
  const MusicSequence s = load(bytes);
  EXPECT_EQ(s.trackCount(), 2u);
  EXPECT_EQ(notesOf(*s.track(1)).size(), 1u);
}

TEST(MusicSequence, LongerHeaderAndTrackWithoutEndAreAccepted) {
  smf::Bytes bytes = smf::chunk("MThd", {0, 0, 0, 1, 0, 96, 0xAA, 0xBB});
  smf::append(bytes, smf::Track().event(0, {0x90, 60, 64}).event(96, {0x80, 60, 0}).chunk());
  const MusicSequence s = load(bytes);
  ASSERT_EQ(s.trackCount(), 1u);
  EXPECT_EQ(notesOf(*s.track(0)).size(), 1u);
}

TEST(MusicEventIterator, WalksTheTrackInOrder) {
  MusicTrack track;
  MusicEventIterator none(track);
  EXPECT_FALSE(none.hasCurrentEvent());
  EXPECT_FALSE(none.hasNextEvent());
  none.nextEvent();
  EXPECT_FALSE(none.hasCurrentEvent());

  track.add({2.0, MIDIChannelMessage{0xB0, 1, 2}});
  track.add({1.0, MIDIChannelMessage{0xB0, 3, 4}});
  track.add({2.0, MIDIChannelMessage{0xB0, 5, 6}});  // after the earlier one of the same time
  MusicEventIterator it(track);
  std::vector<int> seen;
  bool more = it.hasCurrentEvent();
  while (more) {
    seen.push_back(it.eventInfo().as<MIDIChannelMessage>()->data1);
    more = it.hasNextEvent();
    it.nextEvent();
  }
  EXPECT_EQ(seen, (std::vector<int>{3, 1, 5}));
  EXPECT_FALSE(it.hasCurrentEvent());
}

TEST(MusicSequence, ReadsTheExampleScore) {
  const char* root = std::getenv("TQ_SOURCE_DIR");
  ASSERT_NE(root, nullptr);
  std::ifstream in(std::string(root) + "/examples/minuet-in-g.mid", std::ios::binary);
  const smf::Bytes bytes{std::istreambuf_iterator<char>(in), {}};
  const MusicSequence s = load(bytes);
  ASSERT_EQ(s.trackCount(), 3u);
  ASSERT_EQ(s.tempoTrack().size(), 1u);
  EXPECT_DOUBLE_EQ(s.tempoTrack().events()[0].as<ExtendedTempoEvent>()->bpm, 120.0);
  // Sixteen bars of three beats in each hand, ended by note-offs and by note-ons of velocity 0.
  for (const auto& [track, count] : {std::pair{1, 64}, std::pair{2, 37}}) {
    const MusicTrack& t = *s.track(track);
    ASSERT_EQ(notesOf(t).size(), static_cast<std::size_t>(count));
    double end = 0;
    for (const MusicEvent& e : t.events())
      if (auto* n = e.as<MIDINoteMessage>()) end = std::max(end, e.timeStamp + n->duration);
    EXPECT_DOUBLE_EQ(end, 48.0);
  }
  EXPECT_EQ(notesOf(*s.track(1))[0].releaseVelocity, 64);
  EXPECT_EQ(notesOf(*s.track(2))[0].releaseVelocity, 0);
}
