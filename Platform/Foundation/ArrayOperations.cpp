// The array operations that dynamic sends reach by selector (forwarding from
// ordered lists, scripts, makeObjectsPerform).
#include "Platform/Foundation/Array.h"
#include "Platform/Foundation/Binding.h"

namespace ns {
namespace {

const bool registered = [] {
  Class& c = Array::staticClass();
  bindOperation(c, "count", &Array::count);
  bindOperation(c, "objectAtIndex:", &Array::objectAtIndex);
  bindOperation(c, "lastObject", &Array::lastObject);
  bindOperation(c, "firstObject", &Array::firstObject);
  bindOperation(c, "indexOfObject:", &Array::indexOfObject);
  bindOperation(c, "indexOfObjectIdenticalTo:", &Array::indexOfObjectIdenticalTo);
  bindOperation(c, "containsObject:", &Array::containsObject);
  bindOperation(c, "objectAt:", &Array::objectAt);
  bindOperation(c, "indexOf:", &Array::indexOf);
  bindOperation(c, "makeObjectsPerform:", &Array::makeObjectsPerform);
  bindOperation(c, "makeObjectsPerform:with:", &Array::makeObjectsPerformWith);
  bindOperation(c, "ref", &Array::ref);
  bindOperation(c, "deRef", &Array::deRef);
  bindOperation(c, "nxrelease", &Array::nxrelease);

  Class& m = Array::mutableStaticClass();
  bindOperation(m, "addObject:", &Array::addObject);
  bindOperation(m, "insertObject:atIndex:", &Array::insertObjectAtIndex);
  bindOperation(m, "removeObjectAtIndex:", &Array::removeObjectAtIndex);
  bindOperation(m, "removeLastObject", &Array::removeLastObject);
  bindOperation(m, "removeAllObjects", &Array::removeAllObjects);
  bindOperation(m, "replaceObjectAtIndex:withObject:", &Array::replaceObjectAtIndexWithObject);
  bindOperation(m, "capacity", &Array::capacity);
  bindOperation(m, "initCount:", &Array::initCount);
  bindOperation(m, "nx_addObject:", &Array::nx_addObject);
  bindOperation(m, "appendList:", &Array::appendList);
  bindOperation(m, "insertObject:at:", &Array::insertObjectAt);
  bindOperation(m, "removeObjectAt:", &Array::removeObjectAt);
  bindOperation(m, "replaceObjectAt:with:", &Array::replaceObjectAtWith);
  bindOperation(m, "replaceObject:with:", &Array::replaceObjectWith);
  bindOperation(m, "nx_removeObject:", &Array::nx_removeObject);
  bindOperation(m, "empty", &Array::empty);
  bindOperation(m, "freeObjects", &Array::freeObjects);
  bindOperation(m, "swapObjectAt:with:", &Array::swapObjectAtWith);
  bindOperation(m, "addObjectIfAbsent:", &Array::addObjectIfAbsent);
  return true;
}();

}  // namespace
}  // namespace ns
