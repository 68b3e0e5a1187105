#pragma once
// Parses the body of one track chunk ("MTrk") into events stamped in ticks.
//
// Running status is honoured; a system-exclusive event ends it, a meta event
// does not (files that lean on that are common). Note-ons are paired with
// note-offs first in, first out per channel and key; a note-on of velocity 0
// is a note-off; a note-off that ends no note stays a channel message; a note
// still sounding when the track ends lasts to the track's last tick. Parsing
// stops at the end-of-track meta event, which is kept as an event.

#include <cstdint>
#include <vector>

#include "Platform/MusicSequence/MusicEvent.h"
#include "Platform/MusicSequence/SmfCursor.h"
#include "Platform/MusicSequence/SmfTimeMap.h"

namespace ns {

struct SmfTickedEvent {
  std::uint64_t tick = 0;
  std::uint64_t endTick = 0;  // notes only: the tick of the note-off
  MusicEvent event;           // its time stamp and duration still unset
};

struct SmfParsedTrack {
  std::vector<SmfTickedEvent> events;
  // The track's well-formed tempo meta events (three data bytes or more, not 0).
  std::vector<SmfTempoChange> tempoChanges;
};

class SmfTrackParser {
 public:
  // Raises ns::Exception (ParseErrorException) for a malformed or truncated
  // track.
  static SmfParsedTrack parse(SmfCursor body);
};

}  // namespace ns
