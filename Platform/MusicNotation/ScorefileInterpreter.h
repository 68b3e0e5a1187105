#pragma once
// Runs the text of a score file, statement by statement, into what a score
// holds: its info note, its parts with their notes and info notes, the tuning
// the file left. docs/score-files.md gives the language as read here.
//
// Expressions are worked out as they are read; a loop reads its block again
// for every run. A file that breaks the language or passes a limit raises
// ns::Exception (ParseErrorException) naming the fault with its line,
// column and byte offset; nothing of the reading is kept then.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Platform/MusicNotation/ScoreContents.h"
#include "Platform/MusicNotation/ScorefileLexer.h"
#include "Platform/MusicNotation/ScorefileLimits.h"
#include "Platform/MusicNotation/ScorefileNameTable.h"
#include "Platform/MusicNotation/ScorefileNoteShapes.h"
#include "Platform/MusicNotation/ScorefileSources.h"

namespace ns {

class ScorefileInterpreter {
 public:
  using Contents = ScoreContents;

  // How note and time statements of plain values are read: straight from
  // the bytes, or word by word as every other statement is. Both make the
  // same score; only the time differs.
  enum class Reading : std::uint8_t { Plain, WordByWord };

  // Print statements write to the log when printing is on.
  ScorefileInterpreter(const ScorefileLimits& limits, bool printing,
                       Reading reading = Reading::Plain);

  // Each interpreter reads once.
  Contents read(const std::filesystem::path& path);
  // A text in memory, whose includes are read from the folder (none without).
  Contents read(std::string text, const std::filesystem::path& folder);

 private:
  enum class Keyword : std::uint8_t {
    Info,
    Part,
    NoteTagRange,
    To,
    Begin,
    End,
    Time,
    Ran,
    Double,
    Int,
    String,
    Var,
    Env,
    Wave,
    Obj,
    Envelope,
    WaveTable,
    Object,
    Include,
    Print,
    Tune,
    Comment,
    EndComment,
    NoteOn,
    NoteOff,
    NoteUpdate,
    Mute,
    DB,
    If,
    Else,
    Repeat,
    While,
    Do,
  };
  // What a name of the file stands for.
  struct Name {
    enum class Kind : std::uint8_t { Keyword, Part, Variable, PitchVariable, KeyNumber, Constant };
    Kind kind = Kind::Keyword;
    std::int32_t index = 0;  // the keyword, part, variable, key or constant's value
  };
  enum class Type : std::uint8_t { Double, Int, String, Var, Env, Wave, Obj };
  struct Variable {
    std::string name;
    Type type = Type::Var;
    bool set = false;
    MusicValue value;
  };
  // Counts one level of nesting for as long as it lives.
  class Nested {
   public:
    Nested(ScorefileInterpreter& reader, std::size_t offset);
    ~Nested() { --reader_.nesting_; }
    Nested(const Nested&) = delete;
    Nested& operator=(const Nested&) = delete;

   private:
    ScorefileInterpreter& reader_;
  };

  Contents run(const ScorefileSources::Source& source);
  void runSource(const ScorefileSources::Source& source);
  // Statements until the end of the text, or, in a block, its '}'.
  void runStatements(bool inBlock);
  void statement();
  void keywordStatement(Keyword keyword, std::size_t offset);
  void runBlock();
  void skipBlock();

  // Statements (ScorefileStatements.cpp).
  void infoStatement();
  void partDeclaration();
  void partInfoStatement(int part);
  void noteTagRangeStatement(std::size_t offset);
  void timeStatement();
  void noteStatement(int part, std::size_t offset);
  void parameters(MusicNote& note);
  void declaration(Type type);
  void namedConstant(Type type);
  void includeStatement(std::size_t offset);
  void printStatement();
  void tuneStatement();
  void ifStatement();
  void repeatStatement();
  void whileStatement();
  void doStatement();
  void countLoopRun(std::size_t offset);
  void header(std::size_t offset, const char* what) const;
  void body(std::size_t offset, const char* what) const;

