#pragma once
// A music sequence: a tempo track and the ordinary tracks, filled from the
// bytes of a standard MIDI file (formats 0, 1 and 2) or built by hand.
//
// Every track chunk of the file becomes one ordinary track, in file order,
// with its events as the file holds them (notes paired into note messages
// that carry their duration). The tempo track holds the tempo map: one tempo
// event in beats per minute for every well-formed tempo meta event of the
// file, whichever track it stands in. Times count in beats.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "Platform/MusicSequence/MusicTrack.h"

namespace ns {

using MusicSequenceLoadFlags = std::uint32_t;
inline constexpr MusicSequenceLoadFlags MusicSequenceLoadDefaults = 0;

class MusicSequence {
 public:
  // Replaces the sequence's tracks by those of the file. A malformed file
  // raises ns::Exception (ParseErrorException) saying what is wrong and at
  // which byte offset, and leaves the sequence as it was. Only the default
  // load flags are known; others raise InvalidArgumentException.
  void loadSMFData(std::span<const std::uint8_t> bytes,
                   MusicSequenceLoadFlags flags = MusicSequenceLoadDefaults);

  // A file of more events than this (in all its tracks) is refused before
  // memory is taken for them; no real file comes near the default.
  static constexpr std::size_t defaultEventLimit = 20'000'000;
  void setEventLimit(std::size_t limit) { eventLimit_ = limit; }
  std::size_t eventLimit() const { return eventLimit_; }

  std::size_t trackCount() const { return tracks_.size(); }
  // The ordinary track of that index, or null past the last one.
  const MusicTrack* track(std::size_t index) const {
    return index < tracks_.size() ? &tracks_[index] : nullptr;
  }
  const MusicTrack& tempoTrack() const { return tempoTrack_; }

  // Building by hand. A new track's reference holds until the next newTrack.
  MusicTrack& newTrack() { return tracks_.emplace_back(); }
  MusicTrack* track(std::size_t index) {
    return index < tracks_.size() ? &tracks_[index] : nullptr;
  }
  MusicTrack& tempoTrack() { return tempoTrack_; }

 private:
  MusicTrack tempoTrack_;
  std::vector<MusicTrack> tracks_;
  std::size_t eventLimit_ = defaultEventLimit;
};

}  // namespace ns
