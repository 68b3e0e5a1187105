// The score-file language as the framework's reader runs it: values of
// expressions, statements of the header and the body, loops and includes,
// each read from a small text.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Platform/MusicNotation/MusicEnvelope.h"
#include "Platform/MusicNotation/MusicParameters.h"
#include "Platform/MusicNotation/MusicScore.h"
#include "Platform/MusicNotation/MusicWaveTable.h"
#include "tests/Platform/Foundation/TemporaryFolder.h"

using ns::MusicNote;
using ns::MusicScore;
using ns::MusicValue;

namespace {

// A text the reader refuses throws out of this helper, so the calling test fails at once instead
// of checking an empty score. No folder is given, so texts read here cannot use include.
MusicScore read(const std::string& text) {
  MusicScore score;
  score.readScorefileText(text);
  return score;
}

// The value of x on the one note of "part p; <header> BEGIN; p (mute) x:<e>;".
MusicValue valueOf(const std::string& expression, const std::string& header = "") {
  // The expression goes in without brackets, so its end is found by the reader at the closing
  // semicolon. Each header statement must bring its own semicolon and must not declare p again.
  // With "tune a4 = 442;" and "a4" the text becomes "part p; tune a4 = 442; BEGIN; p (mute)
  // x:a4;".
  MusicScore score = read("part p; " + header + " BEGIN; p (mute) x:" + expression + ";");
  const MusicNote& note = score.partAt(0).noteAt(0);
  // The number of x is taken from the note itself, since the score hands it out while reading. The
  // value is returned by value because the score, and the note in it, end with this function.
  return *note.parameter(note.parameters()[0].number);
}

// The envelope cases read between points in a straight line: 0.05 is halfway from (0,0) to
// (0.1,1), and 0.2 is halfway from (0.1,1) to (0.3,0), so both give 0.5, while -1 and 9 lie
// outside and take the nearest end's 0. Tuning a4 to 442 also moves a5 to 884, but assigning 300
// to c4 leaves c5 where it was.
TEST(ScorefileLanguage, ExpressionsHaveTheDocumentedValues) {
  const struct {
    const char* expression;
    const char* header;
    double value;
  } cases[] = {
      {"-20dB", "", 0.1},
      {"0dB", "", 1},
      {"11/3", "", 11.0 / 3.0},
      {"7%4", "", 3},
      {"7.5%2", "", 1.5},
      {"2^3^2", "", 64},  // one strength, worked out in the order they stand
      {"-2^2", "", 4},    // the minus binds more strongly than ^
      {"2+3*4", "", 14},
      {"2*3^2", "", 18},
      {"(2+3)*4", "", 20},
      {"a4", "", 440},
      {"a4~12", "", 880},
      {"c4", "", 440 * std::exp2(-9 / 12.0)},
      {"bs3 == c4", "", 1},
      {"cf4 == b3", "", 1},
      {"c4k", "", 60},
      {"g9k", "", 127},
      {"c00k", "", 0},
      {"fs4k", "", 66},
      {"bf4k", "", 70},
      {"e @ 0.05", "envelope e = [(0,0)(0.1,1)|(0.3,0)];", 0.5},
      {"e @ -1", "envelope e = [(0,0)(0.1,1)|(0.3,0)];", 0},
      {"e @ 0.2", "envelope e = [(0,0)(0.1,1)|(0.3,0)];", 0.5},
      {"e @ 0.1 + 0.1", "envelope e = [(0,0)(0.1,1)|(0.3,0)];", 0.5},  // + binds first
      {"e @ 9", "envelope e = [(0,0)(0.1,1)|(0.3,0)];", 0},
      {"[(0,2)(1,4)] @ 0.25", "", 2.5},
      {"x * 2", "double x = 1.25;", 2.5},
      {"i", "int i = 3.9;", 3},
      {"i", "int i = -3.9;", -3},
      {"y", "var y; y = 2; y = y + 1;", 3},
      {"(z = 4) + z", "double z;", 8},
      {"1 < 2 && 2 <= 2", "", 1},
      {"1 > 2 || 3 != 3", "", 0},
      {"\"a\" < \"b\"", "", 1},
      {"YES + NO", "", 1},
      {"allNotesOff", "", 4},
      {"sysReset", "", 0xFF},
      {"a4", "tune a4 = 442;", 442},
      {"a5", "tune a4 = 442;", 884},
      {"a4", "tune 12;", 880},
      {"c4", "c4 = 300;", 300},
      {"c5", "c4 = 300;", 440 * std::exp2(3 / 12.0)},
      {"2147483647 + 1", "", 2147483648.0},
      {"3e2", "", 300},
      {".5", "", 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    const MusicValue v = valueOf(c.expression, c.header);
    // A value that is no number ends the whole test here, before asReal is asked of it; the later
    // cases are then not run.
    ASSERT_TRUE(v.isNumber());
    // The tolerance grows with the expected value but never falls below 1e-12: it is 8.8e-10 for
    // 880 and still 1e-12 for 0.1.
    EXPECT_NEAR(v.asReal(), c.value, 1e-12 * std::max(1.0, std::abs(c.value)));
  }
}

TEST(ScorefileLanguage, ValuesKeepTheirKinds) {
  EXPECT_EQ(valueOf("2 * 3").kind(), MusicValue::Kind::Integer);
  // Division gives a Real even where the quotient is whole, unlike the product above.
  EXPECT_EQ(valueOf("6 / 3").kind(), MusicValue::Kind::Real);
  EXPECT_EQ(valueOf("\"ab\" & 1 & \"c\"").asText()->str(), "ab1c");
  // A string variable takes a number by turning it into its text.
  EXPECT_EQ(valueOf("s", "string s = 1.5;").asText()->str(), "1.5");
  EXPECT_EQ(valueOf("[(0,0)(1,1)]").kind(), MusicValue::Kind::Envelope);
  const MusicValue wave = valueOf("w", "waveTable w = [{1,1}{3,.1,0.5}];");
  ASSERT_EQ(wave.kind(), MusicValue::Kind::WaveTable);
  // The text is written anew from the values, not copied from the source: .1 comes back as 0.1,
  // and {1,1} keeps its two numbers.
  EXPECT_EQ(wave.asText()->str(), "[{1,1}{3,0.1,0.5}]");
  EXPECT_EQ(valueOf("[{\"flute.snd\"}]").asText()->str(), "[{\"flute.snd\"}]");
  const MusicValue object = valueOf("o", "object o = [Reverb  room:3 ];");
  ASSERT_EQ(object.kind(), MusicValue::Kind::Object);
  // The two blanks after Reverb and the one before the bracket are not kept.
  EXPECT_EQ(object.asText()->str(), "[Reverb room:3]");
  EXPECT_EQ(valueOf("\"tab\\there \\\"q\\\"\"").asText()->str(), "tab\there \"q\"");
}

TEST(ScorefileLanguage, TheBodyPlacesNotesInTime) {
  // Time starts at 0; "t 1" sets it, and a plus sign adds to it with or without a blank after it,
  // so the statements fall at 0, 1, 1.5 and 3. The line after END would be refused if it were
  // read, so a reading without an exception shows that END stops the reader.
  MusicScore score = read(R"(
    part p, q;
    BEGIN;
    p (1) keyNum:60;
    t 1;
    q (2 3) keyNum:62, velocity:90;   // a duration and a tag
    t +0.5;
    p (noteOn 5) freq:659.26, amp:0.77;
    t + 1.5;
    p (noteOff, 5);
    p (noteUpdate) amp:0.5;
    p (noteUpdate 5);
    q (mute) tempo:96;
    END;
    p (1) this is not read;
  )");
  ASSERT_EQ(score.partCount(), 2u);
  EXPECT_EQ(score.partAt(0).objectName(), "p");
  EXPECT_EQ(score.partAt(1).objectName(), "q");
  const ns::MusicPart& p = score.partAt(0);
  ASSERT_EQ(p.noteCount(), 5u);
  const struct {
    int type;
    double time;
    int tag;
  } expected[] = {{MusicNote::noteDur, 0, MusicNote::noTag},
                  {MusicNote::noteOn, 1.5, 5},
                  {MusicNote::noteOff, 3, 5},
                  {MusicNote::noteUpdate, 3, MusicNote::noTag},
                  {MusicNote::noteUpdate, 3, 5}};
  for (std::size_t i = 0; i < p.noteCount(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(p.noteAt(i).noteType(), expected[i].type);
    // The times can be compared exactly because 0, 1.5 and 3 have exact binary forms.
    EXPECT_EQ(p.noteAt(i).timeTag(), expected[i].time);
    EXPECT_EQ(p.noteAt(i).noteTag(), expected[i].tag);
  }
  EXPECT_EQ(p.noteAt(0).duration(), 1);
  // A noteOn has no duration of its own, which is asked through isNoValue rather than by comparing
  // with a number.
  EXPECT_TRUE(MusicValue::isNoValue(p.noteAt(1).duration()));
  EXPECT_EQ(p.noteAt(1).parAsDouble(ns::par::freq), 659.26);
  EXPECT_EQ(p.noteAt(1).keyNumber(), 76);  // the nearest key of its frequency
  const ns::MusicPart& q = score.partAt(1);
  ASSERT_EQ(q.noteCount(), 2u);
  EXPECT_EQ(q.noteAt(0).timeTag(), 1);
  EXPECT_EQ(q.noteAt(0).duration(), 2);
  EXPECT_EQ(q.noteAt(0).noteTag(), 3);
  EXPECT_EQ(q.noteAt(0).parAsInt(ns::par::velocity), 90);
  EXPECT_EQ(q.noteAt(1).noteType(), MusicNote::mute);
}

TEST(ScorefileLanguage, ParametersStandBetweenCommasOrBlanks) {
  // All three texts must give the same note; the last also puts blanks around the colon and
  // between the minus sign and its digits.
  for (const char* parameters :
       {"keyNum:60, velocity:90, bearing:-45", "keyNum:60 velocity:90 bearing:-45",
        "keyNum:60,velocity:90 , bearing : - 45"}) {
    SCOPED_TRACE(parameters);
    MusicScore score = read(std::string("part p; BEGIN; p (1) ") + parameters + ";");
    const MusicNote& note = score.partAt(0).noteAt(0);
    EXPECT_EQ(note.parAsInt(ns::par::keyNum), 60);
    EXPECT_EQ(note.parAsInt(ns::par::velocity), 90);
    // A name outside the table has a number of its own above 159.
    ASSERT_EQ(note.parameters().size(), 3u);
    // Each pass reads into a new score, so the first name outside the table gets firstOwn every
    // time.
    EXPECT_EQ(note.parameters()[2].number, ns::par::firstOwn);
    EXPECT_EQ(score.parameterNames().nameOf(ns::par::firstOwn), "bearing");
    EXPECT_EQ(note.parAsDouble(ns::par::firstOwn), -45);
  }
}

TEST(ScorefileLanguage, TheHeaderGivesInfoToTheScoreAndItsParts) {
  MusicScore score = read(R"(
    info title:"Etude", tempo:72;
    info tempo:80;  // a later info statement wins
    part p1, p2;
    p1 synthPatch:"Pluck", synthPatchCount:1;
    noteTagRange = 1 to 6;
    comment;
      anything at all, "unclosed, /* too
    endComment;
    BEGIN;
  )");
  // Info statements add up parameter by parameter: the second replaces the tempo of 72 with 80 and
  // leaves the title of the first.
  EXPECT_EQ(score.infoNote().parAsString(ns::par::title)->str(), "Etude");
  EXPECT_EQ(score.infoNote().parAsInt(ns::par::tempo), 80);
  EXPECT_EQ(score.partAt(0).infoNote().parameters().size(), 2u);
  EXPECT_TRUE(score.partAt(1).infoNote().parameters().empty());
  EXPECT_EQ(score.noteTagRange(), (std::pair{1, 6}));
}

TEST(ScorefileLanguage, LoopsAndConditionsRunTheirBlocks) {
  MusicScore score = read(R"(
    part p;
    int i = 0;
    BEGIN;
    while (i < 4) {
      if (i % 2 == 0) { p (0.5) keyNum:60 + i; } else if (i == 1) { p (0.5) keyNum:70; }
      else { p (0.5) keyNum:80; }
      t + 0.5;
      i = i + 1;
    }
    repeat 2 { p (1) keyNum:50; }
    repeat 0 { p (1) keyNum:51; }
    do { p (mute) keyNum:i; i = i - 1; } while (i > 2);
  )");
  const ns::MusicPart& p = score.partAt(0);
  // The while loop gives 60, 70, 62 and 80 for i from 0 to 3, and "repeat 0" gives nothing. The do
  // loop starts with i at 4, writes 4 and 3, and stops once i is 2.
  const int keys[] = {60, 70, 62, 80, 50, 50, 4, 3};
  ASSERT_EQ(p.noteCount(), std::size(keys));
  for (std::size_t n = 0; n < std::size(keys); ++n)
    EXPECT_EQ(p.noteAt(n).keyNumber(), keys[n]) << n;
  EXPECT_EQ(p.noteAt(3).timeTag(), 1.5);
  // Four steps of 0.5 have brought the time to 2. Durations do not move it, so both notes of the
  // repeat stand there.
  EXPECT_EQ(p.noteAt(4).timeTag(), 2);
}

TEST(ScorefileLanguage, RanDrawsTheSameNumbersForTheSameText) {
  const std::string text = "part p; BEGIN; repeat 20 { p (mute) x:ran; }";
  // Two separate readings must agree, so the draws have to start afresh with each reading and not
  // run on from the one before.
  MusicScore a = read(text), b = read(text);
  for (std::size_t i = 0; i < 20; ++i) {
    const double x = a.partAt(0).noteAt(i).parAsDouble(ns::par::firstOwn);
    EXPECT_EQ(x, b.partAt(0).noteAt(i).parAsDouble(ns::par::firstOwn));
    EXPECT_GE(x, 0);
    EXPECT_LT(x, 1);
  }
  // Without this check a ran that gave one constant would pass.
  EXPECT_NE(a.partAt(0).noteAt(0).parAsDouble(ns::par::firstOwn),
            a.partAt(0).noteAt(1).parAsDouble(ns::par::firstOwn));
}

TEST(ScorefileLanguage, IncludeReadsAFileBesideTheIncludingOne) {
  TemporaryFolder folder;
  folder.write("parts/voices.score", "part p; double d = 2;");
  folder.write("main.score", "include \"parts/voices.score\"; BEGIN; p (d) keyNum:60;");
  MusicScore score;
  // Reading from a file gives include a folder to look in. The part and the variable d declared in
  // the included file stay known to the statements after it, so d gives the note its duration.
  score.readScorefile(folder / "main.score");
  ASSERT_EQ(score.partCount(), 1u);
  EXPECT_EQ(score.partAt(0).noteAt(0).duration(), 2);
}

TEST(ScorefileLanguage, TuneChangesTheKeysOfLaterNotes) {
  MusicScore score =
      read("part p; BEGIN; p (1) freq:440; tune a4 = 450; p (1) freq:450; p (1) keyNum:69;");
  const ns::MusicPart& p = score.partAt(0);
  EXPECT_EQ(p.noteAt(0).keyNumber(), 69);
  EXPECT_EQ(p.noteAt(1).keyNumber(), 69);
  EXPECT_DOUBLE_EQ(p.noteAt(2).frequency(), 450);
  EXPECT_DOUBLE_EQ(p.noteAt(0).frequency(), 440);
  // Key 57 lies twelve keys below 69, so tuning a4 to 450 gives it half of that, 225. The first
  // note still has its 440, as the frequency was stored in it and not worked out from the key.
  EXPECT_DOUBLE_EQ(*score.tuningSystem().frequencyOfKey(57), 225);
}

}  // namespace
