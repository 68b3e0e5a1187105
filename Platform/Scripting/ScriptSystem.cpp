/*
 * Compiles script text into blocks through the interpreter that the link names, and raises once
 * that one is gone.
 */
#include "Platform/Scripting/ScriptSystem.h"

#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Exception.h"

namespace ns::script {

NS_REGISTER_CLASS_WITH(ScriptSystem, Object, 0, [](Class& c) {
  NS_OPERATION(c, "blockFromString:", &ScriptSystem::blockFromString);
})

Ref<LuaBlock> ScriptSystem::blockFromString(const std::string& text) {
  ScriptInterpreter* interpreter = link_ ? link_->interpreter : nullptr;
  if (!interpreter)
    Exception::raise("ScriptError", "the interpreter of this system object has gone");
  interpreter->load(text, "=block");
  // load leaves the chunk on the running thread's stack, so the block is made from that same
  // thread.
  return make<LuaBlock>(*interpreter, interpreter->running(), 1);
}

}  // namespace ns::script
