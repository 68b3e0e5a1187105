#pragma once
// The platform's value (NSValue): the bytes of one scalar or structure with
// its type encoding ("i", "{dd}", ...). Equal when type and bytes are equal.

#include <cstring>
#include <string>
#include <vector>

#include "Platform/Foundation/Class.h"

namespace ns {

class Value : public Object {
  NS_CLASS(Value)
 public:
  Value() = default;
  Value(std::string objCType, const void* bytes, std::size_t size);
  template <class T>
  static Ref<Value> of(std::string objCType, const T& v) {
    return make<Value>(std::move(objCType), &v, sizeof v);
  }

  const std::string& objCType() const { return type_; }
  const std::vector<unsigned char>& bytes() const { return bytes_; }
  // Copies the stored bytes out; raises when the size differs.
  void getValue(void* out, std::size_t size) const;

  // Archived in the platform's layout (ValueArchiving.cpp).
  void encodeWithCoder(Coder& coder) const override;
  Ref<Object> initWithCoder(Coder& coder) override;
  bool isEqual(const Object* other) const override;
  std::size_t hash() const override;
  std::string description() const override;
  Ref<Object> copy() const override { return Ref<Object>(const_cast<Value*>(this)); }

 private:
  std::string type_;
  std::vector<unsigned char> bytes_;
};

}  // namespace ns
