#include "Platform/MusicSequence/SmfTrackParser.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "Platform/Foundation/CLocale.h"

namespace ns {

namespace {

constexpr std::uint8_t metaStatus = 0xFF;
constexpr std::uint8_t endOfTrack = 0x2F;
constexpr std::uint8_t setTempo = 0x51;

// Channel messages of program change (Cx) and channel pressure (Dx) have one
// data byte; the others two.
bool hasTwoDataBytes(std::uint8_t status) {
  const std::uint8_t kind = status & 0xF0;
  return kind != 0xC0 && kind != 0xD0;
}

// What a typical note takes in a file (note-on and note-off in running
// status): the event arrays are reserved by it, never past the event limit.
constexpr std::size_t bytesPerNoteTypically = 6;

// The fewest bytes an event takes: a one-byte delta time and one data byte
// in running status.
constexpr std::size_t minimumEventBytes = 2;

}  // namespace

// What a counting walk finds: the track's events and notes.
struct SmfTrackCounts {
  std::size_t events = 0;
  std::size_t notes = 0;
};

// One walk over a track's body. A counting walk (Counting) parses as the
// storing one does, refusing the same faults at the same offsets, but keeps
// nothing: it counts the events against the limit, and the notes.
template <bool Counting>
class SmfTrackWalk {
 public:
  SmfTrackWalk(SmfTrackParser& parser, SmfCursor body, std::optional<SmfTrackCounts> counts = {})
      : p_(parser), in_(body), events_(parser.events_) {
    if constexpr (Counting) {
      pending_.assign(SmfTrackParser::keys, 0);
    } else {
      const std::size_t left = p_.eventLimit_ - p_.events_;
      const std::size_t expected = body.remaining() / bytesPerNoteTypically + 4;
      const std::size_t events = counts ? counts->events : std::min(expected, left);
      out_.events.reserve(events);
      out_.ticks.reserve(events);
      out_.noteEnds.reserve(counts ? counts->notes : events);
    }
  }

  auto run() {
    while (!in_.atEnd()) {
      eventStart_ = in_.offset();
      tick_ += in_.varLen("delta time");
      const std::uint8_t b = in_.peek("event");
      if (b < 0xF0) {
        channelMessage(b);
      } else if (b == metaStatus) {
        if (!meta()) break;
      } else if (b == 0xF0 || b == 0xF7) {
        sysex();
      } else {
        in_.fail(format("unexpected status byte 0x%02x", b));
      }
    }
    if constexpr (Counting) {
      return SmfTrackCounts{events_ - p_.events_, notes_};
    } else {
      for (std::uint16_t key : p_.touched_) {
        SmfTrackParser::Sounding& s = p_.sounding_[key];
        for (std::size_t i = s.head; i < s.notes.size(); ++i)
          out_.noteEnds[s.notes[i]].tick = tick_;
        s.notes.clear();
        s.head = 0;
        s.touched = false;
      }
      p_.touched_.clear();
      p_.events_ = events_;
      return std::move(out_);
    }
  }

 private:
  // Counts the event against the limit; a storing walk keeps what make gives.
  template <class Make>
  void add(Make make) {
    if (++events_ > p_.eventLimit_)
      SmfCursor::failAt(eventStart_, format("more than %zu events: the file passes the event limit",
                                            p_.eventLimit_));
    if constexpr (!Counting) {
      out_.events.push_back(MusicEvent{0, make()});
      out_.ticks.push_back(tick_);
    }
  }

  // Answers false at the end of the track.
  bool meta() {
    in_.byte("meta event");
    const std::uint8_t type = in_.byte("meta event type");
    const std::uint32_t length = in_.varLen("meta event length");
    const auto bytes = in_.take(length, "meta event data");
    if (!Counting && type == setTempo && length >= 3) {
      const std::uint32_t us = std::uint32_t{bytes[0]} << 16 | bytes[1] << 8 | bytes[2];
      if (us != 0) out_.tempoChanges.push_back({tick_, us});
    }
    add([&] { return MIDIMetaEvent{type, {bytes.begin(), bytes.end()}}; });
    return type != endOfTrack;
  }

