// ScorefileInterpreter: the reading of texts, the choice of statement, blocks.
#include "Platform/MusicNotation/ScorefileInterpreter.h"

#include <cmath>

#include "Platform/Foundation/CLocale.h"

namespace ns {

ScorefileInterpreter::Nested::Nested(ScorefileInterpreter& reader, std::size_t offset)
    : reader_(reader) {
  // The count is taken back before failing because no destructor runs for an object whose
  // constructor throws. With a limit of 3, the third level brings the count to 3 and passes; the
  // fourth brings it to 4 and fails.
  if (++reader_.nesting_ > reader_.limits_.nesting) {
    --reader_.nesting_;
    reader_.fail(offset, format("statements nested deeper than %zu", reader_.limits_.nesting));
  }
}

// Only a reference to the limits is kept, so they must outlive the interpreter.
ScorefileInterpreter::ScorefileInterpreter(const ScorefileLimits& limits, bool printing,
                                           Reading reading)
    : limits_(limits), printing_(printing), reading_(reading), sources_(limits) {
  pitches_.fill(MusicValue::noValue);
  declareKeywords();
}

ScorefileInterpreter::Contents ScorefileInterpreter::read(const std::filesystem::path& path) {
  return run(sources_.top(path));
}

ScorefileInterpreter::Contents ScorefileInterpreter::read(std::string text,
                                                          const std::filesystem::path& folder) {
  return run(sources_.top(std::move(text), folder));
}

ScorefileInterpreter::Contents ScorefileInterpreter::run(const ScorefileSources::Source& source) {
  runSource(source);
  // The tuning goes in before contents_ is moved out. After that contents_ is spent, and body_ and
  // ended_ still hold what this reading left.
  contents_.tuning = tuning_;
  return std::move(contents_);
}

// Each text gets a lexer of its own on the stack. The outer one is put back afterwards, so the
// text that led here goes on from where it stood. Passing false means that a '}' in this text
// cannot close a block opened in another.
void ScorefileInterpreter::runSource(const ScorefileSources::Source& source) {
  ScorefileLexer lexer(source.text, source.name);
  ScorefileLexer* const outer = in_;
  in_ = &lexer;
  chain_.push_back(&source);
  runStatements(false);
  chain_.pop_back();
  in_ = outer;
}

void ScorefileInterpreter::runStatements(bool inBlock) {
  // ended_ is tested at every level, so an END inside a block or an inner text also stops those
  // around it, and the '}' still due is then not asked for.
  while (!ended_) {
    if (body_ && reading_ == Reading::Plain && plainStatement()) continue;
    const ScorefileToken& next = in_->peek();
    if (next.kind == ScorefileToken::Kind::End) {
      if (inBlock) fail(next.offset, "'{' without '}' at the end of the text");
      return;
    }
    if (next.is('}')) {
      if (!inBlock) fail(next.offset, "'}' without '{'");
      // The closing '}' is taken here, which is why runBlock expects only the '{'.
      in_->take();
      return;
    }
    statement();
  }
}

void ScorefileInterpreter::statement() {
  const ScorefileToken& next = in_->peek();
  // The offset and the word are copied out first, because next refers to the lexer's look-ahead
  // token, which is overwritten as soon as another word is lexed.
  const std::size_t offset = next.offset;
  if (in_->takeIf(';')) return;
  if (next.kind != ScorefileToken::Kind::Name) fail(offset, "a statement cannot begin here");
  const std::string_view word = next.name;
  const Name* name = findName(word, next.hash);
  if (!name) {
    // Looks one word further only to choose the message: a '(' or ',' after the word suggests a
    // note of a part that was not declared.
    const std::size_t mark = in_->mark();
    in_->take();
    const bool note = in_->peek().is('(') || in_->peek().is(',');
    in_->goBack(mark);
    fail(offset, (note ? "unknown part " : "undeclared name ") + std::string(word));
  }
  switch (name->kind) {
    case Name::Kind::Keyword:
      in_->take();
      keywordStatement(static_cast<Keyword>(name->index), offset);
      return;
    case Name::Kind::Part: {
      const int part = name->index;
      in_->take();
      // The same beginning has two meanings: after BEGIN a part's name starts a note, before it
      // the part's info.
      if (body_)
        noteStatement(part, offset);
      else
        partInfoStatement(part);
      return;
    }
    case Name::Kind::Variable:
    case Name::Kind::PitchVariable: {
      // The '=' is only looked at. The cursor then returns to the name, because expression() reads
      // the assignment whole, from the variable on: for "x = 3;" it starts at x, and only the ';'
      // is left to expect.
      const std::size_t mark = in_->mark();
      in_->take();
      if (!in_->peek().is('='))
        fail(offset, "a statement that names " + std::string(word) + " assigns it");
      in_->goBack(mark);
      expression();
      in_->expect(';', "after the assignment");
      return;
    }
    default:
      fail(offset, std::string(word) + " is a constant; a statement cannot begin with it");
  }
}

void ScorefileInterpreter::keywordStatement(Keyword keyword, std::size_t offset) {
  switch (keyword) {
    case Keyword::Info:
      header(offset, "info");
      return infoStatement();
    case Keyword::Part:
      header(offset, "part");
      return partDeclaration();
    case Keyword::NoteTagRange:
      header(offset, "noteTagRange");
      return noteTagRangeStatement(offset);
    case Keyword::Begin:
      if (body_) fail(offset, "a second BEGIN");
      body_ = true;
      in_->expect(';', "after BEGIN");
      return;
    case Keyword::End:
      in_->expect(';', "after END");
      ended_ = true;
      return;
    case Keyword::Time:
      body(offset, "a time statement");
      return timeStatement();
    case Keyword::Double:
      return declaration(Type::Double);
    case Keyword::Int:
      return declaration(Type::Int);
    case Keyword::String:
      return declaration(Type::String);
    case Keyword::Var:
      return declaration(Type::Var);
    case Keyword::Env:
      return declaration(Type::Env);
    case Keyword::Wave:
      return declaration(Type::Wave);
    case Keyword::Obj:
      return declaration(Type::Obj);
    case Keyword::Envelope:
      return namedConstant(Type::Env);
    case Keyword::WaveTable:
      return namedConstant(Type::Wave);
    case Keyword::Object:
      return namedConstant(Type::Obj);
    case Keyword::Include:
      return includeStatement(offset);
    case Keyword::Print:
      return printStatement();
    case Keyword::Tune:
      return tuneStatement();
    case Keyword::Comment:
      in_->expect(';', "after comment");
      // The comment's words are passed over as raw text, so they need not be lexable.
      in_->skipCommentStatement(offset);
      return;
    case Keyword::If:
      return ifStatement();
    case Keyword::Repeat:
      return repeatStatement();
    case Keyword::While:
      return whileStatement();
    case Keyword::Do:
      return doStatement();
    case Keyword::EndComment:
      // No return follows these calls, since fail() does not come back.
      fail(offset, "endComment without comment");
    case Keyword::Else:
      fail(offset, "else without if");
    default:
      fail(offset, "a statement cannot begin with this word");
  }
}

void ScorefileInterpreter::header(std::size_t offset, const char* what) const {
  if (body_) fail(offset, std::string(what) + " belongs in the header, before BEGIN");
}

void ScorefileInterpreter::body(std::size_t offset, const char* what) const {
  if (!body_) fail(offset, std::string(what) + " belongs in the body, after BEGIN");
}

void ScorefileInterpreter::runBlock() {
  const std::size_t offset = in_->peek().offset;
  in_->expect('{', "to begin the block");
  const Nested nested(*this, offset);
  runStatements(true);
}

// Passes over a block without running it, by counting braces: "{ a { b } }" takes the depth from 1
// to 2, back to 1, then to 0. The words are still lexed, so a character the lexer rejects fails
// here too.
void ScorefileInterpreter::skipBlock() {
  const std::size_t start = in_->peek().offset;
  in_->expect('{', "to begin the block");
  for (std::size_t depth = 1; depth > 0;) {
    const ScorefileToken word = in_->take();
    if (word.kind == ScorefileToken::Kind::End) fail(start, "'{' without '}'");
    if (word.is('{')) ++depth;
    if (word.is('}')) --depth;
    // A brace inside a comment statement must not change the depth, so the comment is skipped as a
    // whole.
    if (word.isName("comment") && in_->takeIf(';')) in_->skipCommentStatement(word.offset);
  }
}

void ScorefileInterpreter::countLoopRun(std::size_t offset) {
  // The count is a member and not one per loop, so the runs of nested loops add up. With a limit
  // of 100, the 101st call fails.
  if (++loopRuns_ > limits_.loopRuns)
    fail(offset, format("the loops run more than %zu times", limits_.loopRuns));
}

}  // namespace ns
