#pragma once
// A track of a music sequence: its events in playing order (by time stamp,
// events of one time in the order they were added).

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "Platform/MusicSequence/MusicEvent.h"

namespace ns {

class MusicTrack {
 public:
  MusicTrack() = default;
  // A track of events already in playing order.
  explicit MusicTrack(std::vector<MusicEvent> inOrder) : events_(std::move(inOrder)) {}

  std::span<const MusicEvent> events() const { return events_; }
  std::size_t size() const { return events_.size(); }

  // Adds an event after every event of the same or an earlier time.
  void add(MusicEvent event);
  // No events, and their memory given back.
  void clear() { events_ = {}; }

 private:
  std::vector<MusicEvent> events_;
};

}  // namespace ns
