// Lua functions as the chord sequence's script blocks, through the real
// interpreter.
#include <gtest/gtest.h>

#include "Frameworks/Ombrette/Weight/MatrixEvent.h"
#include "Frameworks/OmbrinoAnalysis/Chord.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Scripting/ScriptInterpreter.h"
#include "tests/Frameworks/OmbrinoAnalysis/HarmonicTestSupport.h"

namespace {

// Installs the function the script answers under the key.
void install(ns::script::ScriptInterpreter& lua, ChordSequence& seq, const char* key,
             const char* script) {
  ns::Ref<ns::Object> block = lua.execute(script);
  // A fatal assertion leaves only the function it stands in, which must return void; the calling
  // test runs on.
  ASSERT_EQ(block->className(), "LuaBlock") << block->description();
  // Installing under a key already in use replaces the earlier block, which the tests below rely
  // on.
  seq.scriptBlocks()->setObjectForKey(block.get(), key);
}

}  // namespace

TEST(LuaBlocks, TheRiemannValueFollowsTheScript) {
  auto lua = ns::make<ns::script::ScriptInterpreter>();
  auto seq = ns::make<ChordSequence>();
  auto c = chordOf(seq, {60, 64});
  install(*lua, *seq, "Chord:calcRiemannValueAtFunction:andTonic:",
          "return function(chord, f, t)\n"
          "  assert(type(chord) == 'userdata')\n"
          "  return f * 10 + t\n"
          "end");
  // 2 * 10 + 5 shows that the function arrives before the tonic; swapped, the answer would be 52.
  EXPECT_DOUBLE_EQ(c->calcRiemannValueAtFunctionAndTonic(2, 5), 25);
  // A text is no number: the log says so and the value is 0.
  install(*lua, *seq, "Chord:calcRiemannValueAtFunction:andTonic:",
          "return function(chord, f, t) return 'high' end");
  std::vector<std::string> lines;
  // The sink collects log lines while it is in scope, so it has to exist before the call that
  // logs.
  ns::log::ScopedSink sink([&](ns::log::Level, std::string_view m) { lines.emplace_back(m); });
  EXPECT_EQ(c->calcRiemannValueAtFunctionAndTonic(2, 5), 0);
  EXPECT_EQ(lines, (std::vector<std::string>{"Block Chord:calcRiemannValueAtFunction:andTonic: "
                                             "did not return a Number value"}));
}

TEST(LuaBlocks, TheSummationFormulaBlockGivesTheSummands) {
  auto lua = ns::make<ns::script::ScriptInterpreter>();
  auto seq = ns::make<ChordSequence>();
  auto c = chordOf(seq, {60, 64});
  // Method 3 together with formula number 3 brings the summation block into the calculation.
  seq->setMethod(3);
  seq->summationFormulaNumber = 3;
  install(*lua, *seq, "ChordSummationFormulaBlock:", "return function(v) return v * 10 end");
  const double tens = c->calcRiemannValueAtFunctionAndTonic(0, 0);
  install(*lua, *seq, "ChordSummationFormulaBlock:", "return function(v) return v * 20 end");
  // Only the ratio is checked. The block is linear in v, so doubling its factor doubles the sum,
  // whatever the summands are.
  EXPECT_DOUBLE_EQ(c->calcRiemannValueAtFunctionAndTonic(0, 0), 2 * tens);
  // A failing script stops the calculation with its error and line.
  install(*lua, *seq,
          "ChordSummationFormulaBlock:", "return function(v)\n  error('no summand')\nend");
  try {
    c->calcRiemannValueAtFunctionAndTonic(0, 0);
    // Reached only when the call returns normally, so a swallowed script error fails the test.
    ADD_FAILURE() << "no exception";
  } catch (const ns::Exception& e) {
    // Lua's error puts the chunk name and line before the message; the error call stands on the
    // second line of the script text.
    EXPECT_EQ(e.reason(), "script:2: no summand");
  }
}
