#include <dlfcn.h>
#include <gtest/gtest.h>

#include "Frameworks/TQFoundation/NSBundleTq.h"
#include "Frameworks/TQFoundation/TqOwner.h"
#include "Platform/Foundation/Number.h"
#include "Platform/Foundation/String.h"

namespace {

// Loads the fixture library once; loaded code is never unloaded.
class NibLoading : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    static void* handle = dlopen(NIB_FIXTURE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
  }

  static std::string propertyText(const TqOwner& owner) {
    const auto* text = ns::as<ns::String>(owner.property());
    return text ? text->str() : "";
  }
};

TEST_F(NibLoading, ALayoutOfALoadedFrameworkSetsTheOwnersProperty) {
  auto owner = ns::make<TqOwner>();
  EXPECT_EQ(owner->property(), nullptr);
  ASSERT_TRUE(tqLoadNibNamedFu("FixturePanel.nib", owner));
  EXPECT_EQ(propertyText(*owner), "fixture panel");
  // The caller picks the object up; it stays valid once the owner is gone.
  ns::Ref<ns::Object> panel = owner->property();
  owner = nullptr;
  EXPECT_EQ(ns::as<ns::String>(panel.get())->str(), "fixture panel");
}

TEST_F(NibLoading, BothClassOperationsLoadThroughTheSameSearch) {
  auto owner = ns::make<TqOwner>();
  EXPECT_TRUE(NSBundleTq::tqLoadNibNamedOwner("FixturePanel", owner));
  EXPECT_EQ(propertyText(*owner), "fixture panel");

  for (const char* className : {"NSBundleTq", "NSBundle"}) {
    ns::Class* cls = ns::Class::named(className);
    ASSERT_NE(cls, nullptr) << className;
    auto other = ns::make<TqOwner>();
    const ns::Ref<ns::Object> args[] = {ns::String::with("FixturePanel.nib"), other};
    auto answer = ns::as<ns::Number>(cls->performClassOperation("tqLoadNibNamed:owner:", args));
    ASSERT_TRUE(answer) << className;
    EXPECT_TRUE(answer->boolValue()) << className;
    EXPECT_EQ(propertyText(*other), "fixture panel") << className;
  }
}

TEST_F(NibLoading, ALayoutNoFrameworkHoldsAnswersFalse) {
  auto owner = ns::make<TqOwner>();
  EXPECT_FALSE(tqLoadNibNamedFu("NoSuchLayout.nib", owner));
  EXPECT_FALSE(tqLoadNibNamedFu("PlugInPanel.nib", owner));  // held by a plug-in only
  EXPECT_FALSE(tqLoadNibNamedFu(nullptr, owner));
  EXPECT_EQ(owner->property(), nullptr);
}

TEST(TqOwner, HoldsItsPropertyUnretained) {
  auto owner = ns::make<TqOwner>();
  auto held = ns::String::with("held");
  const auto count = held->retainCount();
  owner->setProperty(held);
  EXPECT_EQ(owner->property(), held.get());
  EXPECT_EQ(held->retainCount(), count);
  held = nullptr;
  EXPECT_EQ(owner->property(), nullptr);
  EXPECT_TRUE(owner->respondsTo("setProperty:"));
}

}  // namespace