  void sysex() {
    const std::uint8_t status = in_.byte("system-exclusive event");
    const std::uint32_t length = in_.varLen("system-exclusive length");
    const auto bytes = in_.take(length, "system-exclusive data");
    add([&] {
      MIDIRawData raw;
      raw.data.reserve(length + 1);
      if (status == 0xF0) raw.data.push_back(status);
      raw.data.insert(raw.data.end(), bytes.begin(), bytes.end());
      return raw;
    });
    running_ = 0;
  }

  std::uint8_t dataByte() {
    const std::uint8_t b = in_.peek("channel message data");
    if (b & 0x80) in_.fail(format("status byte 0x%02x where a data byte was expected", b));
    return in_.byte("channel message data");
  }

  void channelMessage(std::uint8_t first) {
    if (first & 0x80) {
      running_ = in_.byte("channel message");
    } else if (!running_) {
      in_.fail(format("data byte 0x%02x without a running status", first));
    }
    const std::uint8_t status = running_;
    const std::uint8_t d1 = dataByte();
    const std::uint8_t d2 = hasTwoDataBytes(status) ? dataByte() : 0;
    const std::uint8_t kind = status & 0xF0;
    const std::uint8_t channel = status & 0x0F;
    if (kind == 0x90 && d2 != 0) {
      startNote(channel, d1);
      add([&] { return MIDINoteMessage{channel, d1, d2, 0, 0}; });
      return;
    }
    if ((kind == 0x80 || kind == 0x90) && endNote(channel, d1, kind == 0x80 ? d2 : 0)) return;
    add([&] { return MIDIChannelMessage{status, d1, d2}; });
  }

  void startNote(std::uint8_t channel, std::uint8_t note) {
    if constexpr (Counting) {
      ++pending_[key(channel, note)];
      ++notes_;
      return;
    }
    SmfTrackParser::Sounding& s = p_.sounding_[key(channel, note)];
    if (!s.touched) {
      s.touched = true;
      p_.touched_.push_back(key(channel, note));
    }
    s.notes.push_back(static_cast<std::uint32_t>(out_.noteEnds.size()));
    // The note's event is the next one added; a note lasts to the end of the
    // track until its note-off comes.
    out_.noteEnds.push_back({static_cast<std::uint32_t>(out_.events.size()), 0});
  }

  bool endNote(std::uint8_t channel, std::uint8_t note, std::uint8_t releaseVelocity) {
    if constexpr (Counting) {
      std::uint32_t& pending = pending_[key(channel, note)];
      if (pending == 0) return false;
      --pending;
      return true;
    }
    SmfTrackParser::Sounding& s = p_.sounding_[key(channel, note)];
    if (s.head == s.notes.size()) return false;
    SmfParsedTrack::NoteEnd& end = out_.noteEnds[s.notes[s.head++]];
    // The list of a key empties as often as all its notes have ended.
    if (s.head == s.notes.size()) {
      s.notes.clear();
      s.head = 0;
    }
    end.tick = tick_;
    std::get<MIDINoteMessage>(out_.events[end.event].data).releaseVelocity = releaseVelocity;
    return true;
  }

  static std::uint16_t key(std::uint8_t channel, std::uint8_t note) {
    return static_cast<std::uint16_t>(channel << 7 | note);
  }

  SmfTrackParser& p_;
  SmfCursor in_;
  SmfParsedTrack out_;
  std::size_t events_;  // of all tracks, this one's so far included
  std::size_t notes_ = 0;
  std::vector<std::uint32_t> pending_;  // counting: the notes sounding per key
  std::uint64_t tick_ = 0;
  std::size_t eventStart_ = 0;
  std::uint8_t running_ = 0;
};

SmfParsedTrack SmfTrackParser::parse(SmfCursor body) {
  // A track that could pass the event limit is counted first, so that it is
  // refused before memory is taken for its events, and else gets its arrays
  // at their size.
  std::optional<SmfTrackCounts> counts;
  if (body.remaining() / minimumEventBytes > eventLimit_ - events_)
    counts = SmfTrackWalk<true>(*this, body).run();
  return SmfTrackWalk<false>(*this, body, counts).run();
}

}  // namespace ns
