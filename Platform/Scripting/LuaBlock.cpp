/*
 * Holds a Lua function by a number in its state's registry, which keeps the function from being
 * collected, and runs it for native callers. A call pushes the function and its converted
 * arguments, lets the interpreter run them, then converts the one result back. The link shared
 * with the interpreter is asked before each use, since a block can outlive the state its reference
 * belongs to.
 */
#include "Platform/Scripting/LuaBlock.h"

#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/ScopeExit.h"
#include "Platform/Scripting/ScriptBridge.h"

namespace ns::script {

// The sends by name, with one to three arguments.
namespace sends {
Ref<Object> value(LuaBlock& block, Object* a) {
  const Ref<Object> args[] = {Ref<Object>(a)};
  return block.evaluate(args);
}
Ref<Object> valueValue(LuaBlock& block, Object* a, Object* b) {
  const Ref<Object> args[] = {Ref<Object>(a), Ref<Object>(b)};
  return block.evaluate(args);
}
Ref<Object> valueValueValue(LuaBlock& block, Object* a, Object* b, Object* c) {
  const Ref<Object> args[] = {Ref<Object>(a), Ref<Object>(b), Ref<Object>(c)};
  return block.evaluate(args);
}

}  // namespace sends

NS_REGISTER_CLASS_WITH(LuaBlock, ScriptBlock, 0, [](Class& c) {
  NS_OPERATION(c, "numArgs", &LuaBlock::numArgs);
  NS_OPERATION(c, "value:", &sends::value);
  NS_OPERATION(c, "value:value:", &sends::valueValue);
  NS_OPERATION(c, "value:value:value:", &sends::valueValueValue);
  NS_OPERATION(c, "guardedValue:", &LuaBlock::guardedValue);
})

LuaBlock::LuaBlock(ScriptInterpreter& interpreter, lua_State* L, int numArgs)
    : link_(interpreter.link()), numArgs_(numArgs) {
  const auto bridge = LuaState::inBridge(L);
  // luaL_ref pops the function and may allocate, so the bridge guard above must already be in
  // place.
  reference_ = luaL_ref(L, LUA_REGISTRYINDEX);
}

LuaBlock::~LuaBlock() {
  // Without an interpreter there is no registry left to release the reference from.
  if (ScriptInterpreter* interpreter = link_ ? link_->interpreter : nullptr)
    luaL_unref(interpreter->running(), LUA_REGISTRYINDEX, reference_);
}

bool LuaBlock::pushFunction(lua_State* L) const {
  ScriptInterpreter* interpreter = link_ ? link_->interpreter : nullptr;
  // The reference is a plain index into one registry; in another interpreter it would name some
  // other value.
  if (!interpreter || &ScriptInterpreter::of(L) != interpreter) return false;
  lua_rawgeti(L, LUA_REGISTRYINDEX, reference_);
  return true;
}

Ref<Object> LuaBlock::evaluate(Args args) {
  ScriptInterpreter* interpreter = link_ ? link_->interpreter : nullptr;
  if (!interpreter) {
    log::error("A script block was called after its interpreter had gone; it answers nothing.");
    return nullptr;
  }
  // Declared before the bridge guards, so it is released after them.
  const auto keep = interpreter->keepAlive();
  lua_State* L = interpreter->running();
  {
    // This guard ends before the call, so the script itself runs under the memory cap.
    const auto bridge = LuaState::inBridge(L);
    if (!lua_checkstack(L, int(args.size()) + 2))
      Exception::raise("ScriptError", "too many arguments for a script block");
    lua_rawgeti(L, LUA_REGISTRYINDEX, reference_);
    for (const Ref<Object>& a : args) push(L, a.get());
  }
  interpreter->call(int(args.size()));
  const auto bridge = LuaState::inBridge(L);
  // Runs after toObject has read the result and before the bridge guard goes.
  const auto pop = scopeExit([L] { lua_pop(L, 1); });
  return toObject(L, -1);
}

Ref<Object> LuaBlock::guardedValue(Object* argument) {
  try {
    const Ref<Object> args[] = {Ref<Object>(argument)};
    return evaluate(args);
  } catch (const Exception& e) {
    // Looked up afresh, because the failed call may have outlasted the interpreter.
    if (ScriptInterpreter* interpreter = link_ ? link_->interpreter : nullptr)
      interpreter->write(e.reason() + "\n");
    return nullptr;
  }
}

}  // namespace ns::script
