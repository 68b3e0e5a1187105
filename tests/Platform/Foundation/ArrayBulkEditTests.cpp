#include <gtest/gtest.h>

#include "Platform/Foundation/Foundation.h"

using namespace ns;

namespace {
Ref<Array> letters(std::string_view s) {
  auto a = Array::mutableArray();
  for (char c : s) a->addObject(String::with(std::string(1, c)));
  return a;
}
std::string text(const Array& a) {
  std::string s;
  for (const auto& o : a) s += o->description();
  return s;
}
}  // namespace

TEST(ArrayBulkEdit, EditsInOnePassAndRefusesBadArgumentsWhole) {
  auto a = letters("abcdef");
  a->removeObjectsInRange(1, 2);
  EXPECT_EQ(text(*a), "adef");
  a->insertObjectsAtIndex(letters("xy")->items(), 4);
  EXPECT_EQ(text(*a), "adefxy");
  a->insertObjectsAtIndex(a->items(), 0);  // its own list
  EXPECT_EQ(text(*a), "adefxyadefxy");
  a->removeObjectsAtIndexes({0, 2, 11});
  EXPECT_EQ(text(*a), "dfxyadefx");

  const std::vector<std::vector<std::size_t>> refused = {{9}, {3, 3}, {4, 2}};
  for (const auto& indexes : refused) {
    EXPECT_THROW(a->removeObjectsAtIndexes(indexes), Exception);
    EXPECT_EQ(text(*a), "dfxyadefx");
  }
  EXPECT_THROW(a->removeObjectsInRange(8, 2), Exception);
  EXPECT_THROW(a->removeObjectsInRange(SIZE_MAX, 2), Exception);
  EXPECT_THROW(a->insertObjectsAtIndex(letters("z")->items(), 10), Exception);
  EXPECT_EQ(text(*a), "dfxyadefx");
}
