#include "Platform/Foundation/PropertyListTextReader.h"

#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/PropertyListEncoding.h"

namespace ns {
namespace {

int hexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

class TextReader {
 public:
  TextReader(std::string_view in, PropertyListMutability m) : in_(in), builder_(in, m) {
    builder_.setFormName("old-style property list");
  }

  Ref<Object> read() {
    if (in_.starts_with("\xEF\xBB\xBF")) pos_ = 3;  // a UTF-8 byte-order mark
    skipSpace();
    if (pos_ == in_.size()) builder_.fail(pos_, "no property list");
    Ref<Object> o = object();
    skipSpace();
    if (pos_ != in_.size()) builder_.fail(pos_, "unexpected text after the property list");
    return o;
  }

 private:
  bool atEnd() const { return pos_ >= in_.size(); }
  char peek() const { return in_[pos_]; }

  void skipSpace() {
    while (!atEnd()) {
      const char ch = peek();
      if (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f' || ch == '\v') {
        ++pos_;
      } else if (ch == '/' && pos_ + 1 < in_.size() && in_[pos_ + 1] == '/') {
        while (!atEnd() && peek() != '\n') ++pos_;
      } else if (ch == '/' && pos_ + 1 < in_.size() && in_[pos_ + 1] == '*') {
        const auto end = in_.find("*/", pos_ + 2);
        if (end == std::string_view::npos) builder_.fail(pos_, "unterminated comment");
        pos_ = end + 2;
      } else {
        return;
      }
    }
  }

  void expect(char ch, const char* what) {
    skipSpace();
    if (atEnd() || peek() != ch) builder_.fail(pos_, std::string("'") + ch + "' expected " + what);
    ++pos_;
  }

  Ref<Object> object() {
    const auto level = builder_.nest(pos_);
    skipSpace();
    if (atEnd()) builder_.fail(pos_, "unexpected end of text");
    switch (peek()) {
      case '(':
        return array();
      case '{':
        return dictionary();
      case '<':
        return data();
      case '"':
        return builder_.string(quoted());
      default:
        if (isBarePlistCharacter(static_cast<unsigned char>(peek())))
          return builder_.string(bare());
        builder_.fail(pos_, std::string("unexpected character '") + peek() + "'");
    }
  }

  Ref<Object> array() {
    ++pos_;
    std::vector<Ref<Object>> items;
    skipSpace();
    while (!atEnd() && peek() != ')') {
      items.push_back(object());
      skipSpace();
      if (!atEnd() && peek() == ',') {
        ++pos_;
        skipSpace();
      } else if (!atEnd() && peek() != ')') {
        builder_.fail(pos_, "',' or ')' expected in array");
      }
    }
    expect(')', "to close the array");
    return builder_.array(std::move(items));
  }

  Ref<Object> dictionary() {
    const std::size_t start = pos_++;
    auto d = builder_.dictionary();
    skipSpace();
    while (!atEnd() && peek() != '}') {
      const std::size_t keyAt = pos_;
      Ref<Object> key = object();
      if (!as<String>(key.get())) builder_.fail(keyAt, "dictionary keys must be texts");
      expect('=', "after a dictionary key");
      Ref<Object> value = object();
      expect(';', "after a dictionary value");
      d->setObjectForKey(value.get(), key.get());
      skipSpace();
    }
    if (atEnd()) builder_.fail(start, "unterminated dictionary");
    ++pos_;
    return builder_.finish(d);
  }

  Ref<Object> data() {
    const std::size_t start = pos_++;
    std::vector<unsigned char> bytes;
    int high = -1;
    for (;;) {
      skipSpace();
      if (atEnd()) builder_.fail(start, "unterminated data");
      const char ch = in_[pos_];
      if (ch == '>') break;
      const int v = hexDigit(ch);
      if (v < 0) builder_.fail(pos_, "hexadecimal digit expected in data");
      ++pos_;
      if (high < 0) {
        high = v;
      } else {
        bytes.push_back(static_cast<unsigned char>(high << 4 | v));
        high = -1;
      }
    }
    if (high >= 0) builder_.fail(pos_, "odd number of hexadecimal digits in data");
    ++pos_;
    return make<Data>(std::move(bytes));
  }

  std::string bare() {
    const std::size_t start = pos_;
    while (!atEnd() && isBarePlistCharacter(static_cast<unsigned char>(peek()))) ++pos_;
    return std::string(in_.substr(start, pos_ - start));
  }

  std::string quoted() {
    const std::size_t start = pos_++;
    std::string out;
    for (;;) {
      if (atEnd()) builder_.fail(start, "unterminated quoted text");
      const char ch = in_[pos_++];
      if (ch == '"') return out;
      if (ch != '\\') {
        out += ch;
        continue;
      }
      if (atEnd()) builder_.fail(start, "unterminated quoted text");
      escape(out);
    }
  }

  void escape(std::string& out) {
    const std::size_t at = pos_ - 1;
    const char ch = in_[pos_++];
    switch (ch) {
      case 'n':
        out += '\n';
        return;
      case 't':
        out += '\t';
        return;
      case 'r':
        out += '\r';
        return;
      case 'a':
        out += '\a';
        return;
      case 'b':
        out += '\b';
        return;
      case 'f':
        out += '\f';
        return;
      case 'v':
        out += '\v';
        return;
      case 'U':
      case 'u': {
        std::uint32_t cp = 0;
        if (!unicodeDigits(cp)) builder_.fail(at, "hexadecimal digits expected after \\U");
        if (cp >= 0xD800 && cp <= 0xDBFF) cp = joinedSurrogate(cp);
        if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;  // a lone surrogate
        PropertyListBuilder::appendUtf8(out, cp);
        return;
      }
      default:
        if (ch >= '0' && ch <= '7') {
          std::uint32_t v = static_cast<std::uint32_t>(ch - '0');
          for (int i = 0; i < 2 && !atEnd() && in_[pos_] >= '0' && in_[pos_] <= '7'; ++i)
            v = v * 8 + static_cast<std::uint32_t>(in_[pos_++] - '0');
          // Octal escapes above ASCII name Latin-1 characters.
          PropertyListBuilder::appendUtf8(out, v);
          return;
        }
        out += ch;  // \" \\ and any other character stand for themselves
    }
  }

  // One to four hexadecimal digits, as many as stand there.
  bool unicodeDigits(std::uint32_t& cp) {
    int n = 0;
    for (; n < 4 && !atEnd() && hexDigit(in_[pos_]) >= 0; ++n)
      cp = cp << 4 | static_cast<std::uint32_t>(hexDigit(in_[pos_++]));
    return n > 0;
  }

  // A UTF-16 pair written as two escapes is one character.
  std::uint32_t joinedSurrogate(std::uint32_t high) {
    const std::size_t back = pos_;
    if (in_.substr(pos_, 2) == "\\U" || in_.substr(pos_, 2) == "\\u") {
      pos_ += 2;
      std::uint32_t low = 0;
      if (unicodeDigits(low) && low >= 0xDC00 && low <= 0xDFFF)
        return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
    }
    pos_ = back;
    return high;
  }

  std::string_view in_;
  std::size_t pos_ = 0;
  PropertyListBuilder builder_;
};

}  // namespace

Ref<Object> PropertyListTextReader::read(std::string_view bytes,
                                         PropertyListMutability mutability) {
  std::string storage;
  return TextReader(PropertyListEncoding::utf8(bytes, storage), mutability).read();
}

}  // namespace ns
