#include "Platform/Foundation/MutableData.h"

namespace ns {

NS_REGISTER_CLASS_FULL(MutableData, "NSMutableData", Data, 0, NS_FACTORY(MutableData),
                       NS_NO_SETUP)

Ref<MutableData> MutableData::withCapacity(std::size_t capacity) {
  auto d = make<MutableData>();
  d->bytes_.reserve(capacity);
  return d;
}

void MutableData::appendBytes(const void* bytes, std::size_t size) {
  const auto* b = static_cast<const unsigned char*>(bytes);
  bytes_.insert(bytes_.end(), b, b + size);
}

}  // namespace ns
