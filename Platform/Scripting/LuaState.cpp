#include "Platform/Scripting/LuaState.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "Platform/Foundation/Exception.h"
#include "Platform/Scripting/LuaPatterns.h"

namespace ns::script {
namespace {

// load() of text only: binary chunks could break the interpreter's checks.
int loadTextOnly(lua_State* L) {
  std::size_t length = 0;
  const char* text = lua_tolstring(L, 1, &length);
  if (!text) return luaL_error(L, "load: only texts can be loaded");
  const char* name = luaL_optstring(L, 2, "=(load)");
  if (luaL_loadbufferx(L, text, length, name, "t") != LUA_OK) {
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;  // nil and the message, as load answers
  }
  if (!lua_isnoneornil(L, 4)) {  // an environment for the chunk's first upvalue
    lua_pushvalue(L, 4);
    if (!lua_setupvalue(L, -2, 1)) lua_pop(L, 1);
  }
  return 1;
}

// setmetatable without finalisers: a __gc metamethod would run with the
// hook off and the cap lifted, where no stop or limit reaches it.
int setMetatableWithoutFinaliser(lua_State* L) {
  // The library's own checks, here so that their errors name this function.
  luaL_checktype(L, 1, LUA_TTABLE);
  const int type = lua_type(L, 2);
  luaL_argexpected(L, type == LUA_TNIL || type == LUA_TTABLE, 2, "nil or table");
  if (type == LUA_TTABLE) {
    lua_pushliteral(L, "__gc");
    const bool finaliser = lua_rawget(L, 2) != LUA_TNIL;
    lua_pop(L, 1);
    if (finaliser) return luaL_error(L, "setmetatable: scripts cannot set finalisers (__gc)");
  }
  lua_pushvalue(L, lua_upvalueindex(1));  // the library's own
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, 1);
  return 1;
}

// Replaces table[name] by the C closure f over the function it replaces.
void wrap(lua_State* L, const char* table, const char* name, lua_CFunction f) {
  if (table)
    lua_getglobal(L, table);
  else
    lua_pushglobaltable(L);
  lua_getfield(L, -1, name);
  lua_pushcclosure(L, f, 1);
  lua_setfield(L, -2, name);
  lua_pop(L, 1);
}

}  // namespace

LuaState::LuaState(std::size_t memoryCap) : cap_(memoryCap) {
  L_ = lua_newstate(&LuaState::allocate, this);
  if (!L_) throw std::bad_alloc();
  openSandbox();
}

void LuaState::close() {
  if (!L_) return;
  capped_ = false;  // finalisers may allocate while the state closes
  lua_close(L_);
  L_ = nullptr;
}

LuaState& LuaState::of(lua_State* L) {
  void* ud = nullptr;
  lua_getallocf(L, &ud);
  return *static_cast<LuaState*>(ud);
}

void* LuaState::allocate(void* ud, void* block, std::size_t oldSize, std::size_t newSize) {
  auto* self = static_cast<LuaState*>(ud);
  const std::size_t old = block ? oldSize : 0;
  if (newSize == 0) {
    std::free(block);
    self->used_ -= old;
    return nullptr;
  }
  if (self->capped_ && newSize > old && self->used_ - old + newSize + self->charged_ > self->cap_) {
    self->prune();  // takes no memory
    if (self->used_ - old + newSize + self->charged_ > self->cap_) return nullptr;
  }
  void* grown = std::realloc(block, newSize);
  if (grown) self->used_ = self->used_ - old + newSize;
  return grown;
}

void LuaState::prune() {
  std::erase_if(charges_, [this](const Charge& c) {
    if (c.copy) return false;
    charged_ -= c.bytes;
    return true;
  });
  prunedAt_ = charges_.size();
}

bool LuaState::withinCap() {
  const auto within = [this] { return used_ + charged_ <= cap_; };
  if (within()) return true;
  // What went is forgotten, and what the script no longer holds collected,
  // before anything is refused.
  prune();
  if (within()) return true;
  lua_gc(running(), LUA_GCCOLLECT);
  prune();
  return within();
}

void LuaState::charge(Object& copy, std::size_t bytes) {
  // Copies that went are forgotten as often as charges double.
  if (charges_.size() >= 2 * prunedAt_ + 64) prune();
  charges_.push_back({Weak<Object>(&copy), bytes});
  charged_ += bytes;
}

int LuaState::closeCoroutine(lua_State* L) {
  luaL_argexpected(L, lua_type(L, 1) == LUA_TTHREAD, 1, "coroutine");
  LuaState& state = of(L);
  if (state.closing_ >= maxNestedCloses)
    return luaL_error(L, "coroutine.close nested deeper than %d", maxNestedCloses);
  ++state.closing_;
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  const int status = lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
  --state.closing_;
  if (status != LUA_OK) return lua_error(L);
  return lua_gettop(L);
}

void LuaState::openSandbox() {
  const luaL_Reg libraries[] = {
      {LUA_GNAME, luaopen_base},       {LUA_STRLIBNAME, luaopen_string},
      {LUA_TABLIBNAME, luaopen_table}, {LUA_MATHLIBNAME, luaopen_math},
      {LUA_UTF8LIBNAME, luaopen_utf8}, {LUA_COLIBNAME, luaopen_coroutine}};
  for (const luaL_Reg& lib : libraries) {
    luaL_requiref(L_, lib.name, lib.func, 1);
    lua_pop(L_, 1);
  }
  // No files: scripts reach the system through the objects they are given.
  for (const char* name : {"dofile", "loadfile"}) {
    lua_pushnil(L_);
    lua_setglobal(L_, name);
  }
  lua_pushcfunction(L_, loadTextOnly);
  lua_setglobal(L_, "load");
  // string.dump makes binary chunks, which nothing here may load.
  lua_getglobal(L_, LUA_STRLIBNAME);
  lua_pushnil(L_);
  lua_setfield(L_, -2, "dump");
  lua_pop(L_, 1);
  wrap(L_, nullptr, "setmetatable", setMetatableWithoutFinaliser);
  wrap(L_, LUA_COLIBNAME, "close", closeCoroutine);
  installPatternFunctions(L_);
}

int raiseAsLuaError(lua_State* L) {
  luaL_where(L, 1);
  lua_insert(L, -2);
  lua_concat(L, 2);
  return lua_error(L);
}

}  // namespace ns::script
