#pragma once
// A minimal plug-in driver for the tests: it signs in when its class is
// initialised with a coordinator, counts what the coordinator tells it, and
// signs out when closed. TEST_DRIVER(Name, Key) defines and registers one.
// It notes whether the class TEST_PATCH_MARKER, which its bundle's ".patch"
// companion defines, was there when it was made.

#include <string>

#include "Frameworks/Ombrino/AbstractDistributor.h"
#include "Frameworks/Ombrino/OmbretteDriverProtocol.h"
#include "Platform/Foundation/Binding.h"

#ifndef TEST_PATCH_MARKER
#define TEST_PATCH_MARKER "TestPatchMarker"
#endif

class TestDriverBase : public ns::Object, public OmbretteDriverProtocol {
 public:
  std::string ombretteKey() const override { return key_; }
  void setOmbretteKey(const std::string& key) override { key_ = key; }
  ns::Object* prediBase() const override { return base_.get(); }
  void setPrediBase(ns::Object* base) override {
    base_ = base;
    ++prediBaseCount;
  }
  void ombretteChanged(ns::Object* active) override {
    lastActive = active;
    ++changedCount;
  }
  void showWindow(ns::Object*) { shown = true; }
  void hideWindow(ns::Object*) { shown = false; }
  void closeOmbrette() {
    ++closeCount;
    if (auto* d = dynamic_cast<AbstractDistributor*>(distributor.get())) d->signOutOmbrette(this);
  }
  ns::MenuItem* toolMenuItem() const { return menuItem.get(); }
  bool isShown() const { return shown; }
  bool sawPatch() const { return sawPatch_; }

  template <class Driver>
  static void setUp(ns::Class& c) {
    c.addProtocol("OmbretteDriver");
    NS_OPERATION(c, "showWindow:", &TestDriverBase::showWindow);
    NS_OPERATION(c, "hideWindow:", &TestDriverBase::hideWindow);
    NS_OPERATION(c, "closeOmbrette", &TestDriverBase::closeOmbrette);
    NS_OPERATION(c, "toolMenuItem", &TestDriverBase::toolMenuItem);
    NS_OPERATION(c, "isShown", &TestDriverBase::isShown);
    NS_OPERATION(c, "sawPatch", &TestDriverBase::sawPatch);
    c.addClassOperation("initializeBundle:withDistributor:display:",
                        [](ns::Class&, ns::Args args) -> ns::Ref<ns::Object> {
                          auto driver = ns::make<Driver>();
                          driver->distributor = args[1].get();
                          driver->sawPatch_ = ns::Class::named(TEST_PATCH_MARKER) != nullptr;
                          if (auto* d = dynamic_cast<AbstractDistributor*>(args[1].get()))
                            d->signInOmbrette(driver);
                          return nullptr;
                        });
  }

  std::string key_;
  ns::Weak<ns::Object> base_;
  ns::Weak<ns::Object> distributor;
  ns::Weak<ns::Object> lastActive;
  ns::Ref<ns::MenuItem> menuItem;
  int prediBaseCount = 0;
  int changedCount = 0;
  int closeCount = 0;
  bool shown = false;
  bool sawPatch_ = false;
};

#define TEST_DRIVER(Name, Key)         \
  class Name : public TestDriverBase { \
    NS_CLASS(Name)                     \
   public:                             \
    Name() { key_ = Key; }             \
  };                                   \
  NS_REGISTER_CLASS_WITH(Name, ns::Object, 0, [](ns::Class& c) { TestDriverBase::setUp<Name>(c); })
