#pragma once
// The string library's pattern functions (string.find, match, gmatch and
// gsub, and so the methods of texts) in place of Lua's own: the same
// patterns, results and errors, but a match that backtracks for long can be
// stopped. Lua's count hook never fires while C code runs, so these look at
// the interpreter (ScriptInterpreter::shouldStop: the pause hook, then the
// stop request) every 65536 steps and fail with "interrupted" once a stop
// was requested. A plain search (no special characters, or find's plain
// flag) takes linear time and needs no looks.

#include <lua.hpp>

namespace ns::script {

void installPatternFunctions(lua_State* L);

}  // namespace ns::script
