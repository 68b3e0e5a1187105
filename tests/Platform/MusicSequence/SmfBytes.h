#pragma once
// Builds the bytes of small standard MIDI files for tests and benchmarks.

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace smf {

using Bytes = std::vector<std::uint8_t>;

inline void append(Bytes& out, const Bytes& more) {
  out.insert(out.end(), more.begin(), more.end());
}

inline Bytes be32(std::uint32_t v) {
  return {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
}

inline Bytes varLen(std::uint32_t v) {
  Bytes out{std::uint8_t(v & 0x7F)};
  while (v >>= 7) out.insert(out.begin(), std::uint8_t(0x80 | (v & 0x7F)));
  return out;
}

inline Bytes chunk(std::string_view type, const Bytes& body) {
  Bytes out(type.begin(), type.end());
  append(out, be32(static_cast<std::uint32_t>(body.size())));
  append(out, body);
  return out;
}

inline Bytes header(std::uint16_t format, std::uint16_t tracks, std::uint16_t division) {
  return chunk("MThd", {std::uint8_t(format >> 8), std::uint8_t(format), std::uint8_t(tracks >> 8),
                        std::uint8_t(tracks), std::uint8_t(division >> 8), std::uint8_t(division)});
}

// The events of one track chunk, each after its delta time.
class Track {
 public:
  Track& event(std::uint32_t delta, std::initializer_list<std::uint8_t> bytes) {
    append(body_, varLen(delta));
    body_.insert(body_.end(), bytes.begin(), bytes.end());
    return *this;
  }
  Track& meta(std::uint32_t delta, std::uint8_t type, const Bytes& data) {
    append(body_, varLen(delta));
    body_.push_back(0xFF);
    body_.push_back(type);
    append(body_, varLen(static_cast<std::uint32_t>(data.size())));
    append(body_, data);
    return *this;
  }
  Track& tempo(std::uint32_t delta, std::uint32_t usPerQuarter) {
    return meta(delta, 0x51,
                {std::uint8_t(usPerQuarter >> 16), std::uint8_t(usPerQuarter >> 8),
                 std::uint8_t(usPerQuarter)});
  }
  Track& end(std::uint32_t delta = 0) { return meta(delta, 0x2F, {}); }
  const Bytes& body() const { return body_; }
  Bytes chunk() const { return smf::chunk("MTrk", body_); }

 private:
  Bytes body_;
};

inline Bytes file(std::uint16_t format, std::uint16_t division,
                  std::initializer_list<Track> tracks) {
  Bytes out = header(format, static_cast<std::uint16_t>(tracks.size()), division);
  for (const Track& t : tracks) append(out, t.chunk());
  return out;
}

}  // namespace smf
