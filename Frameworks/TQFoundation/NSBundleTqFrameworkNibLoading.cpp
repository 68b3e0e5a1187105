// The TqFrameworkNibLoading group of the platform's bundle class: its class
// operation tqLoadNibNamed:owner: is tqLoadNibNamedFu.

#include "Frameworks/TQFoundation/NSBundleTq.h"
#include "Platform/Foundation/Binding.h"

namespace {

// The bundle class belongs to the platform library, which is loaded (and has
// registered its classes) before this one.
const bool registered = [] {
  ns::Class* bundle = ns::Class::named("NSBundle");
  if (bundle) NS_CLASS_OPERATION(*bundle, "tqLoadNibNamed:owner:", &tqLoadNibNamedFu);
  return bundle != nullptr;
}();

}  // namespace
