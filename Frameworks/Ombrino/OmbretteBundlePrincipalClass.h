#pragma once
// The ready-made entry class of a plug-in bundle: initialising the bundle
// initialises, in order, each driver class named under the bundle's
// information key "OmbretteDriverClasses" (names of no class, and entry
// classes, are skipped).
// Subclasses inherit the class operation
// "initializeBundle:withDistributor:display:".

#include <vector>

#include "Platform/Foundation/Bundle.h"

class OmbretteBundlePrincipalClass : public ns::Object {
  NS_CLASS(OmbretteBundlePrincipalClass)
 public:
  // The class operation: an instance of cls registers the bundle's drivers.
  static void initializeBundleWithDistributorDisplay(ns::Class& cls, ns::Bundle* bundle,
                                                     ns::Object* distributor, bool display);

  void initWithBundleDistributorDisplay(ns::Bundle* bundle, ns::Object* distributor, bool display);
  std::vector<ns::Class*> ombretteDriverClasses() const;
  void registerOmbrettes();
  void registerOmbrette(ns::Class& driverClass);

  ns::Bundle* bundle() const { return bundle_.get(); }
  ns::Object* distributor() const { return distributor_.get(); }
  bool display() const { return display_; }

 private:
  ns::Ref<ns::Object> distributor_;
  ns::Ref<ns::Bundle> bundle_;
  bool display_ = false;
};
