// The cost of crossing between Lua and the runtime: a script calling a bound
// named operation, C++ calling a Lua block, and the interruption hook's
// share of a pure Lua loop.

#include <benchmark/benchmark.h>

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

}  // namespace
