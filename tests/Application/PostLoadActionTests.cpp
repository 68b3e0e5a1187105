// The value rules of the load actions: which entries run a script, which a
// number of steps, and which nothing at all.
#include <gtest/gtest.h>

#include "Application/PostLoadAction.h"
#include "Platform/Foundation/Foundation.h"

using namespace ns;

namespace {

// Hands a table of defaults values one by one to PostLoadAction::forValue and compares the script,
// the step count and isNone of the result with the row. A row with neither optional set expects an
// action that does nothing.
struct Case {
  const char* name;
  Ref<Object> value;
  std::optional<std::string> script;
  std::optional<std::int32_t> steps;
};

TEST(PostLoadAction, ValuesGiveScriptsStepsOrNothing) {
  // Text is judged by its first character: "2 more" gives 2 steps, while " 2" starts with a space
  // and stays a script, space included. Numbers outside 32 bits are clamped, not wrapped: 2 to the
  // 40th gives INT32_MAX.
  const Case cases[] = {
      {"number", Number::withInt(2), {}, 2},
      {"real truncates", Number::withDouble(3.9), {}, 3},
      {"negative number", Number::withInt(-1), {}, -1},
      {"digit text", String::with("2"), {}, 2},
      {"digit text with words", String::with("2 more"), {}, 2},
      {"space then digit is a script", String::with(" 2"), " 2", {}},
      {"words are a script",
       String::with("ombretteDriver:doCalculate()"),
       "ombretteDriver:doCalculate()",
       {}},
      {"empty text", String::with(""), {}, {}},
      {"text beyond 32 bits", String::with("99999999999999999999"), {}, INT32_MAX},
      {"number beyond 32 bits", Number::withLongLong(INT64_C(1) << 40), {}, INT32_MAX},
      {"unsigned beyond 32 bits", Number::withUnsignedLongLong(UINT64_MAX), {}, INT32_MAX},
      {"number below 32 bits", Number::withLongLong(-(INT64_C(1) << 40)), {}, INT32_MIN},
      {"array", Array::with({Number::withInt(2)}), {}, {}},
      {"dictionary", Dictionary::mutableDictionary(), {}, {}},
      {"none", nullptr, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto action = PostLoadAction::forValue(c.value.get());
    EXPECT_EQ(action.script, c.script);
    EXPECT_EQ(action.steps, c.steps);
    // An empty action is one with both parts unset, as the null, array and empty text rows expect.
    EXPECT_EQ(action.isNone(), !c.script && !c.steps);
  }
}

}  // namespace
