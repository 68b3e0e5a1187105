#pragma once
// A Lua function as a block of the interpreter (a ScriptBlock): evaluated
// with its arguments converted by the bridge. numArgs is the function's
// declared parameter count (1 for a chunk compiled from a file's text,
// which gets its one argument as ...).
//
// A failing or stopped block raises ns::Exception "ScriptError" with the
// message and its line, so the calculation that called it stops and the
// event loop reports it once; guardedValue: shows the error in the console
// and answers nothing. A block whose interpreter has gone answers nothing
// (logged) and never touches the closed state.

#include <memory>

#include "Platform/Foundation/ScriptBlock.h"
#include "Platform/Scripting/ScriptInterpreter.h"

namespace ns::script {

class LuaBlock : public ScriptBlock {
  NS_CLASS(LuaBlock)
 public:
  LuaBlock() = default;
  // Takes the function on top of the stack of L, a thread of the interpreter.
  LuaBlock(ScriptInterpreter& interpreter, lua_State* L, int numArgs);
  ~LuaBlock() override;

  int numArgs() const override { return numArgs_; }
  Ref<Object> evaluate(Args args) override;
  Ref<Object> guardedValue(Object* argument);

  // Pushes the function onto L when the block belongs to L's interpreter.
  bool pushFunction(lua_State* L) const;

 private:
  std::shared_ptr<InterpreterLink> link_;
  int reference_ = LUA_NOREF;
  int numArgs_ = 0;
};

}  // namespace ns::script
