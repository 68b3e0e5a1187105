#pragma once
// The platform's mutable data (NSMutableData): a byte buffer that grows and
// changes in place; copy answers an immutable snapshot.

#include "Platform/Foundation/Data.h"

namespace ns {

class MutableData : public Data {
  NS_CLASS(MutableData)
 public:
  MutableData() = default;
  explicit MutableData(std::vector<unsigned char> bytes) : Data(std::move(bytes)) {}
  static Ref<MutableData> withCapacity(std::size_t capacity);

  unsigned char* mutableBytes() { return bytes_.data(); }
  // New bytes are zero.
  void setLength(std::size_t length) { bytes_.resize(length); }
  void increaseLengthBy(std::size_t extra) { bytes_.resize(bytes_.size() + extra); }
  void appendBytes(const void* bytes, std::size_t size);

  Ref<Object> copy() const override { return make<Data>(bytes_); }
  Ref<Object> mutableCopy() const override { return make<MutableData>(bytes_); }
};

}  // namespace ns
