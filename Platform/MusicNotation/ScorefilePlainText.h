#pragma once
// The bytes of a plain statement, read without the lexer's words, and what a
// plain note statement says: "p1 (0.5) keyNum:60 velocity:90;", "p2 (noteOn
// 3) freq:440;". A cursor answers false wherever a statement leaves what it
// knows, and the caller then leaves the statement to the general reading.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "Platform/MusicNotation/MusicNote.h"
#include "Platform/MusicNotation/ScorefileLexer.h"

namespace ns {

// The common numbers, at most nine digits with at most six after a point,
// read at once from at, which moves past it; false for any other, which
// ScorefileLexer::scanNumber reads. The text ends in a zero byte.
inline bool quickNumber(const char*& at, ScorefileNumber& into) {
  static constexpr double powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
  // By index from at, in unsigned bytes: the loops keep fewer registers.
  const auto* const p = reinterpret_cast<const unsigned char*>(at);
  unsigned d = p[0] - unsigned{'0'};
  if (d > 9) return false;
  std::uint32_t whole = d;
  std::size_t n = 1;
  for (; (d = p[n] - unsigned{'0'}) < 10; ++n) whole = whole * 10 + d;
  if (n > 9) return false;
  if (p[n] == '.') {
    const std::size_t point = ++n;
    std::uint64_t mantissa = whole;
    for (; (d = p[n] - unsigned{'0'}) < 10; ++n) mantissa = mantissa * 10 + d;
    // 'e' or 'E': an exponent.
    if (n - point > 6 || (p[n] | 0x20) == 'e') return false;
    into.real = true;
    into.value = static_cast<double>(mantissa) / powers[n - point];
  } else {
    if ((p[n] | 0x20) == 'e') return false;
    into.real = false;
    into.integer = static_cast<std::int32_t>(whole);
  }
  at += n;
  return true;
}

class ScorefilePlainCursor {
 public:
  ScorefilePlainCursor(std::string_view text, std::size_t at) : text_(text), at_(at) {}

  std::size_t at() const { return at_; }
  void moveTo(std::size_t at) { at_ = at; }
  // The byte here; 0 at the end.
  char peek() const { return at_ < text_.size() ? text_[at_] : 0; }
  bool take(char c) {
    if (peek() != c) return false;
    ++at_;
    return true;
  }
  // Skips blanks; false before a '/' (a comment, or a division).
  bool blanks() {
    // The text ends in a zero byte, which is no blank.
    while (blankBytes[static_cast<unsigned char>(text_.data()[at_])]) ++at_;
    return text_.data()[at_] != '/';
  }
  // The name beginning here, with its hash as the lexer works it out; empty
  // when none begins here.
  std::string_view name(std::uint64_t& hash) {
    // The text ends in a zero byte, which is no part of a name.
    const char* const start = text_.data() + at_;
    if (!ScorefileLexer::isNameStart(*start)) return {};
    const char* p = start + 1;
    while (ScorefileLexer::isNamePart(*p)) ++p;
    const std::string_view name(start, static_cast<std::size_t>(p - start));
    hash = ScorefileToken::hashOf(name, text_.size() - at_ >= name.size() + 8);
    at_ += name.size();
    return name;
  }
  // The name beginning here, with its bytes as a word, zero past them, when
  // it is at most eight bytes long (0 otherwise); empty when none begins here.
  std::string_view shortName(std::uint64_t& word) {
    const char* const start = text_.data() + at_;
    if (!ScorefileLexer::isNameStart(*start)) return {};
    const char* p = start + 1;
    while (ScorefileLexer::isNamePart(*p)) ++p;
    const auto size = static_cast<std::size_t>(p - start);
    word = 0;
    if (size <= 8 && text_.size() - at_ >= 8 && std::endian::native == std::endian::little) {
      std::memcpy(&word, start, 8);
      word &= firstBytes[size];
    } else if (size <= 8) {
      std::memcpy(&word, start, size);
    }
    at_ += size;
    return {start, size};
  }
  // Whether a number begins here.
  bool atNumber() const {
    const char c = peek();
    return isDigit(c) || (c == '.' && at_ + 1 < text_.size() && isDigit(text_[at_ + 1]));
  }
  // The number beginning here, when quickNumber reads it; false, with the
  // cursor where it was, for any other.
  bool quickNumber(ScorefileNumber& into) {
    const char* p = text_.data() + at_;
    if (!ns::quickNumber(p, into)) return false;
    at_ = static_cast<std::size_t>(p - text_.data());
    return true;
  }
  // The number beginning here, when it needs no full conversion; false,
  // with the cursor where it was, for any other.
  bool number(ScorefileNumber& into) {
    if (quickNumber(into)) return true;
    std::size_t past = at_;
    if (!atNumber() || !ScorefileLexer::scanNumber(text_, past, into)) return false;
    at_ = past;
    return true;
  }
  // Whether the value read ends here as the general reading ends a value
  // that a parameter list goes on after: blanks, then ';', ',' or a name
  // other than dB.
  bool valueEnds() {
    if (!blanks()) return false;
    const char c = peek();
    if (c == ';' || c == ',') return true;
    if (!ScorefileLexer::isNameStart(c)) return false;
    const std::size_t n = text_.size();
    return !(c == 'd' && at_ + 1 < n && text_[at_ + 1] == 'B' &&
             (at_ + 2 >= n || !ScorefileLexer::isNamePart(text_[at_ + 2])));
  }

 private:
  static bool isDigit(char c) { return c >= '0' && c <= '9'; }
  // Masks of a word's first 0 to 8 bytes.
  static constexpr std::array<std::uint64_t, 9> firstBytes = [] {
    std::array<std::uint64_t, 9> t{};
    for (std::size_t n = 1; n < 8; ++n) t[n] = (std::uint64_t{1} << (8 * n)) - 1;
    t[8] = ~std::uint64_t{0};
    return t;
  }();
  static constexpr std::array<bool, 256> blankBytes = [] {
    std::array<bool, 256> t{};
    for (const unsigned char c : {' ', '\n', '\t', '\r', '\f', '\v'}) t[c] = true;
    return t;
  }();

  std::string_view text_;
  std::size_t at_;
};

// What a note statement of plain values says, from after its part's name.
struct ScorefilePlainNote {
  static constexpr std::size_t maxParameters = 16;

  int type = MusicNote::noteDur;
  double duration = MusicValue::noValue;
  int tag = MusicNote::noTag;
  std::size_t count = 0;     // parameters
  std::size_t distinct = 0;  // of their numbers
  // In the order written; order holds their indexes by rising number, the
  // order written kept among equal numbers.
  int numbers[maxParameters];
  std::uint8_t order[maxParameters];
  // What the numbers written read: the duration, the tag, then the
  // parameters' values in the order written.
  static constexpr std::size_t durationRead = 0, tagRead = 1, firstValueRead = 2;
  ScorefileNumber read[firstValueRead + maxParameters];
  ScorefileNumber& value(std::size_t i) { return read[firstValueRead + i]; }
  const ScorefileNumber& value(std::size_t i) const { return read[firstValueRead + i]; }
  std::size_t end = 0;  // past its ';'
};

}  // namespace ns
