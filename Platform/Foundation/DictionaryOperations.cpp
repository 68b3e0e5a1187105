// The dictionary operations that dynamic sends reach by selector (scripts,
// key-value browsing).
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Dictionary.h"

namespace ns {
namespace {

const bool registered = [] {
  Class& c = Dictionary::staticClass();
  NS_OPERATION(c, "count", &Dictionary::count);
  NS_OPERATION(
      c, "objectForKey:",
      static_cast<Object* (Dictionary::*)(const Object*) const>(&Dictionary::objectForKey));
  NS_OPERATION(c, "allKeys", &Dictionary::allKeys);
  NS_OPERATION(c, "allValues", &Dictionary::allValues);

  Class& m = Dictionary::mutableStaticClass();
  NS_OPERATION(m, "setObject:forKey:",
               static_cast<void (Dictionary::*)(Object*, Object*)>(&Dictionary::setObjectForKey));
  NS_OPERATION(m, "removeObjectForKey:", &Dictionary::removeObjectForKey);
  NS_OPERATION(m, "removeAllObjects", &Dictionary::removeAllObjects);
  return true;
}();

}  // namespace
}  // namespace ns
