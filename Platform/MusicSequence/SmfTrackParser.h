#pragma once
// Parses the body of one track chunk ("MTrk") into events.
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
  // In playing order, stamped in beats, unless inTicks: then the time map
  // needs the tempo changes of more than this track, and time stamps and
  // note durations hold ticks until stampInBeats.
  std::vector<MusicEvent> events;
  bool inTicks = true;
  // The track's well-formed tempo meta events (three data bytes or more, not 0).
  std::vector<SmfTempoChange> tempoChanges;

  // Turns held ticks into beats by the map (nothing to do unless inTicks).
  void stampInBeats(const SmfTimeMap& map);
};

class SmfTrackParser {
 public:
  // Each track is stamped in beats by the map once it is parsed, unless the
  // map converts SMPTE ticks, which take the tempo changes of every track.
  SmfTrackParser(std::size_t eventLimit, const SmfTimeMap& map);

  // Raises ns::Exception (ParseErrorException) for a malformed or truncated
  // track, and for one whose events pass the limit.
  SmfParsedTrack parse(SmfCursor body);

  // The notes sounding on one channel and key, oldest first, as a list
  // through their events; noNote when none sounds.
  struct Sounding {
    std::uint32_t oldest;
    std::uint32_t newest;
  };
  static constexpr std::uint32_t noNote = UINT32_MAX;
  static constexpr std::size_t keys = 16 * 128;

 private:
  std::size_t eventLimit_;
  const SmfTimeMap& map_;
  std::size_t events_ = 0;  // of all tracks parsed so far
  std::array<Sounding, keys> sounding_;
};

}  // namespace ns
