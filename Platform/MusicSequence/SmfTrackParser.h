#pragma once
// Parses the body of one track chunk ("MTrk") into events and their ticks.
//
// Running status is honoured; a system-exclusive event ends it, a meta event
// does not (files that lean on that are common). Note-ons are paired with
// note-offs first in, first out per channel and key; a note-on of velocity 0
// is a note-off; a note-off that ends no note stays a channel message; a note
// still sounding when the track ends lasts to the track's last tick. Parsing
// stops at the end-of-track meta event, which is kept as an event.
//
// One parser serves every track of a file: it keeps its table of sounding
// notes between tracks, and it counts the events of all of them against the
// file's event limit, refusing the track that passes it. A track long enough
// to pass the limit is counted before memory is taken for its events.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Platform/MusicSequence/MusicEvent.h"
#include "Platform/MusicSequence/SmfCursor.h"
#include "Platform/MusicSequence/SmfTimeMap.h"

namespace ns {

struct SmfParsedTrack {
  std::vector<MusicEvent> events;    // time stamps and durations still unset
  std::vector<std::uint64_t> ticks;  // the tick of each event
  struct NoteEnd {
    std::uint32_t event;  // index of the note's event
    std::uint64_t tick;   // the tick of its note-off
  };
  std::vector<NoteEnd> noteEnds;
  // The track's well-formed tempo meta events (three data bytes or more, not 0).
  std::vector<SmfTempoChange> tempoChanges;
};

class SmfTrackParser {
 public:
  explicit SmfTrackParser(std::size_t eventLimit) : eventLimit_(eventLimit) {}

  // Raises ns::Exception (ParseErrorException) for a malformed or truncated
  // track, and for one whose events pass the limit.
  SmfParsedTrack parse(SmfCursor body);

 private:
  template <bool Counting>
  friend class SmfTrackWalk;

  // The notes sounding on one channel and key, oldest first: indices into
  // the track's note ends.
  struct Sounding {
    std::size_t head = 0;
    std::vector<std::uint32_t> notes;
    bool touched = false;  // listed in touched_ for this track
  };
  static constexpr std::size_t keys = 16 * 128;

  std::size_t eventLimit_;
  std::size_t events_ = 0;  // of all tracks parsed so far
  std::array<Sounding, keys> sounding_;
  std::vector<std::uint16_t> touched_;  // keys that had notes in this track
};

}  // namespace ns
