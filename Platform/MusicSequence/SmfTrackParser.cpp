#include "Platform/MusicSequence/SmfTrackParser.h"

#include <algorithm>
#include <bit>
#include <span>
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
// status): the event array is reserved by it, never past the event limit.
constexpr std::size_t bytesPerNoteTypically = 6;

// The most bytes an event of a channel message read unchecked takes: a delta
// time of two bytes, a status byte and two data bytes.
constexpr std::size_t longestChannelEvent = 5;

// The fewest bytes an event takes: a one-byte delta time and one data byte
// in running status.
constexpr std::size_t minimumEventBytes = 2;

// A tick held in the place of a time in beats, bit for bit, until the track
// is stamped; and an open note's link to the next note of its key, held in
// its duration until the note ends.
double hold(std::uint64_t value) { return std::bit_cast<double>(value); }
std::uint64_t held(double place) { return std::bit_cast<std::uint64_t>(place); }

using Sounding = SmfTrackParser::Sounding;

// What the walks over a file's tracks share.
struct Shared {
  std::size_t eventLimit;
  std::size_t& events;  // of all tracks parsed so far
  const SmfTimeMap& map;
  std::span<Sounding, SmfTrackParser::keys> sounding;
};

// One walk over a track's body. A counting walk (Counting) parses as the
// storing one does, refusing the same faults at the same offsets, but keeps
// nothing: it counts the events against the limit.
template <bool Counting>
class TrackWalk {
 public:
  // A storing walk reserves room for the given number of events.
  TrackWalk(const Shared& shared, SmfCursor body, std::size_t reserve = 0)
      : s_(shared), in_(body), events_(shared.events) {
    if constexpr (Counting) {
      pending_.assign(SmfTrackParser::keys, 0);
    } else {
      out_.events.reserve(reserve);
    }
  }

  auto run() {
    while (!in_.atEnd()) {
      eventStart_ = in_.offset();
      if (in_.remaining() >= longestChannelEvent && wellFormedChannelMessage()) continue;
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
      return events_ - s_.events;
    } else {
      if (open_ != 0) endSoundingNotes();
      s_.events = events_;
      // Stamped while the track is still in the caches, and in a loop of its
      // own, where the divisions do not hold up the parse.
      if (!s_.map.isSmpte()) out_.stampInBeats(s_.map);
      return std::move(out_);
    }
  }

