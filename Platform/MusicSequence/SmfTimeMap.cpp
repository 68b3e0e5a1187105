#include "Platform/MusicSequence/SmfTimeMap.h"

#include <algorithm>

#include "Platform/Foundation/CLocale.h"
#include "Platform/MusicSequence/SmfCursor.h"

namespace ns {

namespace {
constexpr std::uint32_t defaultMicrosecondsPerQuarter = 500000;  // 120 beats per minute
}

SmfTimeMap::SmfTimeMap(std::uint16_t division, std::size_t divisionOffset) {
  if (!(division & 0x8000)) {
    if (division == 0) SmfCursor::failAt(divisionOffset, "division of 0 ticks per quarter note");
    ticksPerQuarter_ = division;
    return;
  }
  const int framesPerSecond = -static_cast<std::int8_t>(division >> 8);
  const unsigned ticksPerFrame = division & 0xFF;
  if (framesPerSecond == 29)
    SmfCursor::failAt(divisionOffset,
                      "SMPTE division at 30 drop-frame (29.97 frames per second) cannot be "
                      "converted to beats exactly");
  if (framesPerSecond != 24 && framesPerSecond != 25 && framesPerSecond != 30)
    SmfCursor::failAt(divisionOffset,
                      format("unknown SMPTE frame rate of %d frames per second", framesPerSecond));
  if (ticksPerFrame == 0) SmfCursor::failAt(divisionOffset, "SMPTE division of 0 ticks per frame");
  ticksPerSecond_ = static_cast<std::uint32_t>(framesPerSecond) * ticksPerFrame;
  setTempoChanges({});
}

void SmfTimeMap::setTempoChanges(std::vector<SmfTempoChange> changes) {
  if (!isSmpte()) return;
  std::stable_sort(
      changes.begin(), changes.end(),
      [](const SmfTempoChange& a, const SmfTempoChange& b) { return a.tick < b.tick; });
  const auto beatsPerTick = [this](std::uint32_t usPerQuarter) {
    return 1e6 / (static_cast<double>(ticksPerSecond_) * usPerQuarter);
  };
  segments_.assign(1, Segment{0, 0.0, beatsPerTick(defaultMicrosecondsPerQuarter)});
  for (const SmfTempoChange& c : changes) {
    Segment& last = segments_.back();
    const double at = last.beats + static_cast<double>(c.tick - last.tick) * last.beatsPerTick;
    // Of several changes at one tick the last one holds.
    if (c.tick == last.tick) {
      last.beatsPerTick = beatsPerTick(c.microsecondsPerQuarter);
    } else {
      segments_.push_back(Segment{c.tick, at, beatsPerTick(c.microsecondsPerQuarter)});
    }
  }
}

double SmfTimeMap::smpteBeats(std::uint64_t tick) const {
  auto it = std::upper_bound(segments_.begin(), segments_.end(), tick,
                             [](std::uint64_t t, const Segment& s) { return t < s.tick; });
  const Segment& s = *std::prev(it);  // the first segment starts at tick 0
  return s.beats + static_cast<double>(tick - s.tick) * s.beatsPerTick;
}

}  // namespace ns
