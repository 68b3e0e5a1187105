// The interpreter's own pattern functions against Lua's: one chunk runs
// find, match, gmatch and gsub over texts and patterns, errors included,
// in both, and must answer the same, line for line.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <memory>
#include <sstream>

#include "Platform/Scripting/ScriptError.h"
#include "Platform/Scripting/ScriptInterpreter.h"

using namespace ns;
using namespace ns::script;

namespace {

const char* const calls = R"lua(
local texts = {"hello world from Lua", "  trim me  ", "key = value", "a,b,,c", "(foo(bar))baz",
  "THE (quick) fox", "x = 1, y = 22, z = 333", "\0a\0b%", "", "aaa", "f(a(b)c)d", "caf\xc3\xa9 ]-^"}
local patterns = {"o", "l+", "(h)(e)", "%s*(.-)%s*$", "^(%w+)%s*=%s*(%w+)$", "[^,]*", "%b()",
  "%f[%a]%a+", "(%d+)", "()", "a-b", "a?a?a", "[%a_][%w_]*", "%u+", "[]]", "[^]]", "%", "[a",
  "(()", "%1", "(a)%1", "%bx", "%f", "%fx", ".-", "$", "^$", "%z", "[%w%-]+", "x*$", "[a-c-e]",
  "%x+", "%%", "\0", "[\0-a]", "(a)(", "a)", "%0", "(%a+)%s*(%1)", "^", "[%]]", "[^%s%p]+",
  "%w+$", ".", "%S+", "%c", "%g+", "(.)(.)(.)(.)", "%d?%d?%d", "[]", "[^]", "[a-]", "ä"}
local replacements = {"<%0>", "%1%%", "%2", "%", "%x", {o = "0", l = false, a = 1, [""] = "E"},
  function(c, d) return d or (c and #c) end, function() return {} end, 7}
local out = {}
local function show(...)
  local t = table.pack(...)
  for i = 1, t.n do t[i] = tostring(t[i]) end
  return table.concat(t, "|")
end
for _, s in ipairs(texts) do
  for _, p in ipairs(patterns) do
    out[#out + 1] = show(pcall(string.find, s, p))
    out[#out + 1] = show(pcall(string.find, s, p, 3))
    out[#out + 1] = show(pcall(string.find, s, p, -4, true))
    out[#out + 1] = show(pcall(string.find, s, p, 99))
    out[#out + 1] = show(pcall(string.match, s, p))
    out[#out + 1] = show(pcall(string.match, s, p, -3))
    out[#out + 1] = show(pcall(function()
      local found = {}
      for a, b in string.gmatch(s, p, 2) do
        found[#found + 1] = show(a, b)
        if #found > 40 then break end
      end
      return table.concat(found, ";")
    end))
    for _, r in ipairs(replacements) do
      out[#out + 1] = show(pcall(string.gsub, s, p, r))
      out[#out + 1] = show(pcall(string.gsub, s, p, r, 1))
    end
    out[#out + 1] = show(pcall(s.gsub, s, p, "[%0]", -1))
  end
end
return table.concat(out, "\n")
)lua";

// The chunk's answer in a state with Lua's own string library.
std::string inLuasOwn() {
  std::unique_ptr<lua_State, decltype(&lua_close)> L(luaL_newstate(), lua_close);
  luaL_openlibs(L.get());
  const std::string text = calls;
  if (luaL_loadbufferx(L.get(), text.data(), text.size(), "=script", "t") != LUA_OK ||
      lua_pcall(L.get(), 0, 1, 0) != LUA_OK)
    return std::string("failed: ") + lua_tostring(L.get(), -1);
  std::size_t length = 0;
  const char* answer = lua_tolstring(L.get(), -1, &length);
  return std::string(answer, length);
}

}  // namespace

TEST(LuaPatterns, AnswerAsLuasOwnDo) {
  auto interpreter = make<ScriptInterpreter>();
  const Ref<Object> ours = interpreter->execute(calls);
  ASSERT_FALSE(as<ScriptError>(ours.get())) << ours->description();
  std::istringstream theirs(inLuasOwn()), mine(ours->description());
  std::string expected, got;
  int line = 0;
  while (std::getline(theirs, expected)) {
    ++line;
    ASSERT_TRUE(std::getline(mine, got)) << "line " << line;
    ASSERT_EQ(got, expected) << "line " << line;
  }
  EXPECT_FALSE(std::getline(mine, got));
  EXPECT_GT(line, 10000);
}
