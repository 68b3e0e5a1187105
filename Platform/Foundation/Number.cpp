#include "Platform/Foundation/Number.h"

#include <charconv>
#include <cmath>
#include <functional>

#include "Platform/Foundation/Binding.h"

namespace ns {

// The getters answer by name too: text values and controls ask a sender
// whether it answers doubleValue and the like before sending it.
NS_REGISTER_CLASS_FULL(Number, "NSNumber", Object, 0, NS_FACTORY(Number), [](Class& c) {
  NS_OPERATION(c, "doubleValue", &Number::doubleValue);
  NS_OPERATION(c, "floatValue", &Number::floatValue);
  NS_OPERATION(c, "intValue", &Number::intValue);
  NS_OPERATION(c, "boolValue", &Number::boolValue);
  NS_OPERATION(c, "stringValue", &Number::description);
})

Ref<Number> Number::withSigned(char type, std::int64_t v) {
  auto n = make<Number>();
  n->type_ = type;
  n->kind_ = Kind::Signed;
  n->v_.s = v;
  return n;
}

Ref<Number> Number::withUnsigned(char type, std::uint64_t v) {
  auto n = make<Number>();
  n->type_ = type;
  n->kind_ = Kind::Unsigned;
  n->v_.u = v;
  return n;
}

Ref<Number> Number::withReal(char type, double v) {
  auto n = make<Number>();
  n->holdReal(type, v);
  return n;
}

Ref<Number> Number::withBool(bool v) { return withSigned('c', v ? 1 : 0); }
Ref<Number> Number::withChar(std::int8_t v) { return withSigned('c', v); }
Ref<Number> Number::withInt(std::int32_t v) { return withSigned('i', v); }
Ref<Number> Number::withUnsignedInt(std::uint32_t v) { return withUnsigned('I', v); }
Ref<Number> Number::withLongLong(std::int64_t v) { return withSigned('q', v); }
Ref<Number> Number::withUnsignedLongLong(std::uint64_t v) { return withUnsigned('Q', v); }
Ref<Number> Number::withFloat(float v) { return withReal('f', v); }
Ref<Number> Number::withDouble(double v) { return withReal('d', v); }

bool Number::boolValue() const {
  switch (kind_) {
    case Kind::Signed:
      return v_.s != 0;
    case Kind::Unsigned:
      return v_.u != 0;
    case Kind::Real:
      return v_.d != 0.0;
  }
  return false;
}

std::int64_t Number::longLongValue() const {
  switch (kind_) {
    case Kind::Signed:
      return v_.s;
    case Kind::Unsigned:
      return static_cast<std::int64_t>(v_.u);
    case Kind::Real:
      return clampToInt<std::int64_t>(v_.d);
  }
  return 0;
}

std::uint64_t Number::unsignedLongLongValue() const {
  switch (kind_) {
    case Kind::Signed:
      return static_cast<std::uint64_t>(v_.s);
    case Kind::Unsigned:
      return v_.u;
    case Kind::Real:
      return clampToInt<std::uint64_t>(v_.d);
  }
  return 0;
}

double Number::doubleValue() const {
  switch (kind_) {
    case Kind::Signed:
      return static_cast<double>(v_.s);
    case Kind::Unsigned:
      return static_cast<double>(v_.u);
    case Kind::Real:
      return v_.d;
  }
  return 0;
}

int Number::compare(const Number& o) const {
  auto sign = [](auto a, auto b) { return a < b ? -1 : (b < a ? 1 : 0); };
  if (kind_ == Kind::Real || o.kind_ == Kind::Real) return sign(doubleValue(), o.doubleValue());
  if (kind_ == Kind::Signed && o.kind_ == Kind::Signed) return sign(v_.s, o.v_.s);
  if (kind_ == Kind::Unsigned && o.kind_ == Kind::Unsigned) return sign(v_.u, o.v_.u);
  // One signed, one unsigned: a negative signed value is the smaller.
  const bool selfSigned = kind_ == Kind::Signed;
  const std::int64_t s = selfSigned ? v_.s : o.v_.s;
  const std::uint64_t u = selfSigned ? o.v_.u : v_.u;
  int r = s < 0 ? -1 : sign(static_cast<std::uint64_t>(s), u);
  return selfSigned ? r : -r;
}

bool Number::isEqual(const Object* other) const {
  if (other == this) return true;
  const auto* n = as<Number>(other);
  if (!n) return false;
  if ((isReal() && std::isnan(v_.d)) || (n->isReal() && std::isnan(n->v_.d))) return false;
  return compare(*n) == 0;
}

// Equal numbers have equal doubles (mixed pairs compare as doubles), so the
// double serves as the hash for every type.
std::size_t Number::hash() const {
  const double d = doubleValue();
  if (d == 0.0) return 0;  // 0.0 and -0.0 alike
  return std::hash<double>{}(d);
}

std::string Number::description() const {
  char buf[64];
  std::to_chars_result r{};
  switch (kind_) {
    case Kind::Signed:
      r = std::to_chars(buf, buf + sizeof buf, v_.s);
      break;
    case Kind::Unsigned:
      r = std::to_chars(buf, buf + sizeof buf, v_.u);
      break;
    case Kind::Real:
      r = type_ == 'f' ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(v_.d))
                       : std::to_chars(buf, buf + sizeof buf, v_.d);
      break;
  }
  return std::string(buf, r.ptr);
}

}  // namespace ns
