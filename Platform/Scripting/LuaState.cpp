#include "Platform/Scripting/LuaState.h"

#include <cstdlib>
#include <new>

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

}  // namespace

LuaState::LuaState(std::size_t memoryCap) : cap_(memoryCap) {
  L_ = lua_newstate(&LuaState::allocate, this);
  if (!L_) throw std::bad_alloc();
  openSandbox();
}

LuaState::~LuaState() {
  capped_ = false;  // finalisers may allocate while the state closes
  lua_close(L_);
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
  if (self->capped_ && newSize > old && self->used_ - old + newSize > self->cap_) return nullptr;
  void* grown = std::realloc(block, newSize);
  if (grown) self->used_ = self->used_ - old + newSize;
  return grown;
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
}

int raiseAsLuaError(lua_State* L) {
  luaL_where(L, 1);
  lua_insert(L, -2);
  lua_concat(L, 2);
  return lua_error(L);
}

}  // namespace ns::script
