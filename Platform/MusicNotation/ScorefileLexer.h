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
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace ns {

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
  // included names the file for messages when the text was included.
  ScorefileLexer(std::string_view source, std::string included = {});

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
  void goBack(std::size_t mark) {
    pos_ = mark;
    ahead_ = false;
  }

  // Skips the text of a comment statement, up to and past "endComment;".
  void skipCommentStatement(std::size_t commentOffset);
  // The text up to the next c, which is taken too (object constants).
  std::string takeRawUntil(char c, std::string_view what);

  // Raises the fault at that offset of this text.
  [[noreturn]] void fail(std::size_t offset, std::string_view reason) const;

 private:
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
