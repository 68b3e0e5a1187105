#pragma once
// The interpreter's system object (class "ScriptSystem"), bound to "sys":
// blockFromString: compiles a file's text into a block that gets its one
// argument as ... (a chunk that does not compile raises "ScriptError").

#include <memory>
#include <string>

#include "Platform/Scripting/LuaBlock.h"

namespace ns::script {

class ScriptSystem : public Object {
  NS_CLASS(ScriptSystem)
 public:
  ScriptSystem() = default;
  explicit ScriptSystem(std::shared_ptr<InterpreterLink> link) : link_(std::move(link)) {}

  Ref<LuaBlock> blockFromString(const std::string& text);

 private:
  std::shared_ptr<InterpreterLink> link_;
};

}  // namespace ns::script
