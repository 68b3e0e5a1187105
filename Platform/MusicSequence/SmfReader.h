#pragma once
// Reads a whole standard MIDI file: the header chunk ("MThd": format 0, 1 or
// 2, track count, division), then the chunks after it. Track chunks ("MTrk")
// are parsed until the header's number of tracks has been read; chunks of
// any other type are skipped, and whatever follows the last announced track
// is ignored. Files of format 0 and 1 share one tempo map; in format 2 every
// track is an independent pattern with a tempo map of its own.

#include <cstddef>
#include <cstdint>
#include <span>

#include "Platform/MusicSequence/MusicSequence.h"

namespace ns {

class SmfReader {
 public:
  // Raises ns::Exception (ParseErrorException) naming the fault and its byte
  // offset, also for a file of more events than the limit.
  static MusicSequence read(std::span<const std::uint8_t> bytes, std::size_t eventLimit);
};

}  // namespace ns
