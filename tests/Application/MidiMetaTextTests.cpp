#include <gtest/gtest.h>

#include <vector>

#include "Application/MidiMetaText.h"

namespace {

struct Case {
  std::uint8_t type;
  std::vector<std::uint8_t> data;
  const char* name;
  const char* text;
};

const Case cases[] = {
    {0x01, {'h', 0xC3, 0xA9}, "Text", "h\xC3\xA9"},
    {0x01, {0x01, 0xAB}, "Text", " 1ab"},  // not UTF-8
    {0x02, {'c'}, "Copyright Notice", "c"},
    {0x03, {}, "Name", ""},
    {0x04, {'i'}, "Instrument", "i"},
    {0x05, {'l'}, "Lyric", "l"},
    {0x06, {'m'}, "Marker", "m"},
    {0x07, {'q'}, "Cue", "q"},
    {0x2F, {}, "Midi Track", ""},
    {0x51, {0x07, 0xA1, 0x20}, "BPM", "120"},
    {0x51, {0x0F, 0x42, 0x40}, "BPM", "60"},
    {0x51, {0x07, 0x09, 0x0E}, "BPM", "130"},     // 461070 us: 130.13 truncated
    {0x51, {0x07, 0xA1}, "BPM", " 7a1"},          // too short
    {0x51, {0x00, 0x00, 0x00}, "BPM", " 0 0 0"},  // a tempo of 0
    {0x54, {0x60, 0x00, 0x03, 0x00, 0x00}, "SMTPE Offset", "60 0 3 0 0"},
    {0x58, {0x06, 0x03, 0x18, 0x08}, "Time Signature", "6/8"},
    {0x58, {0x03, 0x02}, "Time Signature", "3/4"},
    {0x58, {0xFE, 0xFF}, "Time Signature", "-2/0"},  // signed bytes; 2^-1 truncates
    {0x58, {0x04, 0x1E}, "Time Signature", "4/1073741824"},
    {0x58, {0x04, 0x1F}, "Time Signature", " 41f"},  // 2^31 is no int
    {0x58, {0x04}, "Time Signature", " 4"},         // too short
    {0x59, {0xFD, 0x01}, "Key Signature", "eb"},
    {0x59, {0xFD, 0x00}, "Key Signature", "Eb"},
    {0x59, {0x05, 0x00}, "Key Signature", "H"},
    {0x59, {0xF9, 0x00}, "Key Signature", "Cb"},
    {0x59, {0x07, 0x02}, "Key Signature", "c#"},
    {0x59, {0xFE, 0x01}, "Key Signature", "b"},
    {0x59, {0x08, 0x00}, "Key Signature", "unknown"},
    {0x59, {0xF8, 0x01}, "Key Signature", "unknown"},
    {0x59, {0x01}, "Key Signature", " 1"},  // too short
    {0x7F, {0x00, 0x20, 0xFF}, "Meta 7f", " 020ff"},
    {0x20, {0x0A}, "Meta 20", " a"},
    {0xFA, {}, "Meta fa", ""},
};

}  // namespace

TEST(MidiMetaText, NamesAndTextsByMetaType) {
  for (const Case& c : cases) {
    const MidiMetaText m = MidiMetaText::of(c.type, c.data);
    EXPECT_EQ(m.name, c.name) << int(c.type);
    EXPECT_EQ(m.text, c.text) << m.name;
  }
}

TEST(MidiMetaText, HexTextOfNoBytesIsEmpty) {
  const std::uint8_t b[] = {0xAB};
  EXPECT_EQ(hexStringFromBytes(b, 0), "");
  EXPECT_EQ(hexStringFromBytes(b, -3), "");
  EXPECT_EQ(hexStringFromBytes(b, 1), "ab");
}
