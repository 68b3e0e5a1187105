#pragma once
// Converts a standard MIDI file's ticks to beats. With a division in ticks per
// quarter note a beat is that many ticks. With a division in SMPTE frames the
// ticks count real time (frames per second times ticks per frame), which the
// tempo changes turn into beats; the tempo is 120 beats per minute until the
// first change. Only whole frame rates (24, 25 and 30 frames per second) give
// exact times, so 30 drop-frame and unknown rates are refused.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ns {

struct SmfTempoChange {
  std::uint64_t tick = 0;
  std::uint32_t microsecondsPerQuarter = 0;  // never 0
};

class SmfTimeMap {
 public:
  // Checks the header's division word; raises ParseErrorException at the
  // given offset (that of the division in the file) when it cannot be used.
  SmfTimeMap(std::uint16_t division, std::size_t divisionOffset);

  bool isSmpte() const { return ticksPerSecond_ != 0; }

  // Sets the tempo changes that SMPTE ticks are converted by; any order.
  void setTempoChanges(std::vector<SmfTempoChange> changes);

  double beats(std::uint64_t tick) const {
    return isSmpte() ? smpteBeats(tick) : static_cast<double>(tick) / ticksPerQuarter_;
  }

 private:
  double smpteBeats(std::uint64_t tick) const;

  struct Segment {
    std::uint64_t tick;
    double beats;  // beats at tick
    double beatsPerTick;
  };
  double ticksPerQuarter_ = 0;
  std::uint32_t ticksPerSecond_ = 0;
  std::vector<Segment> segments_;
};

}  // namespace ns
