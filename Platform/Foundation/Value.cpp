#include "Platform/Foundation/Value.h"

#include <functional>

#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Exception.h"

namespace ns {

NS_REGISTER_CLASS_FULL(Value, "NSValue", Object, 0, NS_FACTORY(Value), NS_NO_SETUP)

Value::Value(std::string objCType, const void* bytes, std::size_t size)
    : type_(std::move(objCType)),
      bytes_(static_cast<const unsigned char*>(bytes), static_cast<const unsigned char*>(bytes) + size) {}

void Value::getValue(void* out, std::size_t size) const {
  if (size != bytes_.size())
    Exception::raise(InvalidArgumentException, "value of type " + type_ + " has another size");
  if (size) std::memcpy(out, bytes_.data(), size);
}

bool Value::isEqual(const Object* other) const {
  if (other == this) return true;
  const auto* v = as<Value>(other);
  return v && v->type_ == type_ && v->bytes_ == bytes_;
}

std::size_t Value::hash() const {
  return std::hash<std::string_view>{}(
      std::string_view(reinterpret_cast<const char*>(bytes_.data()), bytes_.size()));
}

std::string Value::description() const { return hexGroups(bytes_.data(), bytes_.size()); }

}  // namespace ns
