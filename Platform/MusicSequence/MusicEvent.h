#pragma once
// One timestamped event of a music track and the records it can carry. Times
// and durations count in beats (quarter notes).

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <span>
#include <variant>

namespace ns {

// The kinds of event a track delivers; the numbers are those of the
// music-sequence service's event types.
enum class MusicEventType : std::uint32_t {
  ExtendedTempo = 3,
  Meta = 5,
  MIDINoteMessage = 6,
  MIDIChannelMessage = 7,
  MIDIRawData = 8,
};

// A tempo change of the tempo track.
struct ExtendedTempoEvent {
  double bpm = 0;
};

// The data bytes of a meta or system-exclusive event, owned through one
// pointer (to their count and the bytes), so that a record of every kind
// fits in 16 bytes and an event in 32: a track's events are read and walked
// by the million.
class EventBytes {
 public:
  EventBytes() = default;
  explicit EventBytes(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return;
    const auto count = static_cast<std::uint32_t>(bytes.size());  // a file's chunk is smaller
    block_.reset(new std::uint8_t[sizeof count + count]);
    std::memcpy(block_.get(), &count, sizeof count);
    std::memcpy(block_.get() + sizeof count, bytes.data(), count);
  }
  EventBytes(std::initializer_list<std::uint8_t> bytes)
      : EventBytes(std::span<const std::uint8_t>(bytes.begin(), bytes.size())) {}
  EventBytes(const EventBytes& other) : EventBytes(other.span()) {}
  EventBytes(EventBytes&&) noexcept = default;
  EventBytes& operator=(EventBytes other) noexcept {
    block_.swap(other.block_);
    return *this;
  }

  std::size_t size() const {
    std::uint32_t count = 0;
    if (block_) std::memcpy(&count, block_.get(), sizeof count);
    return count;
  }
  bool empty() const { return !block_; }
  const std::uint8_t* begin() const {
    return block_ ? block_.get() + sizeof(std::uint32_t) : nullptr;
  }
  const std::uint8_t* end() const { return begin() + size(); }
  std::uint8_t operator[](std::size_t i) const { return begin()[i]; }
  std::span<const std::uint8_t> span() const { return {begin(), size()}; }
  operator std::span<const std::uint8_t>() const { return span(); }

  friend bool operator==(const EventBytes& a, const EventBytes& b) {
    return std::ranges::equal(a.span(), b.span());
  }

 private:
  std::unique_ptr<std::uint8_t[]> block_;  // null when there are no bytes
};

// A meta event as the file holds it: its type and its data bytes.
struct MIDIMetaEvent {
  std::uint8_t metaEventType = 0;
  EventBytes data;
};

// A note: a note-on paired with the note-off that ends it. A note-on of
// velocity 0 ending a note leaves the release velocity 0.
struct MIDINoteMessage {
  std::uint8_t channel = 0;  // 0-15
  std::uint8_t note = 0;
  std::uint8_t velocity = 0;
  std::uint8_t releaseVelocity = 0;
  double duration = 0;
};

// Any other channel message, including a note-off that ends no note.
struct MIDIChannelMessage {
  std::uint8_t status = 0;
  std::uint8_t data1 = 0;
  std::uint8_t data2 = 0;  // 0 for messages of one data byte
};

// System-exclusive data: an F0 event's bytes begin with F0; an F7 (escape)
// event's bytes are its payload alone.
struct MIDIRawData {
  EventBytes data;
};

struct MusicEvent {
  using Data = std::variant<ExtendedTempoEvent, MIDIMetaEvent, MIDINoteMessage, MIDIChannelMessage,
                            MIDIRawData>;

  double timeStamp = 0;  // beats from the start of the track
  Data data;

  MusicEventType type() const {
    constexpr MusicEventType types[] = {
        MusicEventType::ExtendedTempo, MusicEventType::Meta, MusicEventType::MIDINoteMessage,
        MusicEventType::MIDIChannelMessage, MusicEventType::MIDIRawData};
    return types[data.index()];
  }
  // The record of that kind, or null when the event is of another kind.
  template <class Record>
  const Record* as() const {
    return std::get_if<Record>(&data);
  }
};

}  // namespace ns
