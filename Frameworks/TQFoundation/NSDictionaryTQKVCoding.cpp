// NSDictionary(TQKVCoding): dictionaries are browsed by their own keys and
// never written.

#include "Frameworks/TQFoundation/TQKVCoding.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Dictionary.h"

using namespace ns;

namespace {

const bool registered = [] {
  Class& c = Dictionary::staticClass();
  c.addOperation("kvbUnclassifiedRelationshipKeys", [](Object& self, Args) {
    return Ref<Object>(dynamic_cast<Dictionary&>(self).allKeys());
  });
  c.addOperation("kvbValueForKey:", [](Object& self, Args a) {
    return Ref<Object>(dynamic_cast<Dictionary&>(self).objectForKey(kvbArgument(a, 0)));
  });
  c.addOperation("kvbIsValidKey:", [](Object&, Args) { return box(true); });
  c.addOperation("kvbAllowsToTakeValueForKey:", [](Object&, Args) { return box(false); });
  return true;
}();

}  // namespace
