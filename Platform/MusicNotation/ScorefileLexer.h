#pragma once
// The words of a score file's text: names, numbers, texts and symbols, with
// "/* */" and "//" comments and blanks between them skipped. Reads on
// demand, one word ahead; a place in the text can be kept and gone back to
// (loops read their block again).
//
// A fault raises ns::Exception (ParseErrorException) whose reason names it
// and where: the line and column (from 1, columns counting characters) and
// the byte offset, in the file the text came from when it was included.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace ns {

// A number as the text writes it: an integer (no fraction or exponent, and
// 32 bits hold it) or a real.
struct ScorefileNumber {
  bool real;
  std::int32_t integer;  // of an integer
  double value;          // of a real

  double asReal() const { return real ? value : integer; }
};

struct ScorefileToken {
  enum class Kind : std::uint8_t { End, Name, Integer, Real, Text, Symbol };
  // Symbols of two characters.
  static constexpr char lessEqual = 'l', greaterEqual = 'g', equal = 'e', notEqual = 'n',
                        both = 'a', either = 'o';

  // The hash of a name, as the tables of names take it: eight characters
  // at a time, since it is worked out for every name the text holds. With
  // readable, the eight bytes from each word's start may all be read.
  static std::uint64_t hashOf(std::string_view name, bool readable = false) {
    std::uint64_t h = name.size() * 0x9E3779B97F4A7C15ull;
    for (std::size_t at = 0; at < name.size(); at += 8) {
      const std::size_t n = std::min<std::size_t>(8, name.size() - at);
      std::uint64_t word = 0;
      if (readable && std::endian::native == std::endian::little) {
        std::memcpy(&word, name.data() + at, 8);
        if (n < 8) word &= (std::uint64_t{1} << (8 * n)) - 1;
      } else {
        std::memcpy(&word, name.data() + at, n);
      }
      h = (h ^ word) * 0xBF58476D1CE4E5B9ull;
      h ^= h >> 31;
    }
    return h;
  }

  Kind kind = Kind::End;
  char symbol = 0;
  std::int32_t integer = 0;
  double real = 0;
  std::size_t offset = 0;
  // A name as it stands in the text, and its hash for the tables of names.
  std::string_view name;
  std::uint64_t hash = 0;
  // A text with its escapes resolved; it lasts until the next word is taken.
  std::string_view text;

  bool is(char s) const { return kind == Kind::Symbol && symbol == s; }
  bool isName(std::string_view n) const { return kind == Kind::Name && name == n; }
};

class ScorefileLexer {
 public:
  // Whether a byte begins a name (a letter or '_'), and whether it goes on
  // with one (also a digit).
  static bool isNameStart(char c) { return nameBytes[static_cast<unsigned char>(c)] == 1; }
  static bool isNamePart(char c) { return nameBytes[static_cast<unsigned char>(c)] != 0; }

  // included names the file for messages when the text was included. The
  // text stays where it is while the lexer lives.
  ScorefileLexer(const std::string& source, std::string included = {});

  const ScorefileToken& peek() {
    if (!ahead_) lexNext();
    return next_;
  }
  // The word lasts until the next is taken.
  const ScorefileToken& take() {
    peek();
    ahead_ = false;
    taken_ = next_;
    if (next_.kind == ScorefileToken::Kind::Text) {
      takenText_.swap(nextText_);
      taken_.text = takenText_;
    }
    return taken_;
  }
  // Takes the next word when it is that symbol.
  bool takeIf(char symbol) {
    if (!peek().is(symbol)) return false;
    ahead_ = false;
    return true;
  }
  // Whether the word after the one peeked at cannot go on with an expression
  // (';', ',', ')', ']', '}', a name other than dB, the end), seen in the
  // text without reading it: a plain number then needs no more reading.
  bool valueEndsAfterNext();
  // Takes the symbol or raises, naming what it was wanted for.
  void expect(char symbol, std::string_view after);

  // Where the next word begins; going back there reads it again.
  std::size_t mark() { return peek().offset; }
  // The whole text, followed by a zero byte (it is a std::string's): a
  // reader of plain statements takes the bytes from here and goes back to
  // where it stopped.
  std::string_view text() const { return source_; }
  // Where reading goes on: the next word, or blanks before it.
  std::size_t here() const { return ahead_ ? next_.offset : pos_; }
  void goBack(std::size_t mark) {
    pos_ = mark;
    ahead_ = false;
  }

  // Skips the text of a comment statement, up to and past "endComment;".
  void skipCommentStatement(std::size_t commentOffset);
  // The text up to the next c, which is taken too (object constants).
  std::string takeRawUntil(char c, std::string_view what);

  // Reads the number at pos (a digit, or '.' and a digit), moving pos past
  // it. False, with a real and no value, for one that only a full
  // conversion gives: an exponent, or more digits than a double holds
  // exactly.
  static bool scanNumber(std::string_view text, std::size_t& pos, ScorefileNumber& into);

  // Raises the fault at that offset of this text.
  [[noreturn]] void fail(std::size_t offset, std::string_view reason) const;

 private:
  static constexpr std::array<std::uint8_t, 256> nameBytes = [] {
    std::array<std::uint8_t, 256> t{};
    for (int c = 'a'; c <= 'z'; ++c) t[c] = t[c - 'a' + 'A'] = 1;
    t['_'] = 1;
    for (int c = '0'; c <= '9'; ++c) t[c] = 2;
    return t;
  }();

  void lexNext();
  void skipBlanks();
  void lexNumber();
  void lexText();

  std::string_view source_;
  std::string included_;
  std::size_t pos_ = 0;
  bool ahead_ = false;
  ScorefileToken next_;
  ScorefileToken taken_;
  std::string nextText_;
  std::string takenText_;
};

}  // namespace ns
