// NSMutableArray(TQKVCoding): elements are replaced by index key.

#include "Frameworks/TQFoundation/TQKVCoding.h"
#include "Platform/Foundation/Binding.h"

using namespace ns;

namespace {

const bool registered = [] {
  Class& c = Array::mutableStaticClass();
  c.addOperation("kvbTakeValue:forKey:", [](Object& self, Args a) -> Ref<Object> {
    auto& array = dynamic_cast<Array&>(self);
    NS_PARAMETER_ASSERT(kvbIsIndexKey(kvbArgument(a, 1), array.count()));
    array.replaceObjectAtIndexWithObject(static_cast<std::size_t>(kvbIndexOfKey(kvbArgument(a, 1))),
                                         kvbArgument(a, 0));
    return nullptr;
  });
  c.addOperation("kvbAllowsToTakeValueForKey:",
                 [](Object& self, Args a) { return box(kvbIsValidKey(self, kvbArgument(a, 0))); });
  c.addOperation("kvbAllowsToTakeValue:forKey:", [](Object& self, Args a) {
    return box(kvbArgument(a, 0) != nullptr && kvbIsValidKey(self, kvbArgument(a, 1)));
  });
  return true;
}();

}  // namespace
