#pragma once
// One sandboxed Lua state: base (without dofile, loadfile and binary
// chunks), string, table, math, utf8 and coroutine; no io, os, package or
// debug. Memory is capped while scripts run, so a runaway script fails with
// "not enough memory" instead of taking the process with it.
//
// Lua unwinds with longjmp: C++ frames must never lie between a Lua error
// and the protected call that catches it. Every C function handed to Lua
// goes through guarded(), and C++ enters Lua only through protected calls.

#include <cstddef>
#include <lua.hpp>
#include <string>
#include <utility>

#include "Platform/Foundation/ScopeExit.h"

namespace ns::script {

class LuaState {
 public:
  static constexpr std::size_t defaultMemoryCap = std::size_t(256) << 20;

  explicit LuaState(std::size_t memoryCap = defaultMemoryCap);
  ~LuaState();
  LuaState(const LuaState&) = delete;
  LuaState& operator=(const LuaState&) = delete;

  lua_State* get() const { return L_; }
  std::size_t memoryInUse() const { return used_; }

  // The state that owns L (every state, including coroutines, knows it).
  static LuaState& of(lua_State* L);

  // While bridge code runs the cap is lifted, until the answer goes: a
  // failed allocation there would longjmp over C++ frames.
  [[nodiscard]] static auto uncapped(lua_State* L) {
    LuaState& state = of(L);
    return ns::scopeExit(
        [&state, was = std::exchange(state.capped_, false)] { state.capped_ = was; });
  }

 private:
  static void* allocate(void* ud, void* block, std::size_t oldSize, std::size_t newSize);
  void openSandbox();

  std::size_t used_ = 0;
  std::size_t cap_;
  bool capped_ = true;
  lua_State* L_ = nullptr;
};

// Wraps a C function for Lua: a C++ exception becomes a Lua error raised
// after the exception and the function's locals are gone; the message is
// prefixed with the script's position.
int raiseAsLuaError(lua_State* L);
template <lua_CFunction F>
int guarded(lua_State* L) {
  {
    const auto uncapped = LuaState::uncapped(L);
    try {
      return F(L);
    } catch (const std::exception& e) {
      lua_pushstring(L, e.what());
    } catch (...) {
      lua_pushstring(L, "unknown C++ exception");
    }
  }
  return raiseAsLuaError(L);
}

}  // namespace ns::script
