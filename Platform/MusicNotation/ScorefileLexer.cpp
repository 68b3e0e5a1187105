/*
 * Cuts the text of a score file into tokens, one at a time and on demand. lexNext() skips blanks
 * and comments, then fills next_ with a name, number, text, symbol or the end, and sets ahead_ to
 * show that a token is waiting. At that point pos_ already stands behind the token, so the methods
 * that read raw text start from next_.offset when ahead_ is set and from pos_ otherwise. Faults
 * leave through fail(), which throws.
 */
#include "Platform/MusicNotation/ScorefileLexer.h"

#include <array>
#include <cmath>
#include <cstdlib>

#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/ReadError.h"

namespace ns {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Powers of ten that a double holds exactly.
constexpr double exactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

ScorefileLexer::ScorefileLexer(const std::string& source, std::string included)
    : source_(source), included_(std::move(included)) {}

void ScorefileLexer::expect(char symbol, std::string_view after) {
  if (takeIf(symbol)) return;
  // The fault is placed at the token found instead of the symbol, not at the end of the one before
  // it.
  fail(peek().offset, std::string("'") + symbol + "' expected " + std::string(after));
}

void ScorefileLexer::fail(std::size_t offset, std::string_view reason) const {
  ReadError error;
  error.offset = offset;
  error.reason = std::string(reason);
  if (!included_.empty()) error.reason += " in the included file \"" + included_ + "\"";
  error.line = 1;
  error.column = 1;
  for (std::size_t i = 0; i < offset && i < source_.size(); ++i) {
    const auto c = static_cast<unsigned char>(source_[i]);
    if (c == '\n') {
      ++error.line;
      // UTF-8 continuation bytes, those of the form 10xxxxxx, are not counted, so a character of
      // several bytes moves the column by one.
      error.column = 1;
    } else if ((c & 0xC0) != 0x80) {  // a character begins here
      ++error.column;
    }
  }
  throw Exception(ParseErrorException, error);
}

// Tells from the raw bytes whether the next token is a whole value by itself, without lexing the
// one after it. "60;" gives true and "60 + 1" false. A comment after the token gives false as
// well, since its '/' is not told from a division.
bool ScorefileLexer::valueEndsAfterNext() {
  // Makes sure that the next token is lexed, so that pos_ stands just behind it.
  peek();
  std::size_t p = pos_;
  const std::size_t n = source_.size();
  while (p < n &&
         (source_[p] == ' ' || source_[p] == '\n' || source_[p] == '\t' || source_[p] == '\r'))
    ++p;
  if (p >= n) return true;
  const char c = source_[p];
  if (c == ';' || c == ',' || c == ')' || c == ']' || c == '}') return true;
  if (!isNameStart(c)) return false;
  // A following name ends the value unless it is exactly dB, which still belongs to it: "60 dB"
  // gives false, "60 dBx" true.
  const bool dB =
      c == 'd' && p + 1 < n && source_[p + 1] == 'B' && (p + 2 >= n || !isNamePart(source_[p + 2]));
  return !dB;
}

void ScorefileLexer::skipBlanks() {
  const std::size_t n = source_.size();
  while (pos_ < n) {
    const char c = source_[pos_];
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
      ++pos_;
    } else if (c == '/' && pos_ + 1 < n && source_[pos_ + 1] == '/') {
      const std::size_t end = source_.find('\n', pos_);
      pos_ = end == std::string_view::npos ? n : end;
    } else if (c == '/' && pos_ + 1 < n && source_[pos_ + 1] == '*') {
      const std::size_t end = source_.find("*/", pos_ + 2);
      if (end == std::string_view::npos) fail(pos_, "comment not closed by \"*/\"");
      pos_ = end + 2;
    } else {
      return;
    }
  }
}

