#include "Platform/MusicSequence/SmfCursor.h"

#include <string>

#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Exception.h"

namespace ns {

void SmfCursor::failAt(std::size_t offset, std::string_view reason) {
  Exception::raiseAt(ParseErrorException, offset, std::string(reason));
}

void SmfCursor::truncated(std::size_t count, std::string_view what) const {
  const std::string w(what);
  fail(format("truncated %s: %zu bytes needed, %zu left", w.c_str(), count, remaining()));
}

std::uint16_t SmfCursor::uint16(std::string_view what) {
  const auto b = take(2, what);
  return static_cast<std::uint16_t>(b[0] << 8 | b[1]);
}

std::uint32_t SmfCursor::uint32(std::string_view what) {
  const auto b = take(4, what);
  return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
}

std::uint32_t SmfCursor::varLenNearEnd(std::string_view what) {
  const std::size_t start = offset();
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    if (atEnd()) failAt(start, format("truncated %s", std::string(what).c_str()));
    const std::uint8_t b = bytes_[pos_++];
    value = value << 7 | (b & 0x7F);
    if (!(b & 0x80)) return value;
  }
  failAt(start, format("bad variable-length number (%s): longer than four bytes",
                       std::string(what).c_str()));
}

}  // namespace ns
