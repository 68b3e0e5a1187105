#pragma once
// Bounds-checked reading of a standard MIDI file's bytes: big-endian numbers,
// variable-length numbers and byte runs. Every read that would pass the end
// of the cursor's range raises ns::Exception (ParseErrorException) naming what
// was being read and the byte offset in the file where it starts.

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

  std::uint8_t peek(std::string_view what) const;
  std::uint8_t byte(std::string_view what);
  std::uint16_t uint16(std::string_view what);
  std::uint32_t uint32(std::string_view what);
  // A variable-length number of at most four bytes, seven bits each.
  std::uint32_t varLen(std::string_view what);
  std::span<const std::uint8_t> take(std::size_t count, std::string_view what);
  // The next count bytes as a cursor of their own; this one moves past them.
  SmfCursor sub(std::size_t count, std::string_view what);

  [[noreturn]] void fail(std::string_view reason) const { failAt(offset(), reason); }
  [[noreturn]] static void failAt(std::size_t offset, std::string_view reason);

 private:
  void require(std::size_t count, std::string_view what) const;

  std::span<const std::uint8_t> bytes_;
  std::size_t base_;
  std::size_t pos_ = 0;
};

}  // namespace ns