void ScorefileLexer::lexNext() {
  skipBlanks();
  ahead_ = true;
  // Set after the blanks are skipped, so the offset is that of the token itself. next_ is reused
  // without being cleared: fields that do not belong to the new kind may hold an earlier token's
  // values, so the kind must be checked first.
  next_.offset = pos_;
  if (pos_ >= source_.size()) {
    next_.kind = ScorefileToken::Kind::End;
    return;
  }
  const char c = source_[pos_];
  if (isNameStart(c)) {
    const std::size_t start = pos_;
    while (pos_ < source_.size() && isNamePart(source_[pos_])) ++pos_;
    next_.kind = ScorefileToken::Kind::Name;
    next_.name = source_.substr(start, pos_ - start);
    // Whole words may be read where the text goes on for eight more bytes.
    next_.hash =
        ScorefileToken::hashOf(next_.name, source_.size() - start >= next_.name.size() + 8);
    return;
  }
  // A point begins a number only when a digit follows, as in ".5"; alone it ends up as an
  // unexpected character below.
  if (isDigit(c) || (c == '.' && pos_ + 1 < source_.size() && isDigit(source_[pos_ + 1]))) {
    lexNumber();
    return;
  }
  if (c == '"') {
    lexText();
    return;
  }
  next_.kind = ScorefileToken::Kind::Symbol;
  // At the end of the text d is 0, which matches no second character, so the symbol stays a single
  // one.
  const char d = pos_ + 1 < source_.size() ? source_[pos_ + 1] : 0;
  const auto pair = [&](char second, char code) {
    if (d != second) return false;
    next_.symbol = code;
    pos_ += 2;
    return true;
  };
  switch (c) {
    case '<':
      if (pair('=', ScorefileToken::lessEqual)) return;
      break;
    case '>':
      if (pair('=', ScorefileToken::greaterEqual)) return;
      break;
    case '=':
      if (pair('=', ScorefileToken::equal)) return;
      break;
    case '!':
      if (pair('=', ScorefileToken::notEqual)) return;
      fail(pos_, "'!' is no symbol of score files (\"!=\" is)");
    case '&':
      if (pair('&', ScorefileToken::both)) return;
      break;
    case '|':
      if (pair('|', ScorefileToken::either)) return;
      break;
    case ';':
    case ',':
    case '(':
    case ')':
    case '[':
    case ']':
    case '{':
    case '}':
    case ':':
    case '+':
    case '-':
    case '*':
    case '/':
    case '^':
    case '%':
    case '~':
    case '@':
      break;
    default:
      fail(pos_, "unexpected character");
  }
  next_.symbol = c;
  ++pos_;
}

// Moves pos past the number and returns true when the result is complete. False means that the
// number is real but its value is still to be converted from the digits. For an integer only the
// integer is set, and value stays as the caller left it.
bool ScorefileLexer::scanNumber(std::string_view text, std::size_t& pos, ScorefileNumber& into) {
  const char* p = text.data() + pos;
  const char* const end = text.data() + text.size();
  std::uint64_t mantissa = 0;  // of the first 19 significant digits, at most
  while (p < end && *p == '0') ++p;
  const char* const first = p;
  for (; p < end && isDigit(*p); ++p) mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
  int significant = static_cast<int>(p - first);
  int fraction = 0;  // digits after the point
  into.real = p < end && *p == '.';
  if (into.real) {
    const char* const point = ++p;
    // Zeros right after the point are not significant while no other digit came before, but they
    // still count in fraction: "0.05" gives mantissa 5, significant 1 and fraction 2, hence 5 /
    // 100.
    if (significant == 0)
      while (p < end && *p == '0') ++p;
    const char* const digits = p;
    for (; p < end && isDigit(*p); ++p) mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    significant += static_cast<int>(p - digits);
    fraction = static_cast<int>(p - point);
  }
  // An exponent only when digits follow the e, so that "2e" is 2 and a name.
  bool exponent = false;
  if (p < end && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    if (q < end && (*q == '+' || *q == '-')) ++q;
    if (q < end && isDigit(*q)) {
      exponent = true;
      for (p = q; p < end && isDigit(*p);) ++p;
    }
  }
  pos = static_cast<std::size_t>(p - text.data());
  // A whole number beyond 32 bits becomes a real: 2147483647 is an integer, 2147483648 is not. The
  // digit count is tested too, because the mantissa of a very long number may have wrapped round.
  if (!into.real && !exponent && significant <= 10 && mantissa <= 2147483647u) {
    into.integer = static_cast<std::int32_t>(mantissa);
    return true;
  }
  into.real = true;
  // Up to 15 digits fit a double exactly, and the table of powers ends at 22.
  if (exponent || significant > 15 || fraction > 22) return false;
  // Both exact, so the quotient is the correctly rounded value.
  into.value = static_cast<double>(mantissa) / exactPowers[fraction];
  return true;
}

