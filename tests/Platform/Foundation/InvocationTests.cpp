// A call held as an object: positions counted from the target, arguments
// kept through a change of selector, and the refusals.
#include <gtest/gtest.h>

#include "Platform/Foundation/Dictionary.h"
#include "Platform/Foundation/Invocation.h"
#include "Platform/Foundation/Number.h"
#include "Platform/Foundation/String.h"
#include "tests/Platform/Foundation/ArchiveTestSupport.h"

using archivetest::reasonOf;
using ns::Ref;

TEST(Invocation, PerformsItsCallThroughTheNamedOperations) {
  auto list = ns::Array::with({ns::String::with("a"), ns::String::with("b")});
  auto call = ns::make<ns::Invocation>(list.get(), "objectAtIndex:");
  EXPECT_EQ(call->numberOfArguments(), 1);
  call->setArgumentAtIndex(ns::Number::withInt(1), 1);
  EXPECT_EQ(call->invoke()->description(), "b");
  EXPECT_EQ(call->argumentAtIndex(0), list.get());

  // One position taken for one call; the invocation stays as set.
  EXPECT_EQ(call->invokeWithArgumentAtIndex(ns::Number::withInt(0), 1)->description(), "a");
  auto other = ns::Array::with({ns::String::with("c"), ns::String::with("d")});
  EXPECT_EQ(call->invokeWithArgumentAtIndex(other, 0)->description(), "d");
  EXPECT_EQ(call->target(), list.get());
  EXPECT_EQ(call->argumentAtIndex(1)->description(), "1");

  // A new selector keeps the arguments it still takes.
  call->setSelector("makeObjectsPerform:with:");
  EXPECT_EQ(call->numberOfArguments(), 2);
  EXPECT_EQ(call->argumentAtIndex(1)->description(), "1");
  EXPECT_EQ(call->argumentAtIndex(2), nullptr);
  call->setSelector("count");
  EXPECT_EQ(call->numberOfArguments(), 0);
  EXPECT_EQ(call->invoke()->description(), "2");

  // Scripts build one by name.
  auto named = ns::Class::named("NSInvocation")->instantiate();
  named->perform("setTarget:", {list});
  named->perform("setSelector:", {ns::String::with("lastObject")});
  EXPECT_EQ(named->perform("invoke")->description(), "b");
}

TEST(Invocation, Refusals) {
  auto call = ns::make<ns::Invocation>(nullptr, "objectAtIndex:");
  EXPECT_EQ(reasonOf([&] { call->invoke(); }),
            "NSInvalidArgumentException: an invocation of \"objectAtIndex:\" without a target");
  for (std::int64_t position : {-1, 2})
    EXPECT_EQ(reasonOf([&] { call->setArgumentAtIndex(nullptr, position); }),
              "NSInvalidArgumentException: position " + std::to_string(position) +
                  " is outside the invocation of \"objectAtIndex:\" (0 to 1)");
  EXPECT_NE(reasonOf([&] { call->invokeWithArgumentAtIndex(nullptr, 2); }), "");
  // The target's own refusals pass through.
  call->setTarget(ns::Dictionary::mutableDictionary());
  EXPECT_NE(reasonOf([&] { call->invoke(); }), "");
}
