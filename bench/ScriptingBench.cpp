// The cost of crossing between Lua and the runtime: a script calling a bound
// named operation, C++ calling a Lua block, and what interruption costs a
// pure Lua loop; and the interpreter's pattern functions beside Lua's own on
// the same calls.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/Dictionary.h"
#include "Platform/Foundation/Number.h"
#include "Platform/Scripting/LuaBlock.h"
#include "Platform/Scripting/ScriptInterpreter.h"
#include "Platform/ScriptingViews/ScriptInterpreterView.h"
#include "bench/OffscreenApplication.h"

namespace {

using ns::script::ScriptInterpreter;

// Runs a loop of n calls inside one script, so the figure is per call.
void LuaIntoNamedOperation(benchmark::State& state, const char* call) {
  auto lua = ns::make<ScriptInterpreter>();
  auto d = ns::Dictionary::mutableDictionary();
  d->setObjectForKey(ns::Number::withInt(1).get(), "k");
  lua->setObjectForIdentifier(d.get(), "d");
  const int n = 10000;
  const std::string script = "for i = 1, " + std::to_string(n) + " do local r = " + call + " end";
  for (auto _ : state) benchmark::DoNotOptimize(lua->execute(script));
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK_CAPTURE(LuaIntoNamedOperation, noArgument, "d:count()");
BENCHMARK_CAPTURE(LuaIntoNamedOperation, twoArguments, "d:setObject_forKey_(i, 'k')");

void BlockFromCxx(benchmark::State& state) {
  auto lua = ns::make<ScriptInterpreter>();
  const bool three = state.range(0) == 3;
  ns::Ref<ns::Object> made = lua->execute(three ? "return function(a, b, c) return a + b + c end"
                                                : "return function(a) return a * 2 end");
  ns::Ref<ns::script::LuaBlock> block(ns::as<ns::script::LuaBlock>(made.get()));
  auto x = ns::Number::withDouble(1.5);
  for (auto _ : state) {
    if (three)
      benchmark::DoNotOptimize(block->value({x, x, x}));
    else
      benchmark::DoNotOptimize(block->value({x}));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BlockFromCxx)->Arg(1)->Arg(3);

// The same pure Lua loop four ways in one run: plain Lua (a raw protected
// call, no hook), Lua with a count hook held every 1000 instructions (how
// scripts were once interrupted), a script of the interpreter, and a script
// of the console, whose pause hook repaints the window and reads Stop and
// the stop keys. 10^7 turns take about 0.1 s: the timer looks in several
// times, and the console repaints.
enum class LoopRun { plainLua, countHookHeld, interpreter, console };

void PureLuaLoop(benchmark::State& state) {
  const auto run = LoopRun(state.range(0));
  const int n = 10000000;
  const std::string loop =
      "local s = 0 for i = 1, " + std::to_string(n) + " do s = s + i % 7 end return s";
  ns::Ref<ns::script::ScriptInterpreterView> console;
  ns::Ref<ScriptInterpreter> lua;
  if (run == LoopRun::console) {
    offscreenApplication();
    console = ns::make<ns::script::ScriptInterpreterView>();
    console->widget()->show();
    lua = ns::Ref<ScriptInterpreter>(console->interpreter());
  } else {
    lua = ns::make<ScriptInterpreter>();
  }
  lua_State* L = lua->state();
  for (auto _ : state) {
    if (run == LoopRun::interpreter || run == LoopRun::console) {
      benchmark::DoNotOptimize(lua->execute(loop));
      continue;
    }
    if (run == LoopRun::countHookHeld)
      lua_sethook(
          L, [](lua_State*, lua_Debug*) {}, LUA_MASKCOUNT, 1000);
    luaL_loadstring(L, loop.c_str());
    lua_pcall(L, 0, 1, 0);
    lua_pop(L, 1);
    lua_sethook(L, nullptr, 0, 0);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
// With repetitions, the fastest too: on a loaded machine it is the run least
// disturbed by others.
BENCHMARK(PureLuaLoop)
    ->ArgName("plainLua_countHookHeld_interpreter_console")
    ->DenseRange(0, 3)
    ->ComputeStatistics("min", [](const std::vector<double>& v) {
      return *std::min_element(v.begin(), v.end());
    });

// Splitting, trimming, finding and replacing in lines of a score's texts,
// each line different: 0 runs it with Lua's own string library, 1 in the
// interpreter, both without the hook.
void PatternFunctions(benchmark::State& state) {
  const char* chunk = R"lua(
    local n, words = 0, 0
    for i = 1, 2000 do
      local line = "  part" .. i .. " = violin " .. (i * 7919 % 1000) / 10 .. ", bar " .. i % 97 .. "  "
      local key, value = line:match("^%s*(%w+)%s*=%s*(.-)%s*$")
      for w in value:gmatch("[^,%s]+") do words = words + 1 end
      n = n + #line:gsub("%d+", "<%0>") + (line:find("bar", 1, true) or 0)
      n = n + (line:find("%f[%a]%a+%s+%d") or 0)
    end
    return n + words)lua";
  const bool ours = state.range(0) == 1;
  std::unique_ptr<lua_State, decltype(&lua_close)> theirs(luaL_newstate(), lua_close);
  luaL_openlibs(theirs.get());
  auto lua = ns::make<ScriptInterpreter>();
  lua_State* L = ours ? lua->state() : theirs.get();
  for (auto _ : state) {
    luaL_loadstring(L, chunk);
    lua_pcall(L, 0, 1, 0);
    benchmark::DoNotOptimize(lua_tointeger(L, -1));
    lua_pop(L, 1);
  }
  state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(PatternFunctions)->Arg(0)->Arg(1);

}  // namespace
