#include "Platform/MusicNotation/MidiSequenceScore.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Latin1.h"
#include "Platform/Foundation/String.h"

namespace ns {

namespace {

// Beats to seconds by the tempo map: 120 beats a minute until the first
// tempo event.
class TempoMap {
 public:
  TempoMap(const MusicTrack& tempoTrack, bool evaluate) : evaluate_(evaluate) {
    for (const MusicEvent& e : tempoTrack.events())
      if (const auto* t = e.as<ExtendedTempoEvent>(); t && t->bpm > 0)
        changes_.push_back({e.timeStamp, t->bpm});
  }
  double at(double beats) const {
    if (!evaluate_) return beats;
    double seconds = 0, from = 0, bpm = 120;
    for (const Change& c : changes_) {
      if (c.beat >= beats) break;
      seconds += (c.beat - from) * 60 / bpm;
      from = c.beat;
      bpm = c.bpm;
    }
    return seconds + (beats - from) * 60 / bpm;
  }

 private:
  struct Change {
    double beat;
    double bpm;
  };
  bool evaluate_;
  std::vector<Change> changes_;
};

std::string textOf(std::span<const std::uint8_t> data) {
  const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
  return isValidUtf8(bytes) ? std::string(bytes) : decodeLatin1(bytes);
}

// Bytes as two-digit hexadecimal numbers between blanks.
std::string hexOf(std::span<const std::uint8_t> data) {
  std::string out;
  for (const std::uint8_t b : data) out += (out.empty() ? "" : " ") + format("%02x", b);
  return out;
}

// A signed number in hexadecimal, as the signature texts hold it.
std::string signedHex(int v) { return v < 0 ? format("-%x", -v) : format("%x", v); }

// The meta event as a parameter of a mute; false for one that says nothing.
bool metaParameter(const MIDIMetaEvent& meta, MusicNote& note) {
  const auto& d = meta.data;
  const auto textParameter = [&](int number) { note.setPar(number, MusicValue::text(textOf(d))); };
  switch (meta.metaEventType) {
    case 0x00:
      if (d.size() < 2) return false;
      note.setPar(par::sequence, MusicValue::integer(d[0] << 8 | d[1]));
      return true;
    case 0x01:
      textParameter(par::text);
      return true;
    case 0x02:
      textParameter(par::copyright);
      return true;
    case 0x03:
      textParameter(par::title);
      return true;
    case 0x04:
      textParameter(par::instrumentName);
      return true;
    case 0x05:
      textParameter(par::lyric);
      return true;
    case 0x06:
      textParameter(par::marker);
      return true;
    case 0x07:
      textParameter(par::cuePoint);
      return true;
    case 0x51: {
      if (d.size() < 3) return false;
      const std::uint32_t us = std::uint32_t{d[0]} << 16 | d[1] << 8 | d[2];
      if (us == 0) return false;
      note.setPar(par::tempo, MusicValue::real(60e6 / us));
      return true;
    }
    case 0x54:
      note.setPar(par::smpteOffset, MusicValue::text(hexOf(d)));
      return true;
    case 0x58:
      if (d.size() < 2) return false;
      note.setPar(par::timeSignature,
                  MusicValue::text(signedHex(static_cast<std::int8_t>(d[0])) + " " +
                                   signedHex(static_cast<std::int8_t>(d[1]))));
      return true;
    case 0x59:
      if (d.size() < 2) return false;
      note.setPar(par::keySignature, MusicValue::text(signedHex(static_cast<std::int8_t>(d[0])) +
                                                      " " + signedHex(d[1])));
      return true;
    default:
      return false;
  }
}

// The channel message's parameters on a mute.
void channelParameters(const MIDIChannelMessage& m, MusicNote& note) {
  const auto set = [&](int number, int v) { note.setPar(number, MusicValue::integer(v)); };
  switch (m.status & 0xF0) {
    case 0x80:
      set(par::keyNum, m.data1);
      if (m.data2 != 0) set(par::relVelocity, m.data2);
      break;
    case 0x90:
      set(par::keyNum, m.data1);
      if (m.data2 != 0) set(par::velocity, m.data2);
      break;
    case 0xA0:
      set(par::keyNum, m.data1);
      set(par::keyPressure, m.data2);
      break;
    case 0xB0:
      // Controllers 121-127 are the channel modes, by their constants 1-8.
      if (m.data1 < 121) {
        set(par::controlChange, m.data1);
        set(par::controlVal, m.data2);
      } else if (m.data1 == 122) {
        set(par::chanMode, m.data2 == 0 ? 3 : 2);
      } else {
        set(par::chanMode, m.data1 == 121 ? 1 : m.data1 - 119);
        if (m.data1 == 126) set(par::monoChans, m.data2);
      }
      break;
    case 0xC0:
      set(par::programChange, m.data1);
      break;
    case 0xD0:
      set(par::afterTouch, m.data1);
      break;
    default:  // 0xE0
      set(par::pitchBend, m.data1 | m.data2 << 7);
  }
  set(par::midiChan, (m.status & 0x0F) + 1);
}

MusicPart partOf(const MusicTrack& track, const TempoMap& time) {
  MusicPart part;
  for (const MusicEvent& e : track.events()) {
    MusicNote note(MusicNote::mute, time.at(e.timeStamp));
    if (const auto* n = e.as<MIDINoteMessage>()) {
      note.setNoteType(MusicNote::noteDur);
      note.setDuration(time.at(e.timeStamp + n->duration) - note.timeTag());
      note.setPar(par::keyNum, MusicValue::integer(n->note));
      note.setPar(par::velocity, MusicValue::integer(n->velocity));
      if (n->releaseVelocity != 0)
        note.setPar(par::relVelocity, MusicValue::integer(n->releaseVelocity));
      note.setPar(par::midiChan, MusicValue::integer(n->channel + 1));
    } else if (const auto* m = e.as<MIDIChannelMessage>()) {
      channelParameters(*m, note);
    } else if (const auto* meta = e.as<MIDIMetaEvent>()) {
      if (!metaParameter(*meta, note)) continue;
      if (meta->metaEventType == 0x03 && !part.infoNote().isParPresent(par::title))
        part.infoNote().setPar(par::title, *note.parameter(par::title));
    } else if (const auto* raw = e.as<MIDIRawData>()) {
      note.setPar(par::sysExclusive, MusicValue::text(hexOf(raw->data)));
    } else {
      continue;  // the tempo map's events stand in the tempo track
    }
    part.addNote(std::move(note));
  }
  return part;
}

}  // namespace

ScoreContents MidiSequenceScore::contentsOf(const MusicSequence& sequence, bool evaluateTempo) {
  const TempoMap time(sequence.tempoTrack(), evaluateTempo);
  ScoreContents contents;
  for (const MusicEvent& e : sequence.tempoTrack().events())
    if (const auto* t = e.as<ExtendedTempoEvent>()) {
      contents.info.setPar(par::tempo, MusicValue::real(t->bpm));
      break;
    }
  contents.parts.reserve(sequence.trackCount());
  for (std::size_t i = 0; i < sequence.trackCount(); ++i)
    contents.parts.push_back(partOf(*sequence.track(i), time));
  return contents;
}

}  // namespace ns
