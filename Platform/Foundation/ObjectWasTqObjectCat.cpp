// The WasTqObjectCat group: class tests by class name, on instances and on
// class objects.

#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/Object.h"

namespace ns {

bool Class::isKindOfClassNamed(const char* name) const {
  if (!name || !isSubclassOf(Object::staticClass())) return false;
  // Compared by name, so that a class replaced by a later registration (a
  // companion bundle) still counts for the subclasses registered before it.
  return Class::named(name) != nullptr && isSubclassOfName(name);
}

bool Object::isKindOfClassNamed(const char* name) const {
  return classObject().isKindOfClassNamed(name);
}

}  // namespace ns
