#include "Frameworks/Ombrino/OmbretteBundlePrincipalClass.h"

#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Log.h"

NS_REGISTER_CLASS_WITH(OmbretteBundlePrincipalClass, ns::Object, 0, [](ns::Class& c) {
  c.addProtocol("OmbretteBundlePrincipalClass");
  NS_CLASS_OPERATION(c, "initializeBundle:withDistributor:display:",
                     &OmbretteBundlePrincipalClass::initializeBundleWithDistributorDisplay);
})

void OmbretteBundlePrincipalClass::initializeBundleWithDistributorDisplay(ns::Class& cls,
                                                                          ns::Bundle* bundle,
                                                                          ns::Object* distributor,
                                                                          bool display) {
  auto entry = ns::as<OmbretteBundlePrincipalClass>(cls.instantiate());
  if (!entry) return;
  entry->initWithBundleDistributorDisplay(bundle, distributor, display);
  entry->registerOmbrettes();
}

void OmbretteBundlePrincipalClass::initWithBundleDistributorDisplay(ns::Bundle* bundle,
                                                                    ns::Object* distributor,
                                                                    bool display) {
  bundle_ = bundle;
  distributor_ = distributor;
  display_ = display;
}

std::vector<ns::Class*> OmbretteBundlePrincipalClass::ombretteDriverClasses() const {
  std::vector<ns::Class*> classes;
  auto* names =
      bundle_ ? ns::as<ns::Array>(bundle_->objectForInfoDictionaryKey("OmbretteDriverClasses"))
              : nullptr;
  if (!names) return classes;
  for (const auto& n : *names)
    if (auto* name = ns::as<ns::String>(n.get()))
      if (ns::Class* c = ns::Class::named(name->str())) classes.push_back(c);
  return classes;
}

void OmbretteBundlePrincipalClass::registerOmbrettes() {
  for (ns::Class* c : ombretteDriverClasses()) registerOmbrette(*c);
}

void OmbretteBundlePrincipalClass::registerOmbrette(ns::Class& driverClass) {
  static constexpr const char* selector = "initializeBundle:withDistributor:display:";
  if (!driverClass.respondsToClassOperation(selector)) {
    ns::log::debug("Driver class " + driverClass.name() + " does not answer " + selector);
    return;
  }
  // An entry class named as a driver would initialise the bundle without end.
  if (driverClass.isSubclassOf(staticClass())) {
    ns::log::error("Driver class " + driverClass.name() + " is a bundle entry class, not a driver");
    return;
  }
  const ns::Ref<ns::Object> args[] = {ns::Ref<ns::Object>(bundle_.get()), distributor_,
                                      ns::Number::withBool(display_)};
  driverClass.performClassOperation(selector, args);
}
