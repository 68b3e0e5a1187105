#pragma once
// A standard MIDI file shaped like played music rather than a grid: a
// conductor track and sixteen tracks whose keys, velocities, gaps and
// durations are drawn at random (a fixed seed), so that onsets of the parts
// rarely coincide and notes overlap the ones after them. Even tracks end
// their notes with running-status note-ons of velocity 0, odd tracks with
// note-offs of a release velocity drawn at random too.

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "bench/EighthNotes.h"
#include "tests/Platform/MusicSequence/SmfBytes.h"

namespace played {

constexpr int tracks = eighths::tracks;
constexpr int division = 480;  // ticks per quarter note, as in the eighth-note file

// One track's notes as timed messages in playing order, a note-off before a
// note-on of the same tick.
struct Message {
  std::uint32_t tick;
  std::uint8_t status, data1, data2;
};

inline std::vector<Message> trackMessages(int t, int notes, std::mt19937& random) {
  const auto draw = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  const bool noteOffs = t % 2 == 1;
  std::vector<Message> out;
  out.reserve(2 * static_cast<std::size_t>(notes));
  std::uint32_t tick = 0;
  for (int i = 0; i < notes; ++i) {
    // One gap in eight is 0: a chord within the part.
    tick += draw(0, 7) == 0 ? 0 : static_cast<std::uint32_t>(draw(1, division - 1));
    const auto key = static_cast<std::uint8_t>(draw(21, 108));
    const auto off = tick + static_cast<std::uint32_t>(draw(1, 2 * division - 1));
    out.push_back({tick, std::uint8_t(0x90 | t), key, static_cast<std::uint8_t>(draw(1, 127))});
    if (noteOffs)
      out.push_back({off, std::uint8_t(0x80 | t), key, static_cast<std::uint8_t>(draw(0, 127))});
    else
      out.push_back({off, std::uint8_t(0x90 | t), key, 0});
  }
  const auto isOff = [](const Message& m) { return (m.status & 0xF0) == 0x80 || m.data2 == 0; };
  std::stable_sort(out.begin(), out.end(), [&](const Message& a, const Message& b) {
    return a.tick != b.tick ? a.tick < b.tick : isOff(a) && !isOff(b);
  });
  return out;
}

// Notes i = t, t + 16, ... sound in track t, as in the eighth-note file.
inline smf::Bytes midiFile(int notes) {
  std::mt19937 random(20261227);
  smf::Bytes out = eighths::fileStart();
  for (int t = 0; t < tracks; ++t) {
    smf::Track track = eighths::partStart(t);
    std::uint32_t tick = 0;
    std::uint8_t status = 0;
    for (const Message& m : trackMessages(t, (notes - t + tracks - 1) / tracks, random)) {
      // Running status, as files commonly write it.
      if (m.status == status)
        track.event(m.tick - tick, {m.data1, m.data2});
      else
        track.event(m.tick - tick, {m.status, m.data1, m.data2});
      tick = m.tick;
      status = m.status;
    }
    smf::append(out, track.end().chunk());
  }
  return out;
}

}  // namespace played
