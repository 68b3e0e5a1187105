#pragma once
// One timestamped event of a music track and the records it can carry. Times
// and durations count in beats (quarter notes).

#include <cstdint>
#include <variant>
#include <vector>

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

// A meta event as the file holds it: its type and its data bytes.
struct MIDIMetaEvent {
  std::uint8_t metaEventType = 0;
  std::vector<std::uint8_t> data;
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
  std::vector<std::uint8_t> data;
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
