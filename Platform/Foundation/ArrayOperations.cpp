// The array operations that dynamic sends reach by selector (forwarding from
// ordered lists, scripts, makeObjectsPerform).
#include "Platform/Foundation/Array.h"
#include "Platform/Foundation/Binding.h"

namespace ns {
namespace {

const bool registered = [] {
  Class& c = Array::staticClass();
  NS_OPERATION(c, "count", &Array::count);
  NS_OPERATION(c, "objectAtIndex:", &Array::objectAtIndex);
  NS_OPERATION(c, "lastObject", &Array::lastObject);
  NS_OPERATION(c, "firstObject", &Array::firstObject);
  NS_OPERATION(c, "indexOfObject:", &Array::indexOfObject);
  NS_OPERATION(c, "indexOfObjectIdenticalTo:", &Array::indexOfObjectIdenticalTo);
  NS_OPERATION(c, "containsObject:", &Array::containsObject);
  NS_OPERATION(c, "objectAt:", &Array::objectAt);
  NS_OPERATION(c, "indexOf:", &Array::indexOf);
  NS_OPERATION(c, "makeObjectsPerform:", &Array::makeObjectsPerform);
  NS_OPERATION(c, "makeObjectsPerform:with:", &Array::makeObjectsPerformWith);
  NS_OPERATION(c, "ref", &Array::ref);
  NS_OPERATION(c, "deRef", &Array::deRef);
  NS_OPERATION(c, "nxrelease", &Array::nxrelease);

  Class& m = Array::mutableStaticClass();
  NS_OPERATION(m, "addObject:", &Array::addObject);
  NS_OPERATION(m, "insertObject:atIndex:", &Array::insertObjectAtIndex);
  NS_OPERATION(m, "removeObjectAtIndex:", &Array::removeObjectAtIndex);
  NS_OPERATION(m, "removeLastObject", &Array::removeLastObject);
  NS_OPERATION(m, "removeAllObjects", &Array::removeAllObjects);
  NS_OPERATION(m, "replaceObjectAtIndex:withObject:", &Array::replaceObjectAtIndexWithObject);
  NS_OPERATION(m, "capacity", &Array::capacity);
  NS_OPERATION(m, "initCount:", &Array::initCount);
  NS_OPERATION(m, "nx_addObject:", &Array::nx_addObject);
  NS_OPERATION(m, "appendList:", &Array::appendList);
  NS_OPERATION(m, "insertObject:at:", &Array::insertObjectAt);
  NS_OPERATION(m, "removeObjectAt:", &Array::removeObjectAt);
  NS_OPERATION(m, "replaceObjectAt:with:", &Array::replaceObjectAtWith);
  NS_OPERATION(m, "replaceObject:with:", &Array::replaceObjectWith);
  NS_OPERATION(m, "nx_removeObject:", &Array::nx_removeObject);
  NS_OPERATION(m, "empty", &Array::empty);
  NS_OPERATION(m, "freeObjects", &Array::freeObjects);
  NS_OPERATION(m, "swapObjectAt:with:", &Array::swapObjectAtWith);
  NS_OPERATION(m, "addObjectIfAbsent:", &Array::addObjectIfAbsent);
  return true;
}();

}  // namespace
}  // namespace ns
