#pragma once
// Bounds-checked reading of a standard MIDI file's bytes: big-endian numbers,
// variable-length numbers and byte runs. Every read that would pass the end
// of the cursor's range raises ns::Exception (ParseErrorException) naming what
// was being read and the byte offset in the file where it starts. The common
// reads are inline; only their failures are out of line.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace ns {

class SmfCursor {
 public:
  // bytes[0] lies at byte offset base of the file.
  explicit SmfCursor(std::span<const std::uint8_t> bytes, std::size_t base = 0)
      : bytes_(bytes), base_(base) {}

  std::size_t offset() const { return base_ + pos_; }
  std::size_t remaining() const { return bytes_.size() - pos_; }
  bool atEnd() const { return pos_ == bytes_.size(); }

  std::uint8_t peek(std::string_view what) const {
    if (atEnd()) truncated(1, what);
    return bytes_[pos_];
  }
  std::uint8_t byte(std::string_view what) {
    const std::uint8_t b = peek(what);
    ++pos_;
    return b;
  }
  std::uint16_t uint16(std::string_view what);
  std::uint32_t uint32(std::string_view what);
  // A variable-length number of at most four bytes, seven bits each.
  std::uint32_t varLen(std::string_view what) {
    if (remaining() >= 4) {  // the common case: no end to watch for
      std::uint32_t value = 0;
      for (int i = 0; i < 4; ++i) {
        const std::uint8_t b = bytes_[pos_ + i];
        value = value << 7 | (b & 0x7F);
        if (!(b & 0x80)) {
          pos_ += i + 1;
          return value;
        }
      }
    }
    return varLenNearEnd(what);
  }
  std::span<const std::uint8_t> take(std::size_t count, std::string_view what) {
    if (count > remaining()) truncated(count, what);
    const auto run = bytes_.subspan(pos_, count);
    pos_ += count;
    return run;
  }
  // Unchecked reading, for a caller that has checked remaining() itself.
  const std::uint8_t* here() const { return bytes_.data() + pos_; }
  void skip(std::size_t count) { pos_ += count; }

  // The next count bytes as a cursor of their own; this one moves past them.
  SmfCursor sub(std::size_t count, std::string_view what) {
    const std::size_t at = offset();
    return SmfCursor(take(count, what), at);
  }

  [[noreturn]] void fail(std::string_view reason) const { failAt(offset(), reason); }
  [[noreturn]] static void failAt(std::size_t offset, std::string_view reason);

 private:
  [[noreturn]] void truncated(std::size_t count, std::string_view what) const;
  std::uint32_t varLenNearEnd(std::string_view what);

  std::span<const std::uint8_t> bytes_;
  std::size_t base_;
  std::size_t pos_ = 0;
};

}  // namespace ns