void ScorefileLexer::lexNumber() {
  const std::size_t start = pos_;
  next_.offset = start;
  ScorefileNumber number{};
  const bool exact = scanNumber(source_, pos_, number);
  next_.kind = number.real ? ScorefileToken::Kind::Real : ScorefileToken::Kind::Integer;
  next_.integer = number.integer;
  next_.real = number.value;
  if (exact) return;
  // strtodC needs a terminated string, and the copy also makes it stop where the scan did.
  const std::string copy(source_.substr(start, pos_ - start));
  next_.real = strtodC(copy.c_str(), nullptr);
  // A number such as 1e999 converts to infinity and is refused here.
  if (!std::isfinite(next_.real)) fail(start, "number too large");
}

void ScorefileLexer::lexText() {
  const std::size_t start = pos_++;
  std::string& text = nextText_;
  text.clear();
  while (true) {
    if (pos_ >= source_.size() || source_[pos_] == '\n' || source_[pos_] == '\r')
      fail(start, "text not closed by '\"' on its line");
    const char c = source_[pos_++];
    if (c == '"') break;
    // A backslash that is the last byte of the source is added as it stands; the next round then
    // reports the text as not closed.
    if (c != '\\' || pos_ >= source_.size()) {
      text += c;
      continue;
    }
    const char e = source_[pos_++];
    switch (e) {
      case 'n':
        text += '\n';
        break;
      case 't':
        text += '\t';
        break;
      case 'r':
        text += '\r';
        break;
      case '\n':
        fail(start, "text not closed by '\"' on its line");
      default:
        text += e;  // \" \\ \' and any other character stand for themselves
    }
  }
  next_.kind = ScorefileToken::Kind::Text;
  next_.offset = start;
  next_.text = text;
}

// Searches the raw bytes for endComment as a whole word followed by ';'. Neither "myendComment;"
// nor "endComment x" ends the comment; the search goes on behind them.
void ScorefileLexer::skipCommentStatement(std::size_t commentOffset) {
  constexpr std::string_view end = "endComment";
  std::size_t at = ahead_ ? next_.offset : pos_;
  while ((at = source_.find(end, at)) != std::string_view::npos) {
    const bool wordBefore = at > 0 && isNamePart(source_[at - 1]);
    std::size_t after = at + end.size();
    const bool wordAfter = after < source_.size() && isNamePart(source_[after]);
    if (!wordBefore && !wordAfter) {
      // Sets the cursor behind the word, so that blanks may stand before the ';'.
      goBack(after);
      if (takeIf(';')) return;
    }
    at = after;
  }
  fail(commentOffset, "comment without \"endComment;\"");
}

// Returns the bytes up to c, which is passed over but not included. A token already looked at is
// dropped and its bytes are read again as raw text, so that the next token is lexed from behind c.
std::string ScorefileLexer::takeRawUntil(char c, std::string_view what) {
  std::size_t from = ahead_ ? next_.offset : pos_;
  ahead_ = false;
  const std::size_t end = source_.find(c, from);
  if (end == std::string_view::npos) fail(from, std::string(what) + " not closed by '" + c + "'");
  pos_ = end + 1;
  return std::string(source_.substr(from, end - from));
}

}  // namespace ns
