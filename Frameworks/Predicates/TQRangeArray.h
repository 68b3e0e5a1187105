#pragma once
// TQRangeArray: a read-only array of a range of another array's elements.
// It holds the array and the range as given; its elements are those of the
// range that the array holds when the view is made, so a range reaching past
// the array's end gives a shorter view and no read ever goes past the array.

#include <cstdint>

#include "Platform/Foundation/Array.h"

struct TQRange {
  std::uint64_t location = 0;
  std::uint64_t length = 0;
};

class TQRangeArray : public ns::Array {
  NS_CLASS(TQRangeArray)
 public:
  TQRangeArray() = default;
  TQRangeArray(const ns::Array* superArray, TQRange range);

  static ns::Ref<TQRangeArray> rangeArrayWithSuperArrayRange(const ns::Array* superArray,
                                                             TQRange range);

  const ns::Array* superArray() const { return a.get(); }
  TQRange range() const { return r; }

 private:
  ns::Ref<const ns::Array> a;
  TQRange r;
};
