/*
 * Registers the error object's readable operations and splits Lua's message into chunk name and
 * line, so "script:12: oops" gives "script" and 12.
 */
#include "Platform/Scripting/ScriptError.h"

#include "Platform/Foundation/Binding.h"

namespace ns::script {

NS_REGISTER_CLASS_WITH(ScriptError, Object, 0, [](Class& c) {
  NS_OPERATION(c, "message", &ScriptError::message);
  NS_OPERATION(c, "chunkName", &ScriptError::chunkName);
  NS_OPERATION(c, "line", &ScriptError::line);
  NS_OPERATION(c, "traceback", &ScriptError::traceback);
})

ScriptError::ScriptError(std::string message, std::string traceback)
    : message_(std::move(message)), traceback_(std::move(traceback)) {
  // "chunk:line: what"
  const std::size_t colon = message_.find(':');
  if (colon == std::string::npos) return;
  std::size_t end = colon + 1;
  int line = 0;
  // The bound keeps line at 999999999 or less, so it cannot overflow a 32-bit int.
  while (end < message_.size() && message_[end] >= '0' && message_[end] <= '9' && line < 100000000)
    line = line * 10 + (message_[end++] - '0');
  if (end == colon + 1 || end >= message_.size() || message_[end] != ':') return;
  chunk_ = message_.substr(0, colon);
  line_ = line;
}

}  // namespace ns::script
