#pragma once
// One sandboxed Lua state: base (without dofile, loadfile and binary
// chunks; setmetatable refuses finalisers), string (its pattern functions
// our own, LuaPatterns.h), table, math, utf8 and coroutine (close bounded
// in nesting); no io, os, package or debug. Memory is capped: Lua's own and
// what bridge code copies out of the state for objects, for as long as
// those copies live, so a runaway script fails with "not enough memory for
// the script" instead of taking the process with it.
//
// Lua unwinds with longjmp: C++ frames must never lie between a Lua error
// and the protected call that catches it. Every C function handed to Lua
// goes through guarded(), and C++ enters Lua only through protected calls.

#include <cstddef>
#include <lua.hpp>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/ScopeExit.h"

namespace ns::script {

inline constexpr const char* outOfMemory = "not enough memory for the script";

class LuaState {
 public:
  static constexpr std::size_t defaultMemoryCap = std::size_t(256) << 20;
  // Closes within coroutine.close (from __close handlers) nested deeper than
  // this are refused: Lua 5.4.4 counts the C calls of each closed coroutine
  // afresh, so a long enough chain would overflow the C stack.
  static constexpr int maxNestedCloses = 100;

  explicit LuaState(std::size_t memoryCap = defaultMemoryCap);
  ~LuaState() { close(); }
  LuaState(const LuaState&) = delete;
  LuaState& operator=(const LuaState&) = delete;

  lua_State* get() const { return L_; }
  // The thread that runs: the one in bridge code now, else the main one.
  lua_State* running() const { return running_ ? running_ : L_; }
  std::size_t memoryInUse() const { return used_; }
  // Closes the state, uncapped (finalisers may allocate); later calls do nothing.
  void close();

  // The state that owns L (every state, including coroutines, knows it).
  static LuaState& of(lua_State* L);

  // While bridge code runs on the thread L, until the answer goes: the cap is
  // lifted (a failed allocation there would longjmp over C++ frames), and L
  // is the running thread.
  [[nodiscard]] static auto inBridge(lua_State* L) {
    LuaState& state = of(L);
    return ns::scopeExit([&state, was = std::exchange(state.capped_, false),
                          thread = std::exchange(state.running_, L)] {
      state.capped_ = was;
      state.running_ = thread;
    });
  }

  // Charges the bytes that bridge code copied out of the state into the
  // object to the cap, for as long as the object lives.
  void charge(Object& copy, std::size_t bytes);
  // Whether the state's memory and the live copies are within the cap, once
  // what went is forgotten and what is garbage collected (bridge code,
  // uncapped, may take the memory past it).
  bool withinCap();

 private:
  struct Charge {
    Weak<Object> copy;
    std::size_t bytes;
  };
  static void* allocate(void* ud, void* block, std::size_t oldSize, std::size_t newSize);
  static int closeCoroutine(lua_State* L);
  void openSandbox();
  // Forgets the charges of copies that have gone.
  void prune();

  std::size_t used_ = 0;
  std::size_t cap_;
  bool capped_ = true;
  int closing_ = 0;  // coroutine.close calls under way
  std::vector<Charge> charges_;
  std::size_t charged_ = 0;
  std::size_t prunedAt_ = 0;  // how many charges the last pruning kept
  lua_State* running_ = nullptr;
  lua_State* L_ = nullptr;
};

// Wraps a C function for Lua: a C++ exception becomes a Lua error raised
// after the exception and the function's locals are gone; the message is
// prefixed with the script's position. An answer that takes the memory past
// the cap fails the same way.
int raiseAsLuaError(lua_State* L);
template <lua_CFunction F>
int guarded(lua_State* L) {
  int results = -1;
  {
    const auto bridge = LuaState::inBridge(L);
    try {
      results = F(L);
    } catch (const Exception& e) {
      // The interpreter's own failures read as a script's do.
      lua_pushstring(L, e.name() == "ScriptError" ? e.reason().c_str() : e.what());
    } catch (const std::exception& e) {
      lua_pushstring(L, e.what());
    } catch (...) {
      lua_pushstring(L, "unknown C++ exception");
    }
  }
  if (results < 0) return raiseAsLuaError(L);
  if (LuaState::of(L).withinCap()) return results;
  lua_pushstring(L, outOfMemory);
  return raiseAsLuaError(L);
}

}  // namespace ns::script
