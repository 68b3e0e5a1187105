// NSArray(TQKVCoding): arrays are browsed by index keys and never written.

#include "Frameworks/TQFoundation/TQKVCoding.h"
#include "Platform/Foundation/CLocale.h"

using namespace ns;

namespace {

const bool registered = [] {
  bindIndexKeyBrowsing<Array>(Array::staticClass());
  return true;
}();

}  // namespace

Ref<Array> kvbIndexKeys(std::size_t count) {
  auto keys = Array::mutableArray(count);
  for (std::size_t i = 0; i < count; ++i)
    keys->addObject(String::with(format("%7ld", static_cast<long>(i))).get());
  return keys;
}
