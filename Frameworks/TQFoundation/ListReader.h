#pragma once
// Reads a list archived by the older NeXTSTEP system ("List" and the
// reference-counted lists read in its place) and answers, in the reader's
// place, a mutable array of its elements in archive order.
//
// The layout depends on the version the archive records for "List":
//   0      "ii": a number that is ignored, the element count n; then n objects
//   other  "i": the element count n; then, unless n is 0, n objects
// The objects are one "[n@]" group.

#include <cstdint>
#include <vector>

#include "Platform/Foundation/Array.h"
#include "Platform/Foundation/Coder.h"

class ListReader : public ns::Object {
  NS_CLASS(ListReader)
 public:
  // Reads an old list's layout from the coder (as a list object's own data).
  static ns::Ref<ns::Array> readList(ns::Coder& coder);

  ns::Ref<ns::Object> initWithCoder(ns::Coder& coder) override;

 private:
  void readElements(ns::Coder& coder);
  ns::Ref<ns::Array> answer() const;

  std::vector<ns::Ref<ns::Object>> dataPtr;
  std::uint32_t numElements = 0;
  std::uint32_t maxElements = 0;
};
