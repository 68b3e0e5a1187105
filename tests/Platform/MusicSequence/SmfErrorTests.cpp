#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "Platform/Foundation/Exception.h"
#include "Platform/MusicSequence/MusicSequence.h"
#include "tests/Platform/MusicSequence/SmfBytes.h"

using namespace ns;

namespace {

// A header of format 0, one track, 96 ticks per quarter note (14 bytes),
// followed by a track chunk whose body starts at byte offset 22.
smf::Bytes withTrackBody(const smf::Bytes& body) {
  smf::Bytes out = smf::header(0, 1, 96);
  smf::append(out, smf::chunk("MTrk", body));
  return out;
}

smf::Bytes concat(smf::Bytes a, const smf::Bytes& b) {
  smf::append(a, b);
  return a;
}

// The refusal of the bytes; fails the test when they load.
Exception refusalOf(MusicSequence& s, const smf::Bytes& bytes, MusicSequenceLoadFlags flags = 0) {
  try {
    s.loadSMFData(bytes, flags);
  } catch (const Exception& e) {
    return e;
  }
  ADD_FAILURE() << "loaded";
  return Exception("", "");
}

struct BadFile {
  const char* what;
  smf::Bytes bytes;
  std::size_t offset;
  const char* reason;  // a part of the message
};

const BadFile badFiles[] = {
    {"empty", {}, 0, "missing header chunk \"MThd\""},
    {"other format", smf::chunk("RIFF", {1, 2, 3, 4, 5, 6}), 0, "missing header chunk"},
    {"short header", smf::chunk("MThd", {0, 0, 0, 1}), 4, "header chunk of 4 bytes, 6 needed"},
    {"truncated header", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1}, 8, "truncated header chunk"},
    {"unknown format", smf::header(3, 1, 96), 8, "unknown format 3"},
    {"division of 0", smf::header(0, 1, 0), 12, "division of 0 ticks per quarter note"},
    {"drop frame", smf::header(0, 1, 0xE350), 12, "30 drop-frame"},
    {"odd frame rate", smf::header(0, 1, 0xE950), 12, "unknown SMPTE frame rate of 23"},
    {"no ticks per frame", smf::header(0, 1, 0xE700), 12, "0 ticks per frame"},
    {"missing track", smf::header(1, 2, 96), 14, "file ends after 0 of 2 tracks"},
    {"truncated chunk header", concat(smf::header(0, 1, 96), {'M', 'T', 'r'}), 14,
     "truncated chunk header"},
    {"chunk past the end", concat(smf::header(0, 1, 96), {'M', 'T', 'r', 'k', 0, 0, 1, 0, 0}), 14,
     "chunk \"MTrk\" of 256 bytes runs past the end of the file (1 bytes left)"},
    {"garbage", concat(smf::header(0, 1, 96), {0x00, 0xFF, 0x13, 0x80, 0, 0, 0, 0}), 14,
     "garbage where a chunk should begin (00 ff 13 80)"},
    {"bad variable-length number", withTrackBody({0x81, 0x82, 0x83, 0x84, 0x05, 0x90, 60, 1}), 22,
     "bad variable-length number (delta time)"},
    {"truncated variable-length number", withTrackBody({0x00, 0x90, 60, 1, 0x81}), 26,
     "truncated delta time"},
    {"meta past its track", withTrackBody({0x00, 0xFF, 0x01, 0x05, 'a', 'b'}), 26,
     "truncated meta event data: 5 bytes needed, 2 left"},
    {"sysex past its track", withTrackBody({0x00, 0xF0, 0x7F}), 25, "truncated system-exclusive"},
    {"no running status", withTrackBody({0x00, 0x3C, 0x40}), 23,
     "data byte 0x3c without a running status"},
    {"sysex ends running status",
     withTrackBody({0x00, 0x90, 60, 1, 0x00, 0xF0, 0x01, 0xF7, 0x00, 0x3C, 0x00}), 31,
     "without a running status"},
    {"status where data belongs", withTrackBody({0x00, 0x90, 0x3C, 0x90, 0x3C, 0x40}), 25,
     "status byte 0x90 where a data byte was expected"},
    {"system message in a file", withTrackBody({0x00, 0xF8}), 23, "unexpected status byte 0xf8"},
    // The same faults with the rest of a track after them.
    {"no running status, mid-track", withTrackBody({0x00, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00}), 23,
     "data byte 0x3c without a running status"},
    {"sysex ends running status, mid-track",
     withTrackBody({0x00, 0x90, 60, 1, 0x00, 0xF0, 0x01, 0xF7, 0x81, 0x00, 0x3C, 0x00, 0, 0}), 32,
     "data byte 0x3c without a running status"},
    {"status where the first data byte belongs",
     withTrackBody({0x00, 0x90, 0xB0, 0x3C, 0x40, 0x00, 0x00}), 24,
     "status byte 0xb0 where a data byte was expected"},
    {"system message mid-track", withTrackBody({0x81, 0x00, 0xF8, 0x00, 0x00, 0x00}), 24,
     "unexpected status byte 0xf8"},
    {"truncated channel message", withTrackBody({0x00, 0x90, 0x3C}), 25,
     "truncated channel message data"},
};

}  // namespace

