// NSMutableDictionary(TQKVCoding): any key may be written, with a value.

#include "Frameworks/TQFoundation/TQKVCoding.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Dictionary.h"

using namespace ns;

namespace {

const bool registered = [] {
  Class& c = Dictionary::mutableStaticClass();
  c.addOperation("kvbTakeValue:forKey:", [](Object& self, Args a) -> Ref<Object> {
    dynamic_cast<Dictionary&>(self).setObjectForKey(kvbArgument(a, 0), kvbArgument(a, 1));
    return nullptr;
  });
  c.addOperation("kvbAllowsToTakeValueForKey:", [](Object&, Args) { return box(true); });
  c.addOperation("kvbAllowsToTakeValue:forKey:",
                 [](Object&, Args a) { return box(kvbArgument(a, 0) != nullptr); });
  return true;
}();

}  // namespace
