// The dictionary operations that dynamic sends reach by selector (scripts,
// key-value browsing).
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Dictionary.h"

namespace ns {
namespace {

const bool registered = [] {
  Class& c = Dictionary::staticClass();
  bindOperation(c, "count", &Dictionary::count);
  bindOperation(
      c, "objectForKey:",
      static_cast<Object* (Dictionary::*)(const Object*) const>(&Dictionary::objectForKey));
  bindOperation(c, "allKeys", &Dictionary::allKeys);
  bindOperation(c, "allValues", &Dictionary::allValues);

  Class& m = Dictionary::mutableStaticClass();
  bindOperation(m, "setObject:forKey:",
                static_cast<void (Dictionary::*)(Object*, Object*)>(&Dictionary::setObjectForKey));
  bindOperation(m, "removeObjectForKey:", &Dictionary::removeObjectForKey);
  bindOperation(m, "removeAllObjects", &Dictionary::removeAllObjects);
  return true;
}();

}  // namespace
}  // namespace ns
