// A standard MIDI file read into a score: a part per track, its notes with
// durations and every other message as a mute with its MIDI parameters.
#include <gtest/gtest.h>

#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Log.h"
#include "Platform/MusicNotation/MusicParameters.h"
#include "Platform/MusicNotation/MusicScore.h"
#include "tests/Platform/MusicSequence/SmfBytes.h"

using ns::MusicNote;
namespace par = ns::par;

namespace {

smf::Bytes twoTracks() {
  return smf::file(1, 480,
                   {smf::Track()
                        .meta(0, 0x03, {'T', 'i', 't', 'l', 'e'})
                        .tempo(0, 500000)
                        .meta(0, 0x58, {12, 3, 24, 8})
                        .meta(0, 0x59, {0xFD, 1})
                        .tempo(960, 250000)
                        .end(),
                    smf::Track()
                        .event(0, {0xC2, 5})
                        .event(0, {0x92, 60, 100})
                        .event(480, {0x82, 60, 40})
                        .event(0, {0xB2, 7, 90})
                        .event(0, {0xB2, 126, 1})
                        .event(0, {0xE2, 0x00, 0x60})
                        .event(0, {0xD2, 33})
                        .event(0, {0x92, 64, 80})
                        .event(960, {0x92, 64, 0})
                        .end()});
}

TEST(MidiSequenceScore, EveryTrackBecomesAPartOfNotesAndMutes) {
  ns::MusicScore score;
  ns::MusicScore::setMidiTempoEvaluation(false);
  score.readMidiData(twoTracks());
  ns::MusicScore::setMidiTempoEvaluation(true);
  EXPECT_EQ(score.infoNote().parAsDouble(par::tempo), 120);
  ASSERT_EQ(score.partCount(), 2u);
  const ns::MusicPart& conductor = score.partAt(0);
  EXPECT_EQ(conductor.infoNote().parAsString(par::title)->str(), "Title");
  ASSERT_EQ(conductor.noteCount(), 5u);  // title, tempo, signatures, tempo; no end of track
  EXPECT_EQ(conductor.noteAt(1).parAsDouble(par::tempo), 120);
  EXPECT_EQ(conductor.noteAt(2).parAsString(par::timeSignature)->str(), "c 3");
  EXPECT_EQ(conductor.noteAt(3).parAsString(par::keySignature)->str(), "-3 1");
  EXPECT_EQ(conductor.noteAt(4).parAsDouble(par::tempo), 240);

  const ns::MusicPart& voice = score.partAt(1);
  ASSERT_EQ(voice.noteCount(), 7u);
  const MusicNote& program = voice.noteAt(0);
  EXPECT_EQ(program.noteType(), MusicNote::mute);
  EXPECT_EQ(program.parAsInt(par::programChange), 5);
  EXPECT_EQ(program.parAsInt(par::midiChan), 3);
  const MusicNote& first = voice.noteAt(1);
  EXPECT_EQ(first.noteType(), MusicNote::noteDur);
  EXPECT_EQ(first.keyNumber(), 60);
  EXPECT_EQ(first.parAsInt(par::velocity), 100);
  EXPECT_EQ(first.parAsInt(par::relVelocity), 40);
  EXPECT_EQ(first.parAsInt(par::midiChan), 3);
  EXPECT_EQ(first.duration(), 1);  // beats: tempo evaluation is off here
  const struct {
    int number, value;
  } controls[] = {
      {par::controlChange, 7}, {par::chanMode, 7}, {par::pitchBend, 0x3000}, {par::afterTouch, 33}};
  for (std::size_t i = 0; i < std::size(controls); ++i)
    EXPECT_EQ(voice.noteAt(2 + i).parAsInt(controls[i].number), controls[i].value) << i;
  EXPECT_EQ(voice.noteAt(3).parAsInt(par::monoChans), 1);
  const MusicNote& last = voice.noteAt(6);
  EXPECT_EQ(last.timeTag(), 1);
  EXPECT_EQ(last.duration(), 2);
  EXPECT_FALSE(last.isParPresent(par::relVelocity));
}

TEST(MidiSequenceScore, TempoEvaluationCountsSeconds) {
  ns::MusicScore score;
  ASSERT_TRUE(ns::MusicScore::midiTempoEvaluation());  // the framework's default
  score.readMidiData(twoTracks());
  // 120 beats a minute until beat 2, 240 after it.
  const MusicNote& last = score.partAt(1).noteAt(6);
  EXPECT_DOUBLE_EQ(last.timeTag(), 0.5);
  EXPECT_DOUBLE_EQ(last.duration(), 0.5 + 0.25);
}

TEST(MidiSequenceScore, ABrokenFileRaisesItsByteOffset) {
  const ns::log::ScopedSink quiet([](ns::log::Level, std::string_view) {});
  ns::MusicScore score;
  smf::Bytes bytes = twoTracks();
  bytes.resize(30);
  try {
    score.readMidiData(bytes);
    ADD_FAILURE();
  } catch (const ns::Exception& e) {
    EXPECT_TRUE(e.offset());
    EXPECT_EQ(e.line(), 0u);
  }
  EXPECT_EQ(score.partCount(), 0u);
}

}  // namespace
