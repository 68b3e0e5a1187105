// ScorefileInterpreter: expressions, their operators and constants.
#include <cmath>
#include <limits>

#include "Platform/Foundation/CLocale.h"
#include "Platform/MusicNotation/MusicEnvelope.h"
#include "Platform/MusicNotation/MusicObjectValue.h"
#include "Platform/MusicNotation/MusicWaveTable.h"
#include "Platform/MusicNotation/ScorefileInterpreter.h"

namespace ns {

namespace {

using Token = ScorefileToken;

// How strongly a binary operator binds; -1 for a word that is none. Those of
// one strength are worked out in the order they stand.
int strength(const Token& t) {
  // The gaps between these numbers do not matter, only their order: expression compares them with
  // the lowest strength it may take.
  if (t.kind != Token::Kind::Symbol) return -1;
  switch (t.symbol) {
    case '^':
    case '~':
      return 7;
    case '*':
    case '/':
    case '%':
      return 6;
    case '+':
    case '-':
      return 5;
    case '@':
      return 4;
    case '&':
      return 3;
    case '<':
    case '>':
    case Token::lessEqual:
    case Token::greaterEqual:
    case Token::equal:
    case Token::notEqual:
      return 2;
    case Token::both:
      return 1;
    case Token::either:
      return 0;
    default:
      return -1;
  }
}

// The two-character operators travel as single char codes, which must be spelled out again for
// error messages.
std::string symbolText(char s) {
  switch (s) {
    case Token::lessEqual:
      return "<=";
    case Token::greaterEqual:
      return ">=";
    case Token::equal:
      return "==";
    case Token::notEqual:
      return "!=";
    case Token::both:
      return "&&";
    case Token::either:
      return "||";
    default:
      return std::string(1, s);
  }
}

MusicValue truth(bool b) { return MusicValue::integer(b ? 1 : 0); }

// An integer result where it fits 32 bits, else a real.
MusicValue integerOrReal(std::int64_t v) {
  // 2147483647 + 1 comes out as the real 2147483648 instead of wrapping round.
  if (v >= std::numeric_limits<std::int32_t>::min() &&
      v <= std::numeric_limits<std::int32_t>::max())
    return MusicValue::integer(static_cast<std::int32_t>(v));
  return MusicValue::real(static_cast<double>(v));
}

}  // namespace

// Reads a prefix value, then takes operators as long as they bind at least as strongly as lowest.
// In 2 + 3 * 4 the '+' (5) asks for a right side of strength 6 or more, which takes 3 * 4 whole,
// so the result is 14. Asking for s + 1 also groups equal strengths from the left: 10 - 4 - 3 is
// 3, and 2 ^ 3 ^ 2 is 64.
MusicValue ScorefileInterpreter::expression(int lowest) {
  // Most values of a score are a plain number.
  const Token& first = in_->peek();
  // A number that ends the value skips the Nested guard and the operator loop.
  if (first.kind == Token::Kind::Integer && in_->valueEndsAfterNext())
    return MusicValue::integer(in_->take().integer);
  if (first.kind == Token::Kind::Real && in_->valueEndsAfterNext())
    return MusicValue::real(in_->take().real);
  const Nested nested(*this, first.offset);
  MusicValue value = prefix();
  for (int s; (s = strength(in_->peek())) >= lowest;) {
    // A copy, since the right side's tokens are read before apply uses the operator.
    const Token op = in_->take();
    // The right side is worked out whatever the left one is, so '&&' and '||' do not cut
    // evaluation short: an assignment on their right still happens.
    const MusicValue right = expression(s + 1);
    value = apply(op, value, right);
  }
  return value;
}

// Reads a value and the dB words after it, each turning decibels into an amplitude ratio: 20 dB is
// 10. The word follows a whole negation, so -6 dB is 10 to the power -0.3, about 0.501, and not
// the negative of 6 dB. It binds tighter than the binary operators.
MusicValue ScorefileInterpreter::prefix() {
  const std::size_t offset = in_->peek().offset;
  MusicValue value = negation();
  while (in_->peek().isName("dB")) {
    in_->take();
    value = real(std::pow(10.0, numberOf(value, offset, "dB") / 20.0), offset);
  }
  return value;
}

// A minus sign binds tighter than the binary operators, so -2 ^ 2 is 4. Signs may follow one
// another; each recurses with a Nested guard of its own.
MusicValue ScorefileInterpreter::negation() {
  const std::size_t offset = in_->peek().offset;
  if (!in_->takeIf('-')) return primary();
  const Nested nested(*this, offset);
  const MusicValue operand = negation();
  // Negated in 64 bits, because the negative of -2147483648 does not fit 32; integerOrReal then
  // makes it a real.
  if (operand.kind() == MusicValue::Kind::Integer)
    return integerOrReal(-static_cast<std::int64_t>(operand.integerValue()));
  return MusicValue::real(-numberOf(operand, offset, "'-'"));
}

MusicValue ScorefileInterpreter::primary() {
  const Token& next = in_->peek();
  // Kept before any token is taken, so that errors point at where the value began.
  const std::size_t offset = next.offset;
  switch (next.kind) {
    case Token::Kind::Integer:
      return MusicValue::integer(in_->take().integer);
    case Token::Kind::Real:
      return MusicValue::real(in_->take().real);
    case Token::Kind::Text:
      return text(std::string(in_->take().text), offset);
    case Token::Kind::Name:
      return nameValue(in_->take());
    case Token::Kind::Symbol:
      if (in_->takeIf('(')) {
        // Starts again at the default strength, so that parentheses may hold operators weaker than
        // those around them.
        MusicValue inner = expression();
        in_->expect(')', "to close the parenthesis");
        return inner;
      }
      if (in_->takeIf('[')) return constant(offset);
      break;
    case Token::Kind::End:
      break;
  }
  // The end of the text and symbols that begin no value come here.
  fail(offset, "a value expected");
}

// Gives the value a name stands for. An assignment is an expression too and takes all it can to
// its right: in 1 + a = 2 + 3, the name a is assigned 2 + 3 and its value is then added to 1.
MusicValue ScorefileInterpreter::nameValue(const Token& token) {
  const std::string_view word = token.name;
  const std::size_t offset = token.offset;
  const Name* name = findName(word, token.hash);
  if (!name) fail(offset, "undeclared name " + std::string(word));
  // A copy, so that nothing below depends on the table entry staying in place while expression()
  // reads on.
  const Name found = *name;
  switch (found.kind) {
    case Name::Kind::Constant:
    case Name::Kind::KeyNumber:
      return MusicValue::integer(found.index);
    case Name::Kind::PitchVariable: {
      if (in_->takeIf('=')) {
        assignPitch(found.index, expression(), offset);
      }
      const double assigned = pitches_[static_cast<std::size_t>(found.index)];
      // A pitch with no frequency assigned holds noValue and takes its frequency from the tuning
      // in force, or from equal temperament when the file has set none.
      if (!MusicValue::isNoValue(assigned)) return MusicValue::real(assigned);
      const TuningSystem& tuning = tuning_ ? *tuning_ : TuningSystem::equalTempered();
      return MusicValue::real(*tuning.frequencyOfKey(found.index));
    }
    case Name::Kind::Variable: {
      if (in_->takeIf('=')) assign(found.index, expression(), offset);
      // Read back after assign, so the result is what the variable now holds. A variable without a
      // value is an error, not a zero.
      const Variable& v = variables_[static_cast<std::size_t>(found.index)];
      if (!v.set) fail(offset, v.name + " has no value yet");
      return v.value;
    }
    case Name::Kind::Part:
      fail(offset, std::string(word) + " is a part, not a value");
    case Name::Kind::Keyword:
      break;
  }
  // Of the keywords only the time and the random number have a value; both refuse an '=' after
  // them.
  switch (static_cast<Keyword>(found.index)) {
    case Keyword::Time:
      if (in_->peek().is('=')) fail(offset, "t cannot be assigned");
      return MusicValue::real(time_);
    case Keyword::Ran:
      if (in_->peek().is('=')) fail(offset, "ran cannot be assigned");
      return MusicValue::real(random());
    default:
      fail(offset, std::string(word) + " cannot stand in an expression");
  }
}

// Called with the '[' already taken; the next token decides the kind of constant.
MusicValue ScorefileInterpreter::constant(std::size_t offset) {
  const Token& next = in_->peek();
  if (next.is('(')) return envelopeConstant(offset);
  if (next.is('{')) return waveTableConstant(offset);
  if (next.kind == Token::Kind::Name) {
    // Copied out before takeRawUntil reads further. What follows up to ']' is taken as raw text,
    // not as tokens.
    std::string className(in_->take().name);
    std::string description = in_->takeRawUntil(']', "an object constant");
    // Blanks at both ends are cut off; a description of blanks alone becomes empty, as
    // find_first_not_of then finds nothing to start from.
    const std::size_t first = description.find_first_not_of(" \t\r\n");
    description =
        first == std::string::npos
            ? std::string()
            : description.substr(first, description.find_last_not_of(" \t\r\n") - first + 1);
    spend(className.size() + description.size(), offset);
    return MusicValue::object(make<MusicObjectValue>(std::move(className), std::move(description)));
  }
  fail(next.offset, "an envelope, a wave table or an object expected after '['");
}

// Reads points until ']', with commas between them optional. [(0,0)(1,1)|(2,0)] gives three points
// and the stick point 1, the index of the point just before the '|'.
MusicValue ScorefileInterpreter::envelopeConstant(std::size_t offset) {
  std::vector<MusicEnvelope::Point> points;
  std::optional<std::size_t> stick;
  while (!in_->takeIf(']')) {
    const std::size_t at = in_->peek().offset;
    if (in_->takeIf('|')) {
      if (points.empty() || stick) fail(at, "an envelope's '|' follows its stick point, once");
      stick = points.size() - 1;
      continue;
    }
    in_->takeIf(',');
    in_->expect('(', "to begin an envelope's point");
    MusicEnvelope::Point p;
    p.x = number(in_->peek().offset);
    in_->expect(',', "between a point's x and y");
    p.y = number(in_->peek().offset);
    if (in_->takeIf(',')) p.smoothing = number(in_->peek().offset);
    in_->expect(')', "to end an envelope's point");
    // Points may share an x but not go back, so the list is in order of x when the envelope is
    // made.
    if (!points.empty() && p.x < points.back().x) fail(at, "an envelope's points go back in x");
    // Charged point by point, so that a long list meets the limit while it is being read.
    spend(sizeof(MusicEnvelope::Point), at);
    points.push_back(p);
  }
  if (points.empty()) fail(offset, "an envelope without points");
  // The stick point must have a point after it: [(0,0)(1,1)|] has stick 1 and two points, and is
  // refused.
  if (stick && *stick + 1 == points.size()) fail(offset, "an envelope's '|' before its last point");
  return MusicValue::object(make<MusicEnvelope>(std::move(points), stick));
}

MusicValue ScorefileInterpreter::waveTableConstant(std::size_t offset) {
  std::vector<MusicWaveTable::Partial> partials;
  while (!in_->takeIf(']')) {
    in_->takeIf(',');
    const std::size_t at = in_->peek().offset;
    in_->expect('{', "to begin a partial of a wave table");
    // A sound file can only be the first entry and must be the only one, since the ']' is expected
    // right after it.
    if (partials.empty() && in_->peek().kind == Token::Kind::Text) {
      std::string file(in_->take().text);
      in_->expect('}', "after the sound file's name");
      in_->expect(']', "after the sound file of a wave table");
      spend(file.size(), at);
      return MusicValue::object(make<MusicWaveTable>(std::move(file)));
    }
    MusicWaveTable::Partial p;
    p.frequencyRatio = number(in_->peek().offset);
    in_->expect(',', "between a partial's frequency and amplitude ratios");
    p.amplitudeRatio = number(in_->peek().offset);
    // A phase left out stays unset, which the table keeps apart from a phase of 0.
    if (in_->takeIf(',')) p.phase = number(in_->peek().offset);
    in_->expect('}', "to end a partial");
    spend(sizeof(MusicWaveTable::Partial), at);
    partials.push_back(p);
  }
  if (partials.empty()) fail(offset, "a wave table without partials");
  return MusicValue::object(make<MusicWaveTable>(std::move(partials)));
}

// Works out one binary operator. Joining, envelope lookup and comparison come first, because they
// accept operands that are not numbers; the operators after them need numbers on both sides.
MusicValue ScorefileInterpreter::apply(const Token& op, const MusicValue& a, const MusicValue& b) {
  const std::size_t at = op.offset;
  const std::string what = "'" + symbolText(op.symbol) + "'";
  using K = MusicValue::Kind;
  switch (op.symbol) {
    case '&': {
      if ((!a.isNumber() && a.kind() != K::Text) || (!b.isNumber() && b.kind() != K::Text))
        fail(at, "'&' joins texts and numbers");
      // Numbers are joined as their text: 1 & 2 is the text "12".
      return text(a.asText()->str() + b.asText()->str(), at);
    }
    case '@': {
      const auto* envelope = as<MusicEnvelope>(a.object());
      if (!envelope) fail(at, "'@' needs an envelope on its left");
      return real(envelope->lookupYForX(numberOf(b, at, "'@'")), at);
    }
    case Token::equal:
    case Token::notEqual:
    case '<':
    case '>':
    case Token::lessEqual:
    case Token::greaterEqual: {
      int order;
      // Two texts compare character by character, so "10" comes before "9". A text beside a number
      // is an error, even if it holds a number.
      if (a.kind() == K::Text && b.kind() == K::Text) {
        const int c = as<String>(a.object())->str().compare(as<String>(b.object())->str());
        order = (c > 0) - (c < 0);
      } else {
        const double x = numberOf(a, at, what.c_str()), y = numberOf(b, at, what.c_str());
        order = (x > y) - (x < y);
      }
      switch (op.symbol) {
        case Token::equal:
          return truth(order == 0);
        case Token::notEqual:
          return truth(order != 0);
        case '<':
          return truth(order < 0);
        case '>':
          return truth(order > 0);
        case Token::lessEqual:
          return truth(order <= 0);
        default:
          return truth(order >= 0);
      }
    }
    default:
      break;
  }
  const double x = numberOf(a, at, what.c_str()), y = numberOf(b, at, what.c_str());
  const bool integers = a.kind() == K::Integer && b.kind() == K::Integer;
  // In 64 bits no sum, difference or product of two 32-bit integers can overflow: 50000 * 50000 is
  // 2500000000, which integerOrReal then returns as a real.
  const std::int64_t i = a.kind() == K::Integer ? a.integerValue() : 0;
  const std::int64_t j = b.kind() == K::Integer ? b.integerValue() : 0;
  switch (op.symbol) {
    case Token::both:
      return truth(x != 0 && y != 0);
    case Token::either:
      return truth(x != 0 || y != 0);
    case '+':
      return integers ? integerOrReal(i + j) : real(x + y, at);
    case '-':
      return integers ? integerOrReal(i - j) : real(x - y, at);
    case '*':
      return integers ? integerOrReal(i * j) : real(x * y, at);
    case '/':
      if (y == 0) fail(at, "division by zero");
      // Division gives a real even for two integers: 7 / 2 is 3.5.
      return real(x / y, at);
    case '%':
      if (y == 0) fail(at, "the remainder of a division by zero");
      // The remainder takes the sign of the left side: -7 % 3 is -1. The test of y above also
      // keeps j from being zero, which integer '%' must not meet.
      return integers ? integerOrReal(i % j) : real(std::fmod(x, y), at);
    case '^':
      // A negative number to a fractional power gives a NaN, which real() turns into an error.
      return real(std::pow(x, y), at);
    case '~':
      // Moves a frequency by y twelfths of an octave: 440 ~ 12 is 880, and 440 ~ -12 is 220.
      return real(x * std::exp2(y / 12.0), at);
    default:
      fail(at, "unknown operator " + what);
  }
}

double ScorefileInterpreter::number(std::size_t offset) {
  const MusicValue v = expression();
  if (!v.isNumber()) fail(offset, "a number expected");
  return v.asReal();
}

double ScorefileInterpreter::numberOf(const MusicValue& v, std::size_t offset,
                                      const char* what) const {
  // Stricter than asReal, which would read a text such as "12" as a number.
  if (!v.isNumber()) fail(offset, std::string(what) + " needs numbers");
  return v.asReal();
}

// Reads the parentheses as well as what they hold. Any number but 0 counts as true, and a text is
// an error.
bool ScorefileInterpreter::condition() {
  const std::size_t offset = in_->peek().offset;
  in_->expect('(', "before the condition");
  const double v = number(offset);
  in_->expect(')', "after the condition");
  return v != 0;
}

// Results that may overflow or be undefined pass through here, so that no infinity or NaN gets
// into a value, where a NaN would read as noValue. 1e308 * 10 fails here.
MusicValue ScorefileInterpreter::real(double v, std::size_t offset) const {
  if (!std::isfinite(v)) fail(offset, "the result is not a finite number");
  return MusicValue::real(v);
}

// Checks the length of a single text, then charges it to the total of the whole reading. A text of
// exactly textBytes bytes is still allowed.
MusicValue ScorefileInterpreter::text(std::string text, std::size_t offset) {
  if (text.size() > limits_.textBytes)
    fail(offset, format("a text longer than %zu bytes", limits_.textBytes));
  spend(text.size(), offset);
  return MusicValue::text(String::with(text));
}

// The total only grows here, so values made on the way count as well: "ab" & "cd" costs 2 + 2 for
// its parts and 4 for the result.
void ScorefileInterpreter::spend(std::size_t bytes, std::size_t offset) {
  valueBytes_ += bytes;
  if (valueBytes_ > limits_.valueBytes)
    fail(offset, format("the texts, envelopes, wave tables and objects pass %zu bytes",
                        limits_.valueBytes));
}

double ScorefileInterpreter::random() {
  // Seeded at the first use and only then, so that later calls carry the sequence on instead of
  // starting it again.
  if (!seeded_) {
    // One sequence for each text: the same file reads the same twice.
    random_ = ScorefileToken::hashOf(chain_.front()->text);
    seeded_ = true;
  }
  // splitmix64, in [0, 1).
  std::uint64_t z = (random_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  // Keeps the top 53 bits, as many as a double holds exactly. The largest result is 1 - 2^-53, so
  // 1 itself never comes out.
  return static_cast<double>(z >> 11) * 0x1.0p-53;
}

}  // namespace ns
