/*
 * Picks a name and a decoder by meta type and gives back both as text. The decoders return no
 * value for bytes they cannot read, and the caller then shows those bytes as hex, so no event is
 * left without its data. Types without a decoder go straight to hex.
 */
#include "Application/MidiMetaText.h"

#include <array>
#include <cctype>
#include <cmath>
#include <optional>
#include <string_view>

#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/String.h"

namespace {

constexpr std::uint8_t timeSignatureType = 0x58;
constexpr std::uint8_t keySignatureType = 0x59;

std::string hex(std::span<const std::uint8_t> data) {
  return hexStringFromBytes(data.data(), static_cast<std::int64_t>(data.size()));
}

// All or nothing: one invalid sequence rejects the whole text. The length is passed along, so zero
// bytes stay in it.
std::optional<std::string> utf8(std::span<const std::uint8_t> data) {
  const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
  if (!ns::isValidUtf8(bytes)) return std::nullopt;
  return std::string(bytes);
}

std::optional<std::string> tempo(std::span<const std::uint8_t> d) {
  if (d.size() < 3) return std::nullopt;
  // Three bytes, highest first, give microseconds per quarter note: 07 A1 20 is 500000, and
  // 60000000 / 500000 is 120 BPM. The division drops any fraction.
  const std::uint32_t us = std::uint32_t{d[0]} << 16 | d[1] << 8 | d[2];
  // Also keeps the division below from dividing by 0.
  if (us == 0) return std::nullopt;
  return ns::format("%d", static_cast<int>(60000000 / us));
}

std::optional<std::string> timeSignature(std::span<const std::uint8_t> d) {
  if (d.size() < 2) return std::nullopt;
  // The second byte is the power of two of the denominator: 06 03 gives "6/8".
  const int power = static_cast<std::int8_t>(d[1]);
  if (power > 30) return std::nullopt;  // 2 to that power is no int
  const int denominator =
      static_cast<int>(std::ldexp(1.0, power));  // a negative power truncates to 0
  return ns::format("%d/%d", static_cast<std::int8_t>(d[0]), denominator);
}

std::optional<std::string> keySignature(std::span<const std::uint8_t> d) {
  if (d.size() < 2) return std::nullopt;
  // Only data that is too short falls back to hex; a sharps count out of range reads "unknown".
  // The first byte is signed: FD is -3, three flats, "Eb".
  return keySignatureName(static_cast<std::int8_t>(d[0]), d[1] != 0).value_or("unknown");
}

const char* textName(std::uint8_t type) {
  static constexpr std::array<const char*, 7> names = {
      "Text", "Copyright Notice", "Name", "Instrument", "Lyric", "Marker", "Cue"};
  return type >= 1 && type <= 7 ? names[type - 1] : nullptr;
}

}  // namespace

MidiMetaText MidiMetaText::of(std::uint8_t type, std::span<const std::uint8_t> data) {
  const auto orHex = [&](std::optional<std::string> text) { return text ? *text : hex(data); };
  if (const char* name = textName(type)) return {name, orHex(utf8(data))};
  switch (type) {
    case 0x2F:
      return {"Midi Track", hex(data)};
    case MidiMetaText::tempoType:
      return {"BPM", orHex(tempo(data))};
    case 0x54:
      return {"SMTPE Offset", hex(data)};
    case timeSignatureType:
      return {"Time Signature", orHex(timeSignature(data))};
    case keySignatureType:
      return {"Key Signature", orHex(keySignature(data))};
    default:
      return {ns::format("Meta %x", type), hex(data)};
  }
}

std::optional<std::string> keySignatureName(int sharps, bool minor) {
  // Ordered by fifths from seven flats to seven sharps, so that sharps + 7 is the index: -2 gives
  // 5, "B", and 0 gives 7, "C".
  static constexpr std::array<const char*, 15> keys = {"Cb", "Gb", "Db", "Ab", "Eb", "B",  "F", "C",
                                                       "G",  "D",  "A",  "E",  "H",  "F#", "C#"};
  if (sharps < -7 || sharps > 7) return std::nullopt;
  std::string key = keys[static_cast<std::size_t>(sharps + 7)];
  if (minor)
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

std::string hexStringFromBytes(const std::uint8_t* bytes, std::int64_t count) {
  std::string out;
  for (std::int64_t i = 0; i < count; ++i) out += ns::format("%2x", bytes[i]);
  return out;
}
