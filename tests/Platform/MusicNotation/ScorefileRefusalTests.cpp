// Score files the reader refuses: each says why, at which line and column,
// and leaves the score as it was.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Log.h"
#include "Platform/MusicNotation/MusicScore.h"
#include "tests/Platform/Foundation/TemporaryFolder.h"

using ns::MusicScore;

namespace {

// The zeros stand for a text that was read without a refusal; line and column of a real refusal
// count from 1.
struct Refusal {
  std::string reason;
  std::size_t line = 0, column = 0, offset = 0;
};

// Keeps the framework's error printing out of the test's output.
const ns::log::Sink quiet = [](ns::log::Level, std::string_view) {};

// The score comes in by reference so that the caller can look at what a refusal leaves in it. With
// the default empty folder, include is refused for want of a place to look.
Refusal refusalOf(MusicScore& score, const std::string& text,
                  const std::filesystem::path& folder = {}) {
  try {
    score.readScorefileText(text, folder);
  } catch (const ns::Exception& e) {
    // This must be an EXPECT, since googletest's fatal assertions cannot be used in a function
    // that returns a value.
    EXPECT_EQ(e.name(), ns::ParseErrorException);
    return {e.reason(), e.line(), e.column(), e.offset().value_or(0)};
  }
  // The failure is recorded without an exception, so a loop over cases goes on to its next text.
  ADD_FAILURE() << "read: " << text;
  return {};
}

TEST(ScorefileRefusal, ABrokenFileSaysWhyAndWhere) {
  const ns::log::ScopedSink silence(quiet);
  // Errors of an operator point at its sign: in "x:1/0" that is the slash at column 25. An
  // unclosed comment points at its start, but an unclosed block points one past the end of the
  // text, at column 31 after 30 characters. A tab counts as one column, which puts the last case
  // at column 15.
  const struct {
    const char* text;
    const char* reason;
    std::size_t line, column;
  } cases[] = {
      {"part p;\nBEGIN;\nq (1) keyNum:60;", "unknown part q", 3, 1},
      {"part p;\nBEGIN;\np (1) keyNum:k;", "undeclared name k", 3, 14},
      {"part p;\n/* not closed\nBEGIN;", "comment not closed by \"*/\"", 2, 1},
      {"info title:\"open\n;", "text not closed by '\"' on its line", 1, 12},
      {"comment; never ended", "comment without \"endComment;\"", 1, 1},
      {"part p;\nBEGIN;\nt 2;\nt 1;", "the time goes back, from 2 to 1", 4, 3},
      {"part p; BEGIN; t +-1;", "the time goes back, from 0 to -1", 1, 19},
      {"part p;\nBEGIN;\np (noteOn) keyNum:60;", "noteOn needs a note tag", 3, 4},
      {"part p; BEGIN; p (noteOff);", "noteOff needs a note tag", 1, 19},
      {"part p; BEGIN; p (-1);", "a note's duration is not below 0", 1, 19},
      {"part p; BEGIN; p (1) x:1/0;", "division by zero", 1, 25},
      {"part p; BEGIN; p (1) x:0^-1;", "the result is not a finite number", 1, 25},
      {"part p; BEGIN; p (1) x:10^400;", "the result is not a finite number", 1, 26},
      {"part p; BEGIN; p (1) x:1 + \"a\";", "'+' needs numbers", 1, 26},
      {"part p; BEGIN; p (1) x:3 @ 1;", "'@' needs an envelope on its left", 1, 26},
      {"part p; BEGIN; part q;", "part belongs in the header, before BEGIN", 1, 16},
      {"part p; t 1;", "a time statement belongs in the body, after BEGIN", 1, 9},
      {"part p, p;", "p is already declared", 1, 9},
      {"int x; string x;", "x is already declared", 1, 15},
      {"double c4;", "c4 is already declared", 1, 8},
      {"int i = \"a\";", "i is of the type int and cannot take this value", 1, 9},
      {"part p; BEGIN; p (1) x:p;", "p is a part, not a value", 1, 24},
      {"t = 3;", "a time statement belongs in the body, after BEGIN", 1, 1},
      {"BEGIN; BEGIN;", "a second BEGIN", 1, 8},
      {"part p; BEGIN; p (1) x:[(1,0)(0,1)];", "an envelope's points go back in x", 1, 30},
      {"part p; BEGIN; if (1) { p (1);", "'{' without '}' at the end of the text", 1, 31},
      {"}", "'}' without '{'", 1, 1},
      {"tune a4 = 0;", "tune gives a pitch a frequency that is not positive and finite", 1, 11},
      {"include \"other.score\";", "include needs a score read from a file, to look beside it", 1,
       9},
      {"part p; BEGIN; p (1) x:1 ! 2;", "'!' is no symbol of score files (\"!=\" is)", 1, 26},
      {"part p; BEGIN; p (1) x:#;", "unexpected character", 1, 24},
      {"part p;\n\tBEGIN; p (1) \xc3\xa9:1;", "unexpected character", 2, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    MusicScore score;
    // The score is filled first, so that a refusal which cleared it or left half of the new text
    // in it would show below.
    score.readScorefileText("part kept; BEGIN; kept (1);");
    const Refusal r = refusalOf(score, c.text);
    // Only the beginning is compared, because the reason goes on to name the place.
    EXPECT_EQ(r.reason.substr(0, std::string(c.reason).size()), c.reason) << r.reason;
    EXPECT_EQ(r.line, c.line);
    EXPECT_EQ(r.column, c.column);
    // The line is looked for in the wording as well as in the exception's own field.
    EXPECT_NE(r.reason.find("at line " + std::to_string(c.line) + ", column "), std::string::npos);
    // Nothing of the refused file is kept.
    ASSERT_EQ(score.partCount(), 1u);
    EXPECT_EQ(score.partAt(0).objectName(), "kept");
  }
}

TEST(ScorefileRefusal, EveryLimitIsNamedWhenPassed) {
  const ns::log::ScopedSink silence(quiet);
  // The limits are small enough for short texts to pass them, and each text must reach its own
  // limit before another one. The text "ab" doubles to 64 bytes in five runs and passes the limit
  // in the sixth, by when its results add up to far less than 1000 bytes; the 90 runs of the next
  // case stay below the 100 allowed.
  ns::ScorefileLimits limits;
  limits.notes = 3;
  limits.loopRuns = 100;
  limits.nesting = 20;
  limits.textBytes = 64;
  limits.valueBytes = 1000;
  limits.parts = 2;
  limits.parameterNames = 2;
  limits.fileBytes = 200;
  const struct {
    std::string text;
    const char* reason;
  } cases[] = {
      {"part p; BEGIN; repeat 4 { p (1); }", "more than 3 notes: the score passes the note limit"},
      {"int i; while (1) { i = i + 1; }", "the loops run more than 100 times"},
      {"double x = " + std::string(30, '(') + "1" + std::string(30, ')') + ";",
       "statements nested deeper than 20"},
      {"double x = " + std::string(30, '-') + "1;", "statements nested deeper than 20"},
      {"string s = \"ab\"; repeat 10 { s = s & s; }", "a text longer than 64 bytes"},
      {"string s; repeat 90 { s = \"0123456789\" & \"\"; }",
       "the texts, envelopes, wave tables and objects pass 1000 bytes"},
      {"part a, b, c;", "more than 2 parts"},
      {"part p; BEGIN; p (mute) a:1 b:2 c:3;", "more than 2 names of parameters"},
      {std::string(201, ' '), "the file is larger than 200 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    MusicScore score;
    // The limits must be set before the reading they are to bound.
    score.setLimits(limits);
    EXPECT_EQ(refusalOf(score, c.text).reason.substr(0, std::string(c.reason).size()), c.reason);
  }
}

TEST(ScorefileRefusal, IncludesStayInTheIncludingFilesFolder) {
  const ns::log::ScopedSink silence(quiet);
  TemporaryFolder folder;
  // This file exists, so the cases that reach for it are refused for where it lies and not for
  // being missing.
  folder.write("outside.score", "part o;");
  folder.write("in/self.score", "include \"self.score\";");
  folder.write("in/loop-a.score", "include \"loop-b.score\";");
  folder.write("in/loop-b.score", "include \"loop-a.score\";");
  // The link leads from inside the folder back to its parent, so "up/outside.score" leaves the
  // folder without any ".." in its name. Only following the link tells that the file is outside.
  std::filesystem::create_directory_symlink(folder.path(), folder.path() / "in" / "up");
  const struct {
    const char* text;
    const char* reason;
  } cases[] = {
      {"include \"../outside.score\";",
       "include reads only files inside the including file's folder"},
      {"include \"up/outside.score\";",
       "include reads only files inside the including file's folder"},
      {"include \"/etc/passwd\";",
       "include names a file by its place in the including file's folder"},
      {"include \"missing.score\";", "the included file \"missing.score\" cannot be read"},
      {"include \"self.score\";", "the file includes itself in the included file \"self.score\""},
      {"include \"loop-a.score\";",
       "the file includes itself in the included file \"loop-b.score\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    MusicScore score;
    // The text itself has no file, so this folder stands for that of the including file. For the
    // loop, the text includes loop-a, which includes loop-b, and the refusal names loop-b because
    // the include that closes the circle stands there.
    const Refusal r = refusalOf(score, c.text, folder.path() / "in");
    EXPECT_EQ(r.reason.substr(0, std::string(c.reason).size()), c.reason) << r.reason;
  }
}

TEST(ScorefileRefusal, ErrorPrintingLogsTheReasonUnlessSwitchedOff) {
  std::vector<std::string> logged;
  // The sink refers to the list above, which must be declared first so that it outlives the sink.
  ns::log::ScopedSink sink([&](ns::log::Level, std::string_view m) { logged.emplace_back(m); });
  MusicScore score;
  refusalOf(score, "part p; BEGIN; q (1);");
  // One refusal logs exactly one message; the check must stop the test on an empty list, as the
  // next line reads its first entry.
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("unknown part q at line 1, column 16"), std::string::npos) << logged[0];
  // The switch is static and so holds for all scores, not just this one; it has to be turned on
  // again below or later tests in the same process would run without printing.
  MusicScore::setErrorPrinting(false);
  refusalOf(score, "part p; BEGIN; q (1);");
  score.readScorefileText("print \"not shown\";");
  MusicScore::setErrorPrinting(true);
  // Neither the second refusal nor the print statement was logged, so the switch silences both.
  EXPECT_EQ(logged.size(), 1u);
  score.readScorefileText("print \"shown \", 1 + 1, \"\\n\";");
  // The values of one print are joined into one message, with 1 + 1 worked out to 2 and the
  // closing line break left out.
  EXPECT_EQ(logged.back(), "shown 2");
}

TEST(ScorefileRefusal, AFileThatCannotBeReadGivesTheSystemsReason) {
  const ns::log::ScopedSink silence(quiet);
  MusicScore score;
  // Both readers share one signature, which lets a single list hold pointers to them. The file's
  // extension does not matter, as the path cannot be opened at all.
  for (auto read : {&MusicScore::readScorefile, &MusicScore::readMidifile}) {
    try {
      (score.*read)("/nonexistent/file.score");
      // Reached only if the reader returns without throwing; the loop still goes on to the other
      // reader.
      ADD_FAILURE();
    } catch (const ns::Exception& e) {
      EXPECT_EQ(e.reason(), std::strerror(ENOENT));  // in the locale's language
    }
  }
}

}  // namespace
