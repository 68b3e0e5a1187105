// NSArray(TQKVCoding): arrays are browsed by index keys and never written.

#include "Frameworks/TQFoundation/TQKVCoding.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/CLocale.h"

using namespace ns;

namespace {

const bool registered = [] {
  Class& c = Array::staticClass();
  c.addOperation("kvbUnclassifiedRelationshipKeys", [](Object& self, Args) {
    return Ref<Object>(kvbIndexKeys(dynamic_cast<Array&>(self).count()));
  });
  c.addOperation("kvbValueForKey:", [](Object& self, Args a) {
    auto& array = dynamic_cast<Array&>(self);
    NS_PARAMETER_ASSERT(kvbIsIndexKey(kvbArgument(a, 0), array.count()));
    return Ref<Object>(
        array.objectAtIndex(static_cast<std::size_t>(kvbIndexOfKey(kvbArgument(a, 0)))));
  });
  c.addOperation("kvbIsValidKey:", [](Object& self, Args a) {
    return box(kvbIsIndexKey(kvbArgument(a, 0), dynamic_cast<Array&>(self).count()));
  });
  c.addOperation("kvbAllowsToTakeValueForKey:", [](Object&, Args) { return box(false); });
  return true;
}();

}  // namespace

Ref<Array> kvbIndexKeys(std::size_t count) {
  auto keys = Array::mutableArray(count);
  for (std::size_t i = 0; i < count; ++i)
    keys->addObject(String::with(format("%7ld", static_cast<long>(i))).get());
  return keys;
}
