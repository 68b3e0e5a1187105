// The interpreter's pattern functions against Lua's own on arbitrary texts
// and patterns: the first byte picks the function and its options, the
// rest is the pattern, a NUL, and the text (cut to 64 bytes, and patterns
// to four repetition items, so that Lua's own, which cannot be stopped,
// ends soon). Both must answer the same, errors included.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <lua.hpp>
#include <string>
#include <string_view>

#include "Platform/Scripting/ScriptInterpreter.h"

namespace {

// Calls string[name] with the arguments and answers its results, or its
// error, as one text.
std::string call(lua_State* L, const char* name, std::string_view text, std::string_view pattern,
                 std::uint8_t options) {
  const int top = lua_gettop(L);
  lua_getglobal(L, "string");
  lua_getfield(L, -1, name);
  lua_pushlstring(L, text.data(), text.size());
  lua_pushlstring(L, pattern.data(), pattern.size());
  int args = 2;
  if (name[1] == 's') {  // gsub: a replacement text
    lua_pushliteral(L, "<%0%1>");
    ++args;
  }
  if (options & 8) {
    lua_pushinteger(L, (options >> 4) - 8);
    ++args;
  }
  if (name[0] == 'f' && (options & 4)) {
    lua_pushboolean(L, 1);
    ++args;
  }
  // Texts of the values from index first to the top.
  const auto texts = [L](int first) {
    std::string out;
    for (int i = first, last = lua_gettop(L); i <= last; ++i) {
      std::size_t length = 0;
      const char* t = luaL_tolstring(L, i, &length);
      out.append(t, length).append("|");
      lua_pop(L, 1);
    }
    return out;
  };
  const int first = top + 2;  // above the string table
  std::string answer;
  if (lua_pcall(L, args, LUA_MULTRET, 0) != LUA_OK) {
    answer = "error " + texts(first);
  } else if (name[1] != 'm') {
    answer = texts(first);
  } else {  // gmatch: every match, through the iterator
    for (int n = 0; n < 64; ++n) {
      lua_pushvalue(L, first);
      const bool failed = lua_pcall(L, 0, 2, 0) != LUA_OK;
      if (!failed && lua_isnil(L, first + 1)) break;
      answer += (failed ? "error " : "") + texts(first + 1) + ";";
      lua_settop(L, first);
      if (failed) break;
    }
  }
  lua_settop(L, top);
  return answer;
}

int repetitions(std::string_view pattern) {
  int n = 0;
  for (const char c : pattern) n += c == '*' || c == '+' || c == '-' || c == '?';
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size < 2) return 0;
  static auto interpreter = ns::make<ns::script::ScriptInterpreter>();
  static lua_State* theirs = [] {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    return L;
  }();
  const std::string_view rest(reinterpret_cast<const char*>(bytes + 1), size - 1);
  const std::size_t split = rest.find('\0');
  const std::string_view pattern = rest.substr(0, split);
  const std::string_view text =
      split == std::string_view::npos ? std::string_view() : rest.substr(split + 1, 64);
  if (repetitions(pattern) > 4) return 0;
  const char* const names[] = {"find", "match", "gmatch", "gsub"};
  const char* name = names[bytes[0] & 3];
  if (call(interpreter->state(), name, text, pattern, bytes[0]) !=
      call(theirs, name, text, pattern, bytes[0]))
    std::abort();
  return 0;
}
