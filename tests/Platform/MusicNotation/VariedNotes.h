#pragma once
// Notes as real scores vary them, for the import benchmarks and the tests of
// the score-file reading: eight parts that play at once, each on its own
// channel, with random keys and velocities, chords, rests of random length
// and durations that overlap the notes after them; a quarter of the notes
// are written as noteOn and noteOff pairs in the score file. As a standard
// MIDI file (480 ticks a beat, note-offs as note-ons of velocity 0 in
// running status) and as a score file holding the same notes, times in
// beats, drawn from one fixed seed.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Foundation/CLocale.h"
#include "tests/Platform/MusicNotation/ScoreFileOpening.h"
#include "tests/Platform/MusicSequence/SmfBytes.h"

namespace varied {

constexpr int parts = 8;
constexpr std::uint32_t ticksPerBeat = 480;

struct Note {
  int part = 0;
  std::uint32_t on = 0, off = 0;  // ticks
  std::uint8_t key = 0, velocity = 0;
  bool paired = false;  // noteOn and noteOff in the score file
};

// Draws from a fixed seed (splitmix64), the same on every machine.
class Draw {
 public:
  std::uint32_t below(std::uint32_t n) {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<std::uint32_t>((z ^ (z >> 31)) % n);
  }

 private:
  std::uint64_t state_ = 38;
};

// The notes by onset; of one onset, in the order drawn.
inline std::vector<Note> notes(int count) {
  Draw draw;
  std::vector<Note> all;
  all.reserve(static_cast<std::size_t>(count));
  std::uint32_t time[parts] = {};
  std::uint32_t sounding[parts][128] = {};  // the tick each key is free again
  static constexpr std::uint32_t gaps[] = {0, 0, 60, 120, 120, 240, 240, 240, 360, 480, 960, 1920};
  for (int i = 0; i < count; ++i) {
    Note n;
    n.part = static_cast<int>(draw.below(parts));
    time[n.part] += gaps[draw.below(std::size(gaps))];
    n.on = time[n.part];
    n.off = n.on + 60 * (1 + draw.below(24));
    // A key the part is not sounding yet, so that both files pair alike.
    int key = 36 + static_cast<int>(draw.below(61));
    while (sounding[n.part][key] > n.on) key = key == 96 ? 36 : key + 1;
    sounding[n.part][key] = n.off;
    n.key = static_cast<std::uint8_t>(key);
    n.velocity = static_cast<std::uint8_t>(20 + draw.below(108));
    n.paired = draw.below(4) == 0;
    all.push_back(n);
  }
  std::stable_sort(all.begin(), all.end(),
                   [](const Note& a, const Note& b) { return a.on < b.on; });
  return all;
}

inline smf::Bytes midiFile(int count) {
  const std::vector<Note> all = notes(count);
  smf::Bytes out = smf::header(1, parts + 1, static_cast<std::uint16_t>(ticksPerBeat));
  smf::append(out, smf::Track().tempo(0, 500000).meta(0, 0x58, {3, 2, 24, 8}).end().chunk());
  for (int p = 0; p < parts; ++p) {
    struct Event {
      std::uint32_t tick;
      bool on;
      const Note* note;
    };
    std::vector<Event> events;
    for (const Note& n : all)
      if (n.part == p) {
        events.push_back({n.on, true, &n});
        events.push_back({n.off, false, &n});
      }
    // Note-offs before note-ons of their tick, as files write them.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
      return a.tick != b.tick ? a.tick < b.tick : !a.on && b.on;
    });
    const auto status = static_cast<std::uint8_t>(0x90 | p);
    smf::Track track;
    track.meta(0, 0x03, {'V', std::uint8_t('A' + p)});
    track.event(0, {std::uint8_t(0xC0 | p), std::uint8_t(p)});
    track.event(0, {std::uint8_t(0xB0 | p), 7, 100});
    std::uint32_t last = 0;
    bool first = true;
    for (const Event& e : events) {
      const std::uint8_t velocity = e.on ? e.note->velocity : 0;
      if (first)
        track.event(e.tick - last, {status, e.note->key, velocity});
      else
        track.event(e.tick - last, {e.note->key, velocity});
      first = false;
      last = e.tick;
    }
    smf::append(out, track.end().chunk());
  }
  return out;
}

// The same notes: a time statement where the time moves on, relative when
// it moves by a beat or less; tags counting up.
inline std::string scoreFile(int count) {
  const std::vector<Note> all = notes(count);
  std::string out = scoreFileOpening(parts);
  struct Off {
    std::uint32_t tick;
    int part, tag;
  };
  std::vector<Off> offs;  // of pairs begun, by tick
  std::uint32_t now = 0;
  const auto moveTo = [&](std::uint32_t tick) {
    if (tick == now) return;
    const double beats = static_cast<double>(tick) / ticksPerBeat;
    if (tick - now <= ticksPerBeat)
      out += ns::format("t +%.15g;\n", static_cast<double>(tick - now) / ticksPerBeat);
    else
      out += ns::format("t %.15g;\n", beats);
    now = tick;
  };
  const auto endPairsUpTo = [&](std::uint32_t tick) {
    std::stable_sort(offs.begin(), offs.end(),
                     [](const Off& a, const Off& b) { return a.tick < b.tick; });
    std::size_t done = 0;
    for (; done < offs.size() && offs[done].tick <= tick; ++done) {
      moveTo(offs[done].tick);
      out += ns::format("V%c (noteOff %d);\n", 'A' + offs[done].part, offs[done].tag);
    }
    offs.erase(offs.begin(), offs.begin() + static_cast<std::ptrdiff_t>(done));
  };
  int tag = 0;
  for (const Note& n : all) {
    endPairsUpTo(n.on);
    moveTo(n.on);
    const char part = static_cast<char>('A' + n.part);
    if (n.paired) {
      out += ns::format("V%c (noteOn %d) ", part, ++tag);
      offs.push_back({n.off, n.part, tag});
    } else {
      out += ns::format("V%c (%.15g) ", part, static_cast<double>(n.off - n.on) / ticksPerBeat);
    }
    out += ns::format("keyNum:%d velocity:%d midiChan:%d;\n", n.key, n.velocity, n.part + 1);
  }
  endPairsUpTo(~0u);
  return out;
}

}  // namespace varied
