#pragma once
// The platform's data (NSData): an immutable byte buffer, equal by contents.

#include <string_view>
#include <vector>

#include "Platform/Foundation/Class.h"

namespace ns {

class Data : public Object {
  NS_CLASS(Data)
 public:
  Data() = default;
  explicit Data(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}
  static Ref<Data> with(const void* bytes, std::size_t size);
  static Ref<Data> with(std::string_view bytes) { return with(bytes.data(), bytes.size()); }

  const std::vector<unsigned char>& bytes() const { return bytes_; }
  const unsigned char* data() const { return bytes_.data(); }
  std::size_t length() const { return bytes_.size(); }
  std::string_view view() const {
    return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()};
  }

  // Archived in the platform's layout (ValueArchiving.cpp).
  void encodeWithCoder(Coder& coder) const override;
  Ref<Object> initWithCoder(Coder& coder) override;
  bool isEqual(const Object* other) const override;
  std::size_t hash() const override;
  std::string description() const override;
  Ref<Object> copy() const override { return Ref<Object>(const_cast<Data*>(this)); }

 protected:
  // MutableData changes the bytes in place.
  std::vector<unsigned char> bytes_;
};

// Bytes as "<0fbd7777 1c>": hexadecimal in groups of four.
std::string hexGroups(const unsigned char* bytes, std::size_t size);

}  // namespace ns
