#include "Platform/Foundation/Data.h"

#include <functional>

namespace ns {

NS_REGISTER_CLASS_FULL(Data, "NSData", Object, 0, NS_FACTORY(Data), NS_NO_SETUP)

Ref<Data> Data::with(const void* bytes, std::size_t size) {
  const auto* b = static_cast<const unsigned char*>(bytes);
  return make<Data>(std::vector<unsigned char>(b, b + size));
}

bool Data::isEqual(const Object* other) const {
  if (other == this) return true;
  const auto* d = as<Data>(other);
  return d && d->bytes_ == bytes_;
}

std::size_t Data::hash() const { return std::hash<std::string_view>{}(view()); }

std::string hexGroups(const unsigned char* bytes, std::size_t size) {
  static const char digits[] = "0123456789abcdef";
  std::string out = "<";
  for (std::size_t i = 0; i < size; ++i) {
    if (i && i % 4 == 0) out += ' ';
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out + ">";
}

std::string Data::description() const { return hexGroups(bytes_.data(), bytes_.size()); }

}  // namespace ns
