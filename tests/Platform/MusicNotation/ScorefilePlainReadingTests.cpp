// The reading of plain note and time statements straight from the bytes
// against the word-by-word reading of every statement: on real and varied
// files and on texts at each point where the plain reading must give way,
// both make the same score, or refuse with the same reason at the same place.
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "Platform/Foundation/CLocale.h"
#include "Platform/MusicNotation/ScorefileInterpreter.h"
#include "Platform/MusicNotation/ScorefilePlainText.h"
#include "tests/Platform/Foundation/TemporaryFolder.h"
#include "tests/Platform/MusicNotation/ContentsText.h"
#include "tests/Platform/MusicNotation/VariedNotes.h"

using ns::ScorefileInterpreter;

namespace {

const std::filesystem::path root = TQ_SOURCE_DIR;

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void expectSameReadings(const std::string& text, const std::filesystem::path& folder = {},
                        const ns::ScorefileLimits& limits = {}) {
  using Reading = ScorefileInterpreter::Reading;
  const std::string plain = contents_text::ofReading(text, folder, limits, Reading::Plain);
  EXPECT_EQ(plain, contents_text::ofReading(text, folder, limits, Reading::WordByWord));
}

TEST(ScorefilePlainReading, MakesWhatTheWordByWordReadingMakesOfRealFiles) {
  std::vector<std::filesystem::path> files = {
      root / "examples/minuet-in-g.score", root / "tests/Application/fixtures/etude.score",
      root / "tests/Application/fixtures/etude-parts.score"};
  for (const auto& seed : std::filesystem::directory_iterator(root / "fuzz/corpus/score_file"))
    if (seed.path().extension() == ".score") files.push_back(seed.path());
  for (const auto& file : files) {
    SCOPED_TRACE(file.string());
    expectSameReadings(readFile(file), file.parent_path());
  }
  SCOPED_TRACE("varied notes");
  expectSameReadings(varied::scoreFile(3000));
}

TEST(ScorefilePlainReading, GivesWayWhereItsValuesEnd) {
  // The plain reading takes names of parameters the score named before, as
  // the note before the cases does. Each case repeats a note that the plain
  // reading takes, so that the shape it keeps of it meets the variants after.
  const char* const cases[] = {
      // numbers of every form, where a shape saw a plain integer
      "p (1) keyNum:60; p (1) keyNum:60.5; p (1) keyNum:6e1; p (1) keyNum:.5;",
      "p (1) keyNum:60; p (1) keyNum:0000000060; p (1) keyNum:12345678901;",
      "p (1) keyNum:60; p (1) keyNum:2147483647; p (1) keyNum:2147483648;",
      "p (1) x:1.5; p (1) x:1.1234567; p (1) x:0.12345678901234567890; p (1) x:1.;",
      "p (1) e2:0 x:1; p (1) x:1.5e2:3;",
      "p (1) e2:0 x:1; p (1) x:1e2:3;",
      "p (1) x:1; p (1) x:1e+2; p (1) x:2e3 y:1; p (1) x:1E-2; p (1) x:1e:2; p (1) x:1e+;",
      // what goes on after a value
      "p (1) keyNum:60; p (1) keyNum:60 dB; p (1) keyNum:60dB; p (1) keyNum:60 dBx:1;",
      "p (1) dB:3 keyNum:1; p (1) keyNum:60 dB:3;",
      "p (1) keyNum:60; p (1) keyNum:60+1; p (1) keyNum:60 ~ 12; p (1) keyNum:60/2;",
      "p (1) keyNum:60; p (1) keyNum:60 /* a comment */; p (1) keyNum:60 // to the end\n;",
      "p (1) keyNum:60; p (1) keyNum:60\f; p (1) keyNum:60\v velocity:3;",
      "p (1) keyNum:60 velocity:2; p (1) keyNum:60velocity:2; p (1) keyNum:60,velocity:2,;",
      "p (1) keyNum:60; p (1) keyNum:60 ; p (1) keyNum: 60 ; p (1) keyNum :60;",
      // signs and names as values
      "p (1) x:-1; p (1) x:-1.5; p (1) x:- 2; p (1) x:--2; p (1) x:-0.0; p (1) x:-2^2;",
      "p (1) freq:a4; p (1) freq:c4k; p (1) freq:bs3; p (1) x:YES; p (1) x:t; p (1) x:ran;",
      "p (1) x:v; p (1) x:v = 3; p (1) x:v; p (1) x:w;",
      "p (1) x:v; p (1) x:e;",
      "p (1) x:v; p (1) x:p;",
      "p (1) x:a4 = 450; p (1) freq:a4; p (1) x:zz;",
      // durations, types and tags
      "p (1) x:1; p (2, 3) x:1; p (2 3) x:1; p (1+1) x:1; p (v) x:1; p (0.5 -3) x:1;",
      "p (noteOn 1) x:1; p (noteOn, 2) x:1; p (noteOn 3.0) x:1; p (noteOn 4 5) x:1;",
      "p (noteOff 1); p (noteUpdate); p (noteUpdate 2); p (mute); p,(1); p (mute 3);",
      "p (noteOn 2147483647); p (noteOn 2147483648);",
      "p (noteOn);",
      "p (1) x:1; p (12345678901234567890noteOn 1) x:1;",
      "p (t) x:1; p (noteOn ran); p (1) comment:1; p (1) t:1;",
      // parameters: repeated, new to the score, many
      "p (1) x:1 x:2 keyNum:3 keyNum:4 amp:5; p (1) x:1 x:2 keyNum:3 keyNum:4 amp:5;",
      "p (1) a:1 b:2 c:3 d:4 e:5 f:6 g:7 h:8 i:9 j:10 k:11 l:12 m:13 n:14 o:15 q:16 r:17;"
      "p (1) a:1 b:2 c:3 d:4 e:5 f:6 g:7 h:8 i:9 j:10 k:11 l:12 m:13 n:14 o:15 q:16 r:17;",
      "p (1) a:1; p (1) a:1; p (1) b:2; p (1) a:1 b:2;",
      // time statements
      "t 1; p (1); t v; p (1); t +0.5; p (1); t + 2; t t; p (1); t 1;",
      "t 8.07; t 5999999999.5; p (1); t 6000000000;",
      "t 1; p (1); t 2 ; p (1); t +0.5 ; p (1); t +0.5 p (1);",
      "t 2; t -1;",
      "t 1e20;",
      "t = 1;",
      // notes cut short
      "p (1) keyNum:60; p (1) keyNum:60",
      "p (1) keyNum:60; p (1) keyNum:",
      "p (1) keyNum:60; p (1",
      "p (1) keyNum:\"60\"; p (1) keyNum:[(0,0)(1,1)];",
  };
  for (const char* body : cases) {
    SCOPED_TRACE(body);
    expectSameReadings(
        std::string("part p; double v = 2.5; var w; BEGIN; p (mute) x:0 y:0 keyNum:0 freq:0 "
                    "velocity:0 amp:0 a:0 b:0; ") +
        body);
  }
}

TEST(ScorefilePlainReading, AgreesInLoopsIncludesTuningsAndLimits) {
  TemporaryFolder folder;
  folder.write("bar.score", "p (0.5) keyNum:62 velocity:i; t +0.5; q (noteOff 5);");
  expectSameReadings(
      "part p, q; int i = 0; BEGIN;"
      "while (i < 40) { p (0.5) keyNum:60 velocity:i; q (noteOn i) freq:i + 100;"
      " t +0.25; i = i + 1; if (i == 20) { tune 0.5; } }"
      "repeat 3 { include \"bar.score\"; p (1) keyNum:i; }",
      folder.path());
  // The limits of notes and of nesting hold for plain statements too: a
  // minus sign nests twice, once more in a block.
  ns::ScorefileLimits few;
  few.notes = 10;
  few.nesting = 2;
  for (const char* text : {"part p; BEGIN; repeat 20 { p (1) keyNum:60; }",
                           "part p; BEGIN; p (1) x:-1; repeat 1 { p (1) x:-1; }"}) {
    SCOPED_TRACE(text);
    expectSameReadings(text, {}, few);
  }
}

// The number at the start of the text as the lexer reads it, and where it ends.
ns::ScorefileNumber generalNumber(const std::string& text, std::size_t& end) {
  ns::ScorefileNumber number{};
  end = 0;
  if (!ns::ScorefileLexer::scanNumber(text, end, number))
    number.value = ns::strtodC(text.substr(0, end).c_str(), nullptr);
  return number;
}

// The common numbers read at once are bit for bit those of the full reading,
// and end where it ends; on random decimals around the forms it takes.
TEST(ScorefilePlainReading, QuickNumbersAreTheLexersNumbers) {
  for (const char* common : {"60;", "0.25;", "123456789 ", "1.123456,", "007)", "5.;"}) {
    const char* at = common;
    ns::ScorefileNumber number{};
    EXPECT_TRUE(ns::quickNumber(at, number)) << common;
  }
  std::mt19937_64 draw(38);
  const auto digits = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + draw() % 10);
    return s;
  };
  const char* const after[] = {";", " ", ")", ",", "e5", "E-1", "e", "x", ".5", ""};
  for (int i = 0; i < 200000; ++i) {
    std::string text = std::string(draw() % 4 == 0 ? draw() % 3 : 0, '0') +
                       digits(1 + static_cast<int>(draw() % 11));
    if (draw() % 3 != 0) text += "." + digits(static_cast<int>(draw() % 9));
    text += after[draw() % std::size(after)];
    const char* at = text.c_str();
    ns::ScorefileNumber quick{};
    if (!ns::quickNumber(at, quick)) continue;
    std::size_t end;
    const ns::ScorefileNumber general = generalNumber(text, end);
    ASSERT_EQ(static_cast<std::size_t>(at - text.c_str()), end) << text;
    ASSERT_EQ(quick.real, general.real) << text;
    if (quick.real)
      ASSERT_EQ(std::bit_cast<std::uint64_t>(quick.value),
                std::bit_cast<std::uint64_t>(general.value))
          << text;
    else
      ASSERT_EQ(quick.integer, general.integer) << text;
  }
}

}  // namespace
