#include <gtest/gtest.h>

#include "Platform/Foundation/Foundation.h"

using namespace ns;

namespace {

TEST(IsKindOfClassNamed, InstancesAnswerForTheirClassAndItsSuperclasses) {
  auto text = String::mutableWith("x");
  const struct {
    const char* name;
    bool answer;
  } cases[] = {
      {"NSMutableString", true}, {"NSString", true},     {"NSObject", true},
      {"NSNumber", false},       {"NoSuchClass", false}, {nullptr, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(text->isKindOfClassNamed(c.name), c.answer) << (c.name ? c.name : "null");
}

TEST(IsKindOfClassNamed, ClassesAnswerForThemselves) {
  for (const char* name : {"NSObject", "NSString", "NSArray", "NSMutableArray", "NSNumber"}) {
    const Class* cls = Class::named(name);
    ASSERT_NE(cls, nullptr) << name;
    EXPECT_TRUE(cls->isKindOfClassNamed("NSObject")) << name;
    EXPECT_TRUE(cls->isKindOfClassNamed(name)) << name;
    EXPECT_FALSE(cls->isKindOfClassNamed("NoSuchClass")) << name;
  }
  EXPECT_TRUE(Class::named("NSMutableArray")->isKindOfClassNamed("NSArray"));
  EXPECT_FALSE(Class::named("NSArray")->isKindOfClassNamed("NSMutableArray"));
}

TEST(IsKindOfClassNamed, SubclassesOfAReplacedClassStillCount) {
  Class& base = Class::registerClass("WasTqReplacedBase", &Object::staticClass(), 0, nullptr);
  Class& child = Class::registerClass("WasTqReplacedChild", &base, 0, nullptr);
  Class::registerClass("WasTqReplacedBase", &Object::staticClass(), 1, nullptr);
  EXPECT_TRUE(child.isKindOfClassNamed("WasTqReplacedBase"));
  EXPECT_FALSE(Class::named("WasTqReplacedBase")->isKindOfClassNamed("WasTqReplacedChild"));
}

}  // namespace