  // Plain statements (ScorefilePlainStatements.cpp): the note and time
  // statements of plain values that come next, read from the bytes. False,
  // with nothing read, when the next statement is another.
  bool plainStatement();
  // The meaning of the name the cursor is at, which it moves past; false
  // when it is at none or the name stands for nothing yet.
  bool plainHead(ScorefilePlainCursor& at, Name& name);
  // From after the part's name or the t to past the ';', where the cursor
  // is left; false with the cursor anywhere.
  bool plainNote(int part, ScorefilePlainCursor& at);
  bool plainTime(ScorefilePlainCursor& at);
  // Where its numbers stood; shaped when every value is a number written out.
  bool readPlainNote(std::size_t from, ScorefilePlainNote& note,
                     std::vector<ScorefileNoteShapes::Number>& numbers, bool& shaped);
  // A number or a name of one, ending as a value ends; written tells where
  // it ends when it is a number written out, 0 otherwise.
  bool plainValue(ScorefilePlainCursor& at, ScorefileNumber& value, std::size_t& written);

  // Names (ScorefileNames.cpp).
  void declareKeywords();
  Name* findName(std::string_view name) { return findName(name, ScorefileToken::hashOf(name)); }
  // The hash is ScorefileToken::hashOf the name.
  Name* findName(std::string_view name, std::uint64_t hash);
  int declareVariable(std::string_view name, Type type, std::size_t offset);
  void assign(int variable, MusicValue value, std::size_t offset);
  void assignPitch(int key, MusicValue value, std::size_t offset);
  int parameterNumber(const ScorefileToken& name);

  // Expressions (ScorefileExpressions.cpp).
  MusicValue expression(int lowest = 0);
  // A value with its minus signs, then its dB.
  MusicValue prefix();
  MusicValue negation();
  MusicValue primary();
  MusicValue nameValue(const ScorefileToken& token);
  MusicValue constant(std::size_t offset);
  MusicValue envelopeConstant(std::size_t offset);
  MusicValue waveTableConstant(std::size_t offset);
  MusicValue apply(const ScorefileToken& op, const MusicValue& a, const MusicValue& b);
  double number(std::size_t offset);
  double numberOf(const MusicValue& v, std::size_t offset, const char* what) const;
  bool condition();
  MusicValue real(double v, std::size_t offset) const;
  MusicValue text(std::string text, std::size_t offset);
  void spend(std::size_t bytes, std::size_t offset);
  double random();

  [[noreturn]] void fail(std::size_t offset, std::string_view reason) const {
    in_->fail(offset, reason);
  }

  const ScorefileLimits& limits_;
  const bool printing_;
  const Reading reading_;
  ScorefileSources sources_;
  ScorefileLexer* in_ = nullptr;                        // the lexer of the text being read
  std::vector<const ScorefileSources::Source*> chain_;  // the files being read, outermost first

  ScorefileNameTable<Name> names_;
  ScorefileNameTable<int> parameterNumbers_;
  std::vector<Variable> variables_;
  std::array<double, TuningSystem::keyCount> pitches_;  // assigned pitch variables; NaN if not
  std::shared_ptr<const TuningSystem> tuning_;          // null until a tune statement

  // The meanings of the names that begin plain statements, by their bytes,
  // as names_ gave them at its version.
  struct Head {
    std::uint64_t word = 0;  // none
    std::uint64_t version = 0;
    Name name;
  };
  std::array<Head, 16> heads_{};
  ScorefileNoteShapes shapes_;
  // The last plain note read and where its numbers stood, kept to spare
  // making them again for each.
  ScorefilePlainNote plainNote_;
  std::vector<ScorefileNoteShapes::Number> plainNumbers_;

  Contents contents_;
  bool body_ = false;
  bool ended_ = false;
  double time_ = 0;
  std::size_t notes_ = 0;
  std::size_t loopRuns_ = 0;
  std::size_t valueBytes_ = 0;
  std::size_t prints_ = 0;
  std::size_t nesting_ = 0;
  std::uint64_t random_ = 0;
  bool seeded_ = false;
};

}  // namespace ns
