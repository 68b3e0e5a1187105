// The cost of crossing between Lua and the runtime: a script calling a bound
// named operation, C++ calling a Lua block, and the interruption hook's
// share of a pure Lua loop; and the interpreter's pattern functions beside
// Lua's own on the same calls.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Platform/Foundation/Dictionary.h"
#include "Platform/Foundation/Number.h"
#include "Platform/Scripting/LuaBlock.h"
#include "Platform/Scripting/ScriptInterpreter.h"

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

// The same pure Lua loop with and without the interruption hook armed
// (execute arms it; a raw protected call does not).
void PureLuaLoop(benchmark::State& state) {
  auto lua = ns::make<ScriptInterpreter>();
  const char* loop = "local s = 0 for i = 1, 1000000 do s = s + i % 7 end return s";
  const bool hooked = state.range(0) == 1;
  lua_State* L = lua->state();
  for (auto _ : state) {
    if (hooked) {
      benchmark::DoNotOptimize(lua->execute(loop));
    } else {
      luaL_loadstring(L, loop);
      lua_pcall(L, 0, 1, 0);
      lua_pop(L, 1);
    }
  }
  state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(PureLuaLoop)->Arg(0)->Arg(1);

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
