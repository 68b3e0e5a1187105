// ScorefileInterpreter: the statements of the header and the body.
#include <cmath>

#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Log.h"
#include "Platform/MusicNotation/ScorefileInterpreter.h"

namespace ns {

using Token = ScorefileToken;

void ScorefileInterpreter::infoStatement() {
  parameters(contents_.info);
  in_->expect(';', "after the score's info");
}

// A part's index is the size of parts before it is added, so the name goes in first: from no
// parts, "a, b;" gives a 0 and b 1. findName also finds keywords and variables, so a part cannot
// take their names.
void ScorefileInterpreter::partDeclaration() {
  do {
    const Token word = in_->take();
    if (word.kind != Token::Kind::Name) fail(word.offset, "a part's name expected");
    if (findName(word.name)) fail(word.offset, std::string(word.name) + " is already declared");
    if (contents_.parts.size() >= limits_.parts)
      fail(word.offset, format("more than %zu parts", limits_.parts));
    names_.insert(word.name,
                  Name{Name::Kind::Part, static_cast<std::int32_t>(contents_.parts.size())});
    contents_.parts.emplace_back(std::string(word.name));
  } while (in_->takeIf(','));
  in_->expect(';', "after the parts' names");
}

void ScorefileInterpreter::partInfoStatement(int part) {
  parameters(contents_.parts[static_cast<std::size_t>(part)].infoNote());
  in_->expect(';', "after the part's info");
}

void ScorefileInterpreter::noteTagRangeStatement(std::size_t offset) {
  in_->expect('=', "after noteTagRange");
  const int first = MusicValue::clampToInt(number(in_->peek().offset));
  const Token to = in_->take();
  if (!to.isName("to")) fail(to.offset, "'to' expected between the first and last note tags");
  const int last = MusicValue::clampToInt(number(in_->peek().offset));
  // A range of one tag, first equal to last, passes.
  if (first < 0 || last < first) fail(offset, "a note tag range runs from a tag to a later one");
  contents_.noteTagRange = std::pair{first, last};
  in_->expect(';', "after the note tag range");
}

// Moves the time that later notes are given. From 4, "+1.5" leads to 5.5 and a plain 3 is refused,
// while 4 again is accepted, so statements may share a time.
void ScorefileInterpreter::timeStatement() {
  const bool relative = in_->takeIf('+');
  const std::size_t at = in_->peek().offset;
  const double v = number(at);
  const double time = relative ? time_ + v : v;
  // The finite test also stops a NaN, which would slip through both comparisons with other times.
  if (!std::isfinite(time) || time >= MusicNote::endOfTime)
    fail(at, "a time at or past the end of time (6e9 beats)");
  if (time < time_) fail(at, format("the time goes back, from %.15g to %.15g", time_, time));
  time_ = time;
  in_->expect(';', "after the time");
}

// The first token inside the parentheses decides the form: "(noteOn 7)" has a type and a tag,
// "(0.5, 7)" a duration and a tag. It is peeked at, not taken, because without a type word number
// must read the duration from that same token.
void ScorefileInterpreter::noteStatement(int part, std::size_t offset) {
  in_->takeIf(',');
  in_->expect('(', "after the part's name, before the note's type");
  if (notes_ >= limits_.notes)
    fail(offset, format("more than %zu notes: the score passes the note limit", limits_.notes));
  ++notes_;
  const Token& first = in_->peek();
  const std::size_t typeOffset = first.offset;
  const Name* kind = first.kind == Token::Kind::Name ? findName(first.name, first.hash) : nullptr;
  // To serves as "no type word": numbers, variables and other names all reach the default case and
  // are read as a duration.
  const Keyword keyword =
      kind && kind->kind == Name::Kind::Keyword ? static_cast<Keyword>(kind->index) : Keyword::To;
  int type = MusicNote::noteDur;
  int tag = MusicNote::noTag;
  double duration = MusicNote::noValue;
  // The tag is optional here: at ')' it stays noTag, which noteOn and noteOff then refuse, while
  // noteUpdate and notes with a duration accept it.
  const auto readTag = [&] {
    in_->takeIf(',');
    if (in_->peek().is(')')) return;
    const std::size_t at = in_->peek().offset;
    const double t = number(at);
    if (t < 0 || t > 2147483647.0) fail(at, "a note tag is an integer from 0 to 2147483647");
    tag = static_cast<int>(t);
  };
  switch (keyword) {
    case Keyword::NoteOn:
    case Keyword::NoteOff:
      in_->take();
      type = keyword == Keyword::NoteOn ? MusicNote::noteOn : MusicNote::noteOff;
      readTag();
      if (tag == MusicNote::noTag)
        fail(typeOffset,
             type == MusicNote::noteOn ? "noteOn needs a note tag" : "noteOff needs a note tag");
      break;
    case Keyword::NoteUpdate:
      in_->take();
      type = MusicNote::noteUpdate;
      readTag();
      break;
    // No tag is read, so one written after mute fails at the ')' expected below.
    case Keyword::Mute:
      in_->take();
      type = MusicNote::mute;
      break;
    default:
      duration = number(typeOffset);
      if (duration < 0) fail(typeOffset, "a note's duration is not below 0");
      readTag();
  }
  // Made in its place: a reading that fails keeps nothing of it.
  MusicNote& note = contents_.parts[static_cast<std::size_t>(part)].newNote(type, time_, tag);
  // Still noValue for every type but noteDur.
  note.setDuration(duration);
  in_->expect(')', "after the note's type");
  parameters(note);
  in_->expect(';', "after the note");
  // A null tuning_ means equal temperament, as tuneStatement reads it. That statement replaces the
  // object instead of changing it, so the tuning passed here is not altered by later ones.
  if (tuning_) note.setTuning(tuning_);
}

// Shared by notes, part info and score info. It stops at the ';' without taking it, so each caller
// must expect it. The comma is optional, even before the first parameter.
void ScorefileInterpreter::parameters(MusicNote& note) {
  while (true) {
    in_->takeIf(',');
    const Token& next = in_->peek();
    if (next.is(';')) return;
    if (next.kind != Token::Kind::Name) fail(next.offset, "a parameter's name expected");
    const int number = parameterNumber(next);
    in_->take();
    in_->expect(':', "after the parameter's name");
    note.setPar(number, expression());
  }
}

// Each variable is declared before its value is read, so the name is already known while
// expression runs. The value may be left out, unlike in namedConstant.
void ScorefileInterpreter::declaration(Type type) {
  do {
    const Token word = in_->take();
    if (word.kind != Token::Kind::Name) fail(word.offset, "a variable's name expected");
    const int variable = declareVariable(word.name, type, word.offset);
    if (in_->takeIf('=')) {
      const std::size_t at = in_->peek().offset;
      assign(variable, expression(), at);
    }
  } while (in_->takeIf(','));
  in_->expect(';', "after the declaration");
}

void ScorefileInterpreter::namedConstant(Type type) {
  const Token word = in_->take();
  if (word.kind != Token::Kind::Name) fail(word.offset, "a name expected");
  const int variable = declareVariable(word.name, type, word.offset);
  in_->expect('=', "after the name");
  const std::size_t at = in_->peek().offset;
  assign(variable, expression(), at);
  in_->expect(';', "after the declaration");
}

// The ';' is taken before the included text runs, so that this statement is complete when reading
// comes back to this source. The last entry of chain_ is the source the statement stands in, and
// its folder is the one searched.
void ScorefileInterpreter::includeStatement(std::size_t offset) {
  const Token name = in_->take();
  if (name.kind != Token::Kind::Text) fail(name.offset, "include names its file in a text");
  in_->expect(';', "after the included file's name");
  // chain_ counts the top text too: with a limit of 2, sizes 1 and 2 may include and size 3 may
  // not.
  if (chain_.size() > limits_.includeDepth)
    fail(offset, format("includes nested deeper than %zu", limits_.includeDepth));
  const ScorefileSources::Source& source =
      sources_.include(*chain_.back(), name.text, *in_, name.offset);
  // This looks at sources still being read, so including a file twice in a row is allowed. A text
  // in memory has no path to compare.
  for (const auto* reading : chain_)
    if (!reading->file.empty() && reading->file == source.file)
      fail(name.offset, "the file includes itself");
  runSource(source);
}

// The values are read and joined even when printing is off, since reading them is what brings the
// lexer to the ';'.
void ScorefileInterpreter::printStatement() {
  std::string line;
  do {
    const std::size_t at = in_->peek().offset;
    line += expression().asText()->str();
    if (line.size() > limits_.textBytes)
      fail(at, format("a text longer than %zu bytes", limits_.textBytes));
  } while (in_->takeIf(','));
  in_->expect(';', "after what print writes");
  // With a limit of 2, the first two prints log their lines, the third raises prints_ to 3 and
  // logs the notice, and later ones return here.
  if (!printing_ || prints_ > limits_.printLines) return;
  if (!line.empty() && line.back() == '\n') line.pop_back();
  log::info(++prints_ > limits_.printLines ? "(the score prints more; the rest is not shown)"
                                           : line);
}

// A pitch followed by '=' retunes that pitch in all octaves; anything else is a number of
// semitones to move the whole system. The work is done on a copy that becomes tuning_ after the
// ';', so notes given the former tuning are unaffected.
void ScorefileInterpreter::tuneStatement() {
  auto tuned = std::make_shared<TuningSystem>(tuning_ ? *tuning_ : TuningSystem::equalTempered());
  const Token& next = in_->peek();
  const Name* pitch = next.kind == Token::Kind::Name ? findName(next.name) : nullptr;
  bool keyed = false;
  if (pitch && pitch->kind == Name::Kind::PitchVariable) {
    const int key = pitch->index;
    // A pitch's name can also open a transposing expression, so it is taken on trial and given
    // back when no '=' follows.
    const std::size_t mark = in_->mark();
    in_->take();
    if (in_->takeIf('=')) {
      keyed = true;
      const std::size_t at = in_->peek().offset;
      if (!tuned->setKeyFrequency(key, number(at)))
        fail(at, "tune gives a pitch a frequency that is not positive and finite");
      // setKeyFrequency changes each octave of the key, so the same entries of pitches_ must be
      // reset: for key 69 these are 9, 21 and so on up to 117.
      for (int k = key % 12; k < TuningSystem::keyCount; k += 12)
        pitches_[static_cast<std::size_t>(k)] = MusicValue::noValue;
    } else {
      in_->goBack(mark);
    }
  }
  if (!keyed) {
    const std::size_t at = in_->peek().offset;
    if (!tuned->transpose(number(at)))
      fail(at, "tune leaves a frequency that is not positive and finite");
    pitches_.fill(MusicValue::noValue);
  }
  in_->expect(';', "after the tuning");
  tuning_ = std::move(tuned);
}

// Walks the whole chain of branches even after one has run, because the lexer must get past the
// rest. Later conditions are still evaluated, but done makes their blocks be skipped.
void ScorefileInterpreter::ifStatement() {
  bool done = false;
  while (true) {
    const bool holds = condition();
    if (!done && holds) {
      runBlock();
      done = true;
    } else {
      skipBlock();
    }
    // ended_ is tested first, so nothing more is read once a block has ended the score.
    if (ended_ || !in_->peek().isName("else")) return;
    in_->take();
    if (in_->peek().isName("if")) {
      in_->take();
      continue;
    }
    if (done)
      skipBlock();
    else
      runBlock();
    return;
  }
}

// The count is read once, ahead of the mark, so a block that changes a variable used in it does
// not change the number of runs.
void ScorefileInterpreter::repeatStatement() {
  const std::size_t at = in_->peek().offset;
  const double count = number(at);
  if (count < 0) fail(at, "repeat runs its block a number of times not below 0");
  const std::size_t block = in_->mark();
  // A block that does not run must still be passed over.
  if (count < 1) return skipBlock();
  for (double run = 0; run < count && !ended_; ++run) {
    in_->goBack(block);
    countLoopRun(block);
    runBlock();
  }
}

// The mark stands before the condition, so each pass evaluates it afresh. When it fails, the lexer
// is at the block, which is skipped to reach the next statement.
void ScorefileInterpreter::whileStatement() {
  const std::size_t test = in_->mark();
  while (!ended_) {
    in_->goBack(test);
    if (!condition()) return skipBlock();
    countLoopRun(test);
    runBlock();
  }
}

void ScorefileInterpreter::doStatement() {
  const std::size_t block = in_->mark();
  while (!ended_) {
    in_->goBack(block);
    countLoopRun(block);
    runBlock();
    // Leaves before looking for while, as a block that ended the score need not have stopped
    // there.
    if (ended_) return;
    const Token word = in_->take();
    if (!word.isName("while")) fail(word.offset, "while expected after the block of do");
    const bool again = condition();
    // Taken on each pass before again is tested, so that leaving the loop finds the statement
    // fully read.
    in_->expect(';', "after the condition of do");
    if (!again) return;
  }
}

}  // namespace ns