 private:
  // Counts an event against the limit; a storing walk keeps it.
  template <class Make>
  [[gnu::always_inline]] void add(Make make) {
    if (++events_ > s_.eventLimit)
      SmfCursor::failAt(eventStart_, format("more than %zu events: the file passes the event limit",
                                            s_.eventLimit));
    if constexpr (!Counting) {
      // Made in place: moving a whole variant in would dispatch on its kind.
      MusicEvent& e = out_.events.emplace_back();
      e.timeStamp = hold(tick_);
      e.data.template emplace<decltype(make())>(make());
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
    add([&] { return MIDIMetaEvent{type, EventBytes(bytes)}; });
    return type != endOfTrack;
  }

  void sysex() {
    const std::uint8_t status = in_.byte("system-exclusive event");
    const std::uint32_t length = in_.varLen("system-exclusive length");
    const auto bytes = in_.take(length, "system-exclusive data");
    add([&] {
      if (status != 0xF0) return MIDIRawData{EventBytes(bytes)};
      std::vector<std::uint8_t> data{status};
      data.insert(data.end(), bytes.begin(), bytes.end());
      return MIDIRawData{EventBytes(data)};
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
    message(status, d1, d2);
  }

  // The bulk of a track: a delta time and a channel message read without a
  // check per byte, which needs longestChannelEvent bytes left. Anything else,
  // and any fault, is left to the checked reads (nothing is taken then). The
  // common shapes (deltas of one or two bytes, running status or not, one or
  // two data bytes) are told apart by arithmetic rather than by branches,
  // which played music makes unpredictable.
  bool wellFormedChannelMessage() {
    const std::uint8_t* p = in_.here();
    const std::uint32_t more = p[0] >> 7;  // a second byte of delta time
    if (more & p[1] >> 7) return false;    // longer deltas are rare
    const std::uint32_t both = 0u - more;
    const std::uint32_t delta = (p[0] & 0x7Fu) << (7 & both) | (p[1] & both);
    std::size_t n = 1 + more;
    const std::uint32_t first = p[n];
    const std::uint32_t isStatus = first >> 7;
    const std::uint32_t noStatus = (isStatus & (first >= 0xF0)) | (~isStatus & (running_ == 0));
    if (noStatus) return false;
    const auto status = static_cast<std::uint8_t>(isStatus ? first : running_);
    n += isStatus;
    const std::uint32_t two = hasTwoDataBytes(status);
    const std::uint8_t d1 = p[n];
    const auto d2 = static_cast<std::uint8_t>(p[n + 1] & (0u - two));
    if ((d1 | d2) & 0x80) return false;
    in_.skip(n + 1 + two);
    tick_ += delta;
    running_ = status;
    message(status, d1, d2);
    return true;
  }

  [[gnu::always_inline]] void message(std::uint8_t status, std::uint8_t d1, std::uint8_t d2) {
    const std::uint8_t kind = status & 0xF0;
    const std::uint8_t channel = status & 0x0F;
    if (kind == 0x90 && d2 != 0) {
      startNote(key(channel, d1));
      add([&] { return MIDINoteMessage{channel, d1, d2, 0, 0}; });
      return;
    }
    if ((kind == 0x80 || kind == 0x90) && endNote(key(channel, d1), kind == 0x80 ? d2 : 0)) return;
    add([&] { return MIDIChannelMessage{status, d1, d2}; });
  }

  // Lists the note whose event is added next as the newest of its key.
  void startNote(std::uint16_t key) {
    if constexpr (Counting) {
      ++pending_[key];
      return;
    }
    Sounding& s = s_.sounding[key];
    const auto index = static_cast<std::uint32_t>(out_.events.size());
    if (s.oldest == SmfTrackParser::noNote)
      s.oldest = index;
    else
      note(s.newest).duration = hold(index);
    s.newest = index;
    ++open_;
  }

  // Ends the oldest note sounding on the key; false when none sounds.
  bool endNote(std::uint16_t key, std::uint8_t releaseVelocity) {
    if constexpr (Counting) {
      std::uint32_t& pending = pending_[key];
      if (pending == 0) return false;
      --pending;
      return true;
    }
    Sounding& s = s_.sounding[key];
    const std::uint32_t index = s.oldest;
    if (index == SmfTrackParser::noNote) return false;
    s.oldest = after(s, index);
    MIDINoteMessage& n = note(index);
    n.releaseVelocity = releaseVelocity;
    n.duration = hold(tick_);
    --open_;
    return true;
  }

  // The notes still sounding last to the track's last tick.
  void endSoundingNotes() {
    for (Sounding& s : s_.sounding) {
      for (std::uint32_t index = s.oldest; index != SmfTrackParser::noNote;) {
        const std::uint32_t next = after(s, index);
        note(index).duration = hold(tick_);
        index = next;
      }
      s.oldest = SmfTrackParser::noNote;
    }
  }

  // The note sounding after this one on its key, if any.
  std::uint32_t after(const Sounding& s, std::uint32_t index) {
    if (index == s.newest) return SmfTrackParser::noNote;
    return static_cast<std::uint32_t>(held(note(index).duration));
  }

  MIDINoteMessage& note(std::uint32_t index) {
    return *std::get_if<MIDINoteMessage>(&out_.events[index].data);
  }

  static std::uint16_t key(std::uint8_t channel, std::uint8_t note) {
    return static_cast<std::uint16_t>(channel << 7 | note);
  }

  Shared s_;
  SmfCursor in_;
  SmfParsedTrack out_;
  std::size_t events_;                  // of all tracks, this one's so far included
  std::size_t open_ = 0;                // notes sounding
  std::vector<std::uint32_t> pending_;  // counting: the notes sounding per key
  std::uint64_t tick_ = 0;
  std::size_t eventStart_ = 0;
  std::uint8_t running_ = 0;
};

}  // namespace

void SmfParsedTrack::stampInBeats(const SmfTimeMap& map) {
  if (!inTicks) return;
  for (MusicEvent& e : events) {
    e.timeStamp = map.beats(held(e.timeStamp));
    if (auto* n = std::get_if<MIDINoteMessage>(&e.data))
      n->duration = map.beats(held(n->duration)) - e.timeStamp;
  }
  inTicks = false;
}

SmfTrackParser::SmfTrackParser(std::size_t eventLimit, const SmfTimeMap& map)
    : eventLimit_(eventLimit), map_(map) {
  sounding_.fill({noNote, noNote});
}

SmfParsedTrack SmfTrackParser::parse(SmfCursor body) {
  const Shared shared{eventLimit_, events_, map_, sounding_};
  // A track that could pass the event limit is counted first, so that it is
  // refused before memory is taken for its events, and else gets its array
  // at its size.
  const std::size_t left = eventLimit_ - events_;
  if (body.remaining() / minimumEventBytes > left) {
    const std::size_t counted = TrackWalk<true>(shared, body).run();
    return TrackWalk<false>(shared, body, counted).run();
  }
  return TrackWalk<false>(shared, body,
                          std::min(body.remaining() / bytesPerNoteTypically + 4, left))
      .run();
}

}  // namespace ns
