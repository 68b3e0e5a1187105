#include <gtest/gtest.h>

#include <stdexcept>

#include "Platform/Foundation/ScopeExit.h"

namespace {

TEST(ScopeExit, RestoresOnReturnAndOnThrowButNotWhenReleased) {
  int depth = 0;
  auto enter = [&depth](bool fail, bool keep) {
    ++depth;
    auto restore = ns::scopeExit([&depth] { --depth; });
    if (keep) restore.release();
    if (fail) throw std::runtime_error("read failed");
  };
  enter(false, false);
  EXPECT_EQ(depth, 0);
  EXPECT_THROW(enter(true, false), std::runtime_error);
  EXPECT_EQ(depth, 0);
  enter(false, true);
  EXPECT_EQ(depth, 1);
}

}  // namespace
