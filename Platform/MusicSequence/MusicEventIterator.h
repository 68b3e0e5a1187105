#pragma once
// Walks the events of one track in order. The track must outlive the iterator
// and stay unchanged while it is walked.

#include <cstddef>

#include "Platform/MusicSequence/MusicTrack.h"

namespace ns {

class MusicEventIterator {
 public:
  explicit MusicEventIterator(const MusicTrack& track) : track_(track) {}

  bool hasCurrentEvent() const { return index_ < track_.size(); }
  bool hasNextEvent() const { return index_ + 1 < track_.size(); }
  // Moves on by one event; past the last one hasCurrentEvent answers false.
  void nextEvent() {
    if (hasCurrentEvent()) ++index_;
  }
  // The event the iterator stands on; only while hasCurrentEvent.
  const MusicEvent& eventInfo() const { return track_.events()[index_]; }

 private:
  const MusicTrack& track_;
  std::size_t index_ = 0;
};

}  // namespace ns
