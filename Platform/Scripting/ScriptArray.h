#pragma once
// The interpreter's array class, found by the name "Array": a mutable
// platform array under the interpreter's own class name, so arrays that the
// analysis makes for scripts index as Lua tables do ([i] from 1, #).

#include "Platform/Foundation/Array.h"

namespace ns::script {

class ScriptArray : public Array {
  NS_CLASS(ScriptArray)
 public:
  ScriptArray() : Array({}, true) {}
};

}  // namespace ns::script
