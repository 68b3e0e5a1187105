// NSDictionary(TQKVCoding): dictionaries are browsed by their own keys and
// never written.

#include "Frameworks/TQFoundation/TQKVCoding.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Dictionary.h"

using namespace ns;

namespace {

Ref<Array> kvbUnclassifiedRelationshipKeys(Dictionary& dictionary) { return dictionary.allKeys(); }
Object* kvbValueForKey(Dictionary& dictionary, Object* key) { return dictionary.objectForKey(key); }
bool kvbIsValidKey(Dictionary&, Object*) { return true; }
bool kvbAllowsToTakeValueForKey(Dictionary&, Object*) { return false; }

const bool registered = [] {
  Class& c = Dictionary::staticClass();
  NS_OPERATION(c, "kvbUnclassifiedRelationshipKeys",
               static_cast<Ref<Array> (*)(Dictionary&)>(&kvbUnclassifiedRelationshipKeys));
  NS_OPERATION(c,
               "kvbValueForKey:", static_cast<Object* (*)(Dictionary&, Object*)>(&kvbValueForKey));
  NS_OPERATION(c, "kvbIsValidKey:", static_cast<bool (*)(Dictionary&, Object*)>(&kvbIsValidKey));
  NS_OPERATION(c, "kvbAllowsToTakeValueForKey:",
               static_cast<bool (*)(Dictionary&, Object*)>(&kvbAllowsToTakeValueForKey));
  return true;
}();

}  // namespace
