// The archived layouts of the value objects: the platform's own, so that
// archives move between this system and the macOS platform both ways.
//
//   NSString, NSMutableString  "+" the UTF-8 bytes
//   NSNumber, NSValue          "*" the type encoding, then one value of that type
//   NSData                     "i" the length, then "[<length>c]" the bytes
//   NSArray, NSMutableArray    "i" the count, then one "@" per element
//   NSDictionary, NSMutable... "i" the count, then "@" key and "@" value per entry
//   NSSet, NSMutableSet        "I" the count, then one "@" per member

#include <cstring>

#include "Platform/Foundation/Array.h"
#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Dictionary.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Number.h"
#include "Platform/Foundation/Set.h"
#include "Platform/Foundation/String.h"
#include "Platform/Foundation/TypedStream.h"
#include "Platform/Foundation/Value.h"

namespace ns {

namespace {

// A count read from an archive, checked against what the archive still holds.
std::size_t decodeCount(Coder& coder, const char* type) {
  std::int64_t n = 0;
  if (type[0] == 'I')
    n = coder.decodeValue<std::uint32_t>(type);
  else
    n = coder.decodeValue<std::int32_t>(type);
  if (n < 0) typedstream::fail("negative count " + std::to_string(n));
  coder.requireAvailable(static_cast<std::uint64_t>(n));
  return static_cast<std::size_t>(n);
}

std::int32_t encodedCount(std::size_t n) {
  if (n > static_cast<std::size_t>(INT32_MAX))
    Exception::raise(InvalidArgumentException, "too many elements to archive");
  return static_cast<std::int32_t>(n);
}

Ref<Object> decodeMember(Coder& coder, const char* what) {
  Ref<Object> o = coder.decodeObject();
  if (!o) typedstream::fail(std::string("nil ") + what + " in an archived collection");
  return o;
}

}  // namespace

// Texts

void String::encodeWithCoder(Coder& coder) const { coder.encodeBytes(text_.data(), text_.size()); }

Ref<Object> String::initWithCoder(Coder& coder) {
  const std::vector<unsigned char> bytes = coder.decodeBytes();
  std::string text(bytes.begin(), bytes.end());
  if (!isValidUtf8(text)) typedstream::fail("archived text is not UTF-8");
  text_ = std::move(text);
  return Ref<Object>(this);
}

// Numbers

void Number::encodeWithCoder(Coder& coder) const {
  const CString type = std::string(1, type_);
  coder.encodeValue("*", type);
  const char t[] = {type_, 0};
  switch (type_) {
    case 'c':
      coder.encodeValue(t, static_cast<std::int8_t>(v_.s));
      break;
    case 'C':
      coder.encodeValue(t, static_cast<std::uint8_t>(v_.u));
      break;
    case 'B':
      coder.encodeValue(t, boolValue());
      break;
    case 's':
      coder.encodeValue(t, static_cast<std::int16_t>(v_.s));
      break;
    case 'S':
      coder.encodeValue(t, static_cast<std::uint16_t>(v_.u));
      break;
    case 'i':
    case 'l':
      coder.encodeValue(t, static_cast<std::int32_t>(v_.s));
      break;
    case 'I':
    case 'L':
      coder.encodeValue(t, static_cast<std::uint32_t>(v_.u));
      break;
    case 'q':
      coder.encodeValue(t, v_.s);
      break;
    case 'Q':
      coder.encodeValue(t, v_.u);
      break;
    case 'f':
      coder.encodeValue(t, static_cast<float>(v_.d));
      break;
    default:
      coder.encodeValue("d", v_.d);
      break;
  }
}

Ref<Object> Number::initWithCoder(Coder& coder) {
  const CString type = coder.decodeValue<CString>("*");
  if (!type || type->size() != 1) typedstream::fail("archived number without a scalar type");
  const char t = (*type)[0];
  const char* code = type->c_str();
  switch (t) {
    case 'c':
      return withSigned(t, coder.decodeValue<std::int8_t>(code));
    case 'C':
      return withUnsigned(t, coder.decodeValue<std::uint8_t>(code));
    case 'B':
      return withSigned(t, coder.decodeValue<bool>(code) ? 1 : 0);
    case 's':
      return withSigned(t, coder.decodeValue<std::int16_t>(code));
    case 'S':
      return withUnsigned(t, coder.decodeValue<std::uint16_t>(code));
    case 'i':
    case 'l':
      return withSigned(t, coder.decodeValue<std::int32_t>(code));
    case 'I':
    case 'L':
      return withUnsigned(t, coder.decodeValue<std::uint32_t>(code));
    case 'q':
      return withSigned(t, coder.decodeValue<std::int64_t>(code));
    case 'Q':
      return withUnsigned(t, coder.decodeValue<std::uint64_t>(code));
    case 'f':
      return withReal(t, coder.decodeValue<float>(code));
    case 'd':
      return withReal(t, coder.decodeValue<double>(code));
    default:
      typedstream::fail("archived number of type \"" + *type + "\"");
  }
}

// Values

void Value::encodeWithCoder(Coder& coder) const {
  const typedstream::Type t = typedstream::parseType(type_);
  if (!t.plain || t.size != bytes_.size())
    Exception::raise(InvalidArgumentException, "cannot archive a value of type " + type_);
  coder.encodeValue("*", CString(type_));
  coder.encodeValueOfObjCType(type_.c_str(), bytes_.data());
}

Ref<Object> Value::initWithCoder(Coder& coder) {
  const CString type = coder.decodeValue<CString>("*");
  if (!type) typedstream::fail("archived value without type");
  const typedstream::Type t = typedstream::parseType(*type);
  if (!t.plain)
    typedstream::fail("archived value of type \"" + *type + "\" holds no plain scalars");
  coder.requireAvailable(t.scalars);
  std::vector<unsigned char> bytes(t.size);
  coder.decodeValueOfObjCType(type->c_str(), bytes.data());
  type_ = *type;
  bytes_ = std::move(bytes);
  return Ref<Object>(this);
}

// Data

void Data::encodeWithCoder(Coder& coder) const {
  coder.encodeValue("i", encodedCount(bytes_.size()));
  coder.encodeArrayOfObjCType("c", bytes_.size(), bytes_.data());
}

Ref<Object> Data::initWithCoder(Coder& coder) {
  const std::size_t n = decodeCount(coder, "i");
  std::vector<unsigned char> bytes(n);
  coder.decodeArrayOfObjCType("c", n, bytes.data());
  bytes_ = std::move(bytes);
  return Ref<Object>(this);
}

// Collections

void Array::encodeWithCoder(Coder& coder) const {
  coder.encodeValue("i", encodedCount(items_.size()));
  for (const auto& o : items_) coder.encodeObject(o.get());
}

Ref<Object> Array::initWithCoder(Coder& coder) {
  const std::size_t n = decodeCount(coder, "i");
  std::vector<Ref<Object>> items;
  items.reserve(n);
  for (std::size_t i = 0; i < n; ++i) items.push_back(decodeMember(coder, "element"));
  items_ = std::move(items);
  return Ref<Object>(this);
}

void Dictionary::encodeWithCoder(Coder& coder) const {
  coder.encodeValue("i", encodedCount(entries_.size()));
  for (const auto& [key, value] : entries_) {
    coder.encodeObject(key.get());
    coder.encodeObject(value.get());
  }
}

Ref<Object> Dictionary::initWithCoder(Coder& coder) {
  const std::size_t n = decodeCount(coder, "i");
  const bool wasMutable = mutable_;
  mutable_ = true;
  for (std::size_t i = 0; i < n; ++i) {
    Ref<Object> key = decodeMember(coder, "key");
    Ref<Object> value = decodeMember(coder, "value");
    setObjectForKey(value.get(), key.get());
  }
  mutable_ = wasMutable;
  return Ref<Object>(this);
}

void Set::encodeWithCoder(Coder& coder) const {
  coder.encodeValue("I", static_cast<std::uint32_t>(encodedCount(members_.size())));
  for (const auto& o : members_) coder.encodeObject(o.get());
}

Ref<Object> Set::initWithCoder(Coder& coder) {
  const std::size_t n = decodeCount(coder, "I");
  const bool wasMutable = mutable_;
  mutable_ = true;
  for (std::size_t i = 0; i < n; ++i) addObject(decodeMember(coder, "member").get());
  mutable_ = wasMutable;
  return Ref<Object>(this);
}

}  // namespace ns
