#include "Frameworks/TQFoundation/NSBundleTq.h"

#include "Platform/AppKit/NibRegistry.h"
#include "Platform/Foundation/Binding.h"

NS_REGISTER_CLASS_WITH(NSBundleTq, ns::Object, 0, [](ns::Class& c) {
  NS_CLASS_OPERATION(c, "tqLoadNibNamed:owner:", &NSBundleTq::tqLoadNibNamedOwner);
})

bool tqLoadNibNamedFu(const char* nibName, ns::Object* owner) {
  if (!nibName) return false;
  auto table = ns::Dictionary::mutableDictionary();
  if (owner) table->setObjectForKey(owner, "NSOwner");
  for (const std::string& framework :
       ns::NibRegistry::bundlesOfKind(ns::NibRegistry::BundleKind::Framework)) {
    if (ns::NibRegistry::bundleHoldsNib(framework, nibName))
      return ns::NibRegistry::loadNibFromBundle(framework, nibName, *table);
  }
  return false;
}
