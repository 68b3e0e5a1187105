#include "Frameworks/Predicates/TQRangeArray.h"

#include <algorithm>
#include <vector>

NS_REGISTER_CLASS(TQRangeArray, ns::Array, 0)

namespace {
std::vector<ns::Ref<ns::Object>> elementsIn(const ns::Array* array, TQRange range) {
  if (!array || range.location >= array->count()) return {};
  const auto first = array->begin() + static_cast<std::ptrdiff_t>(range.location);
  const std::uint64_t held = array->count() - range.location;
  return {first, first + static_cast<std::ptrdiff_t>(std::min(range.length, held))};
}
}  // namespace

TQRangeArray::TQRangeArray(const ns::Array* superArray, TQRange range)
    : ns::Array(elementsIn(superArray, range)), a(superArray), r(range) {}

ns::Ref<TQRangeArray> TQRangeArray::rangeArrayWithSuperArrayRange(const ns::Array* superArray,
                                                                  TQRange range) {
  return ns::make<TQRangeArray>(superArray, range);
}
