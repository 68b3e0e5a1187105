#pragma once
// The notes the import benchmarks read: eighth notes in sixteen parts that
// sound together, each on its own channel with a program change and a
// controller, keys and velocities varying from note to note. As a standard
// MIDI file (note-offs in running status, as files commonly write them) and
// as a score file holding the same notes, times and durations in beats.

#include <cstdint>
#include <string>

#include "Platform/Foundation/CLocale.h"
#include "tests/Platform/MusicNotation/ScoreFileOpening.h"
#include "tests/Platform/MusicSequence/SmfBytes.h"

namespace eighths {

constexpr int tracks = 16;

inline std::uint8_t keyOf(int note) { return static_cast<std::uint8_t>(48 + (note * 7) % 36); }
inline std::uint8_t velocityOf(int note) { return static_cast<std::uint8_t>(40 + note % 80); }

// The header and conductor track of a benchmark file of sixteen parts.
inline smf::Bytes fileStart() {
  smf::Bytes out = smf::header(1, tracks + 1, 480);
  smf::append(out, smf::Track().tempo(0, 500000).meta(0, 0x58, {3, 2, 24, 8}).end().chunk());
  return out;
}

// Part t's track before its notes: its name, program and volume.
inline smf::Track partStart(int t) {
  smf::Track track;
  track.meta(0, 0x03, {'V', std::uint8_t('A' + t)});
  track.event(0, {std::uint8_t(0xC0 | t), std::uint8_t(t)});
  track.event(0, {std::uint8_t(0xB0 | t), 7, 100});
  return track;
}

inline smf::Bytes midiFile(int notes) {
  smf::Bytes out = fileStart();
  for (int t = 0; t < tracks; ++t) {
    smf::Track track = partStart(t);
    for (int i = t; i < notes; i += tracks) {
      track.event(0, {std::uint8_t(0x90 | t), keyOf(i), velocityOf(i)});
      track.event(240, {keyOf(i), 0});
    }
    smf::append(out, track.end().chunk());
  }
  return out;
}

// The same notes: note i sounds in part i % 16 from beat (i / 16) / 2.
inline std::string scoreFile(int notes) {
  std::string out = scoreFileOpening(tracks);
  for (int i = 0; i < notes; ++i) {
    if (i % tracks == 0 && i > 0) out += "t +0.5;\n";
    out += ns::format("V%c (0.5) keyNum:%d velocity:%d midiChan:%d;\n", 'A' + i % tracks, keyOf(i),
                      velocityOf(i), i % tracks + 1);
  }
  return out;
}

}  // namespace eighths
