// NSMutableDictionary(TQKVCoding): any key may be written, with a value.

#include "Frameworks/TQFoundation/TQKVCoding.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Dictionary.h"

using namespace ns;

namespace {

void kvbTakeValueForKey(Dictionary& dictionary, Object* value, Object* key) {
  dictionary.setObjectForKey(value, key);
}
bool kvbAllowsToTakeValueForKey(Dictionary&, Object*) { return true; }
bool kvbAllowsToTakeValueForKey(Dictionary&, Object* value, Object*) { return value != nullptr; }

const bool registered = [] {
  Class& c = Dictionary::mutableStaticClass();
  NS_OPERATION(c, "kvbTakeValue:forKey:",
               static_cast<void (*)(Dictionary&, Object*, Object*)>(&kvbTakeValueForKey));
  NS_OPERATION(c, "kvbAllowsToTakeValueForKey:",
               static_cast<bool (*)(Dictionary&, Object*)>(&kvbAllowsToTakeValueForKey));
  NS_OPERATION(c, "kvbAllowsToTakeValue:forKey:",
               static_cast<bool (*)(Dictionary&, Object*, Object*)>(&kvbAllowsToTakeValueForKey));
  return true;
}();

}  // namespace
