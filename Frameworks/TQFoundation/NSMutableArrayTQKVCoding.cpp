// NSMutableArray(TQKVCoding): elements are replaced by index key.

#include "Frameworks/TQFoundation/TQKVCoding.h"

using namespace ns;

namespace {

// A value may be given only with a key that names an element.
bool kvbAllowsToTakeValueForKey(Array& array, Object* value, Object* key) {
  return value != nullptr && kvbIsValidKey(array, key);
}

const bool registered = [] {
  Class& c = Array::mutableStaticClass();
  bindIndexKeyWriting<Array>(c);
  NS_OPERATION(c, "kvbAllowsToTakeValue:forKey:",
               static_cast<bool (*)(Array&, Object*, Object*)>(&kvbAllowsToTakeValueForKey));
  return true;
}();

}  // namespace
