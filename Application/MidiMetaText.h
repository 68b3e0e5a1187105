#pragma once
// The value predicate of a MIDI meta event: its name and text by meta type.
// Texts (types 1-7) are their bytes when those are UTF-8, else hex text;
// tempo, time and key signature are written out when their bytes make
// sense and as hex text when they are too short or out of range (a tempo of
// 0, a time-signature power that does not fit an integer); every other type
// is hex text.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

struct MidiMetaText {
  static constexpr std::uint8_t tempoType = 0x51;

  std::string name;
  std::string text;

  static MidiMetaText of(std::uint8_t type, std::span<const std::uint8_t> data);
};

// Every byte as two lower-case hexadecimal digits ("%2x": a byte below 0x10
// as a space and one digit), without separators; empty for a count of 0 or less.
std::string hexStringFromBytes(const std::uint8_t* bytes, std::int64_t count);

// The key with that many sharps (positive) or flats (negative): its major
// key's name in German naming ("Cb" ... "B" for B flat, "H" ... "C#"), in
// lower case for a minor key; none outside -7 to 7.
std::optional<std::string> keySignatureName(int sharps, bool minor);