TEST(SmfErrors, NameTheFaultAndItsByteOffset) {
  for (const BadFile& f : badFiles) {
    SCOPED_TRACE(f.what);
    MusicSequence s;
    const Exception e = refusalOf(s, f.bytes);
    EXPECT_EQ(e.name(), ParseErrorException);
    EXPECT_EQ(e.offset(), f.offset) << e.reason();
    EXPECT_NE(e.reason().find(f.reason), std::string::npos) << e.reason();
    EXPECT_TRUE(e.reason().ends_with(" at byte offset " + std::to_string(f.offset))) << e.reason();
  }
}

TEST(SmfErrors, AFailedLoadLeavesTheSequenceAsItWas) {
  const smf::Bytes good =
      withTrackBody({0x00, 0x90, 60, 1, 0x60, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0});
  MusicSequence s;
  ASSERT_NO_THROW(s.loadSMFData(good));
  // The first of two tracks is well formed, the second not: nothing of it is taken.
  smf::Bytes bad = smf::header(1, 2, 96);
  smf::append(bad, smf::chunk("MTrk", {0x00, 0x90, 61, 1}));
  smf::append(bad, smf::chunk("MTrk", {0x00, 0x3C}));
  refusalOf(s, bad);
  ASSERT_EQ(s.trackCount(), 1u);
  EXPECT_EQ(s.track(0)->events()[0].as<MIDINoteMessage>()->note, 60);

  const Exception flags = refusalOf(s, good, 1);
  EXPECT_EQ(flags.name(), InvalidArgumentException);
  EXPECT_EQ(flags.reason(), "unsupported load flags 0x1");
  EXPECT_FALSE(flags.offset());
}

// Running-status program changes: the most events a byte can carry.
smf::Bytes programChanges(int events) {
  smf::Bytes body{0x00, 0xC0, 0x05};
  for (int i = 1; i < events; ++i) smf::append(body, {0x00, 0x05});
  return withTrackBody(body);
}

TEST(SmfErrors, AFileOfMoreEventsThanTheLimitIsRefusedAtTheEventThatPassesIt) {
  MusicSequence s;
  EXPECT_EQ(s.eventLimit(), MusicSequence::defaultEventLimit);
  s.setEventLimit(1000);
  ASSERT_NO_THROW(s.loadSMFData(programChanges(1000)));
  EXPECT_EQ(s.track(0)->size(), 1000u);

  const Exception e = refusalOf(s, programChanges(1001));
  EXPECT_EQ(e.reason(),
            "more than 1000 events: the file passes the event limit at byte offset 2023");
  EXPECT_EQ(s.track(0)->size(), 1000u);  // the sequence as it was

  // The limit counts the events of every track together.
  smf::Bytes two = smf::header(1, 2, 96);
  for (int t = 0; t < 2; ++t) {
    smf::Track track;
    for (int i = 0; i < 501; ++i) track.event(0, {0xC0, 1});
    smf::append(two, track.chunk());
  }
  EXPECT_NE(refusalOf(s, two).reason().find("passes the event limit"), std::string::npos);
}

// The peak of the process's resident memory since the last reset, in kB.
long peakKilobytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
  return -1;
}

void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

TEST(SmfErrors, AFileOnePastTheLimitIsRefusedBeforeMemoryIsTakenForItsEvents) {
  constexpr int limit = 1'000'000;
  const smf::Bytes bytes = programChanges(limit + 1);  // 2 MB
  MusicSequence s;
  s.setEventLimit(limit);
  resetPeak();
  const long before = peakKilobytes();
  ASSERT_GT(before, 0);
  EXPECT_NE(refusalOf(s, bytes).reason().find("passes the event limit"), std::string::npos);
  // Its events, stored, would take over 50 MB.
  EXPECT_LT(peakKilobytes() - before, 16 * 1024);
}

TEST(SmfErrors, TheLimitCountsANoteAsOneEvent) {
  MusicSequence s;
  s.setEventLimit(1000);
  // 999 notes of a note-on and a note-off each, other events, the end.
  auto notes = [](int others) {
    smf::Track t;
    for (int i = 0; i < 999; ++i) t.event(0, {0x90, 60, 64}).event(1, {0x80, 60, 0});
    for (int i = 0; i < others; ++i) t.event(0, {0xC0, 1});
    return smf::file(0, 96, {t.end(0)});
  };
  ASSERT_NO_THROW(s.loadSMFData(notes(0)));
  EXPECT_EQ(s.track(0)->size(), 1000u);
  EXPECT_NE(refusalOf(s, notes(1)).reason().find("passes the event limit"), std::string::npos);
}
