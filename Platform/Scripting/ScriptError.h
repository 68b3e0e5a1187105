#pragma once
// What execute: answers for a script that failed (class "ScriptError"): the
// message as Lua gives it ("chunk:line: what"), the chunk's name and line
// taken from it, and the call stack the console shows.

#include <string>

#include "Platform/Foundation/Class.h"

namespace ns::script {

class ScriptError : public Object {
  NS_CLASS(ScriptError)
 public:
  ScriptError() = default;
  ScriptError(std::string message, std::string traceback);

  const std::string& message() const { return message_; }
  const std::string& chunkName() const { return chunk_; }
  int line() const { return line_; }  // 0 when the message names none
  const std::string& traceback() const { return traceback_; }
  std::string description() const override { return message_; }

 private:
  std::string message_, chunk_, traceback_;
  int line_ = 0;
};

}  // namespace ns::script
