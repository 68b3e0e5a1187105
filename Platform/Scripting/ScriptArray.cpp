#include "Platform/Scripting/ScriptArray.h"

namespace ns::script {

// Below the mutable array class, whose operations it answers.
Class& ScriptArray::staticClass() {
  static Class& c =
      Class::registerClass("Array", &Array::mutableStaticClass(), 0, NS_FACTORY(ScriptArray));
  return c;
}

Class& ScriptArray::classObject() const { return staticClass(); }

namespace {
const ClassRegistrar registrar{&ScriptArray::staticClass};
}

}  // namespace ns::script
