#pragma once
// What a score holds of a standard MIDI file, read through the music
// sequence: a part for each track, in track order; a note with a duration
// for every note message (key, velocity, release velocity when not 0,
// channel from 1); a mute for every other channel message, meta event and
// system-exclusive message that says something, with its MIDI parameters;
// the score's info note holds the first tempo. docs/score-files.md gives
// the parameters. Times and durations count in beats, or, with tempo
// evaluation, in seconds by the file's tempo map.

#include "Platform/MusicNotation/ScoreContents.h"
#include "Platform/MusicSequence/MusicSequence.h"

namespace ns {

class MidiSequenceScore {
 public:
  static ScoreContents contentsOf(const MusicSequence& sequence, bool evaluateTempo);
};

}  // namespace ns
