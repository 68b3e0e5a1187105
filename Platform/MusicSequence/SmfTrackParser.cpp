#include "Platform/MusicSequence/SmfTrackParser.h"

#include <deque>
#include <map>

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

class TrackWalk {
 public:
  explicit TrackWalk(SmfCursor body) : in_(body) {}

  SmfParsedTrack run() {
    while (!in_.atEnd()) {
      tick_ += in_.varLen("delta time");
      const std::uint8_t b = in_.peek("event");
      if (b == metaStatus) {
        if (!meta()) break;
      } else if (b == 0xF0 || b == 0xF7) {
        sysex();
      } else if (b > 0xF0) {
        in_.fail(format("unexpected status byte 0x%02x", b));
      } else {
        channelMessage();
      }
    }
    for (auto& [key, notes] : sounding_)
      for (std::size_t i : notes) out_.events[i].endTick = tick_;
    return std::move(out_);
  }

 private:
  void add(MusicEvent::Data data) {
    out_.events.push_back({tick_, tick_, MusicEvent{0, std::move(data)}});
  }

  // Answers false at the end of the track.
  bool meta() {
    in_.byte("meta event");
    const std::uint8_t type = in_.byte("meta event type");
    const std::uint32_t length = in_.varLen("meta event length");
    const auto bytes = in_.take(length, "meta event data");
    if (type == setTempo && length >= 3) {
      const std::uint32_t us = std::uint32_t{bytes[0]} << 16 | bytes[1] << 8 | bytes[2];
      if (us != 0) out_.tempoChanges.push_back({tick_, us});
    }
    add(MIDIMetaEvent{type, {bytes.begin(), bytes.end()}});
    return type != endOfTrack;
  }

  void sysex() {
    const std::uint8_t status = in_.byte("system-exclusive event");
    const std::uint32_t length = in_.varLen("system-exclusive length");
    const auto bytes = in_.take(length, "system-exclusive data");
    MIDIRawData raw;
    if (status == 0xF0) raw.data.push_back(status);
    raw.data.insert(raw.data.end(), bytes.begin(), bytes.end());
    add(std::move(raw));
    running_ = 0;
  }

  std::uint8_t dataByte() {
    const std::uint8_t b = in_.peek("channel message data");
    if (b & 0x80) in_.fail(format("status byte 0x%02x where a data byte was expected", b));
    return in_.byte("channel message data");
  }

  void channelMessage() {
    const std::uint8_t first = in_.peek("channel message");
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
      sounding_[key(channel, d1)].push_back(out_.events.size());
      add(MIDINoteMessage{channel, d1, d2, 0, 0});
      return;
    }
    if ((kind == 0x80 || kind == 0x90) && endNote(channel, d1, kind == 0x80 ? d2 : 0)) return;
    add(MIDIChannelMessage{status, d1, d2});
  }

  bool endNote(std::uint8_t channel, std::uint8_t note, std::uint8_t releaseVelocity) {
    auto it = sounding_.find(key(channel, note));
    if (it == sounding_.end() || it->second.empty()) return false;
    SmfTickedEvent& on = out_.events[it->second.front()];
    it->second.pop_front();
    on.endTick = tick_;
    std::get<MIDINoteMessage>(on.event.data).releaseVelocity = releaseVelocity;
    return true;
  }

  static unsigned key(std::uint8_t channel, std::uint8_t note) { return channel << 7 | note; }

  SmfCursor in_;
  SmfParsedTrack out_;
  std::uint64_t tick_ = 0;
  std::uint8_t running_ = 0;
  std::map<unsigned, std::deque<std::size_t>> sounding_;  // event indices of sounding notes
};

}  // namespace

SmfParsedTrack SmfTrackParser::parse(SmfCursor body) { return TrackWalk(body).run(); }

}  // namespace ns
