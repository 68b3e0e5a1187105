#pragma once
// Between Lua values and objects, through the runtime's named operations
// only. Both ways: nil and null, booleans (numbers of type 'c' holding 0 or
// 1), integers and reals, texts (UTF-8). From Lua also: a function becomes
// a block, a table an array (keys 1..n) or a dictionary. Every other object
// is a handle holding a retain until Lua collects it.
//
// In scripts: obj:setPredicate_forKey_(p, k) sends "setPredicate:forKey:"
// (one underscore per colon); perform(obj, "sel:", ...), respondsTo(obj,
// "sel:"), class("Name") (whose handle sends class operations, and new),
// browse(obj) (the key-value browser, when its class is loaded) and print.
// Arrays and dictionaries also index as tables ([i] from 1, [key], #);
// handles of numbers ("Number") take part in arithmetic and comparisons.

#include <lua.hpp>

#include "Platform/Foundation/Class.h"

namespace ns::script {

// Installs the metatables and the global functions.
void installBridge(lua_State* L);
// Pushes the Lua form of the object (never raises a Lua error).
void push(lua_State* L, Object* object);
// The object for the Lua value at the index; raises ns::Exception for
// values that have none (threads, light user data, tables nested too deep).
Ref<Object> toObject(lua_State* L, int index);
// Sends a selector with the arguments, checking their number against the colons.
Ref<Object> send(Object& receiver, std::string_view selector, Args args);

}  // namespace ns::script
