#pragma once
// The sequential coder (NSCoder): what an object's encodeWithCoder and
// initWithCoder see of an archiver or unarchiver.
//
// Values are passed by type encoding and address. The C++ type behind each
// type code, for encoding and decoding alike:
//   'c' int8_t   'C' uint8_t   's' int16_t   'S' uint16_t
//   'i' int32_t  'I' uint32_t  'l' int32_t   'L' uint32_t (the older system's long)
//   'q' int64_t  'Q' uint64_t  'f' float     'd' double     'B' bool
//   '*' CString (a C text that may be null)  '%' CString (an atom)
//   ':' CString (a selector name)            '#' Class* (may be null)
//   '@' Ref<Object>                          '{...}' a struct of these fields
//   '[Nt]' an array of N values of type t
// Structures are laid out with the C++ alignment of the field types above.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/Object.h"

namespace ns {

using CString = std::optional<std::string>;

class Coder {
 public:
  virtual ~Coder() = default;

  // Encoding. Each call writes one value group with its type string.
  virtual void encodeValueOfObjCType(const char* type, const void* address) = 0;
  virtual void encodeValuesOfObjCTypes(const char* types, std::span<const void* const> addresses) = 0;
  virtual void encodeArrayOfObjCType(const char* type, std::size_t count, const void* address) = 0;
  virtual void encodeObject(const Object* object) = 0;
  // Written as nil unless the object is also encoded unconditionally.
  virtual void encodeConditionalObject(const Object* object) { encodeObject(object); }
  virtual void encodeBytes(const void* bytes, std::size_t length) = 0;

  // Decoding; every mismatch with the archive raises ns::Exception.
  virtual void decodeValueOfObjCType(const char* type, void* address) = 0;
  virtual void decodeValuesOfObjCTypes(const char* types, std::span<void* const> addresses) = 0;
  virtual void decodeArrayOfObjCType(const char* type, std::size_t count, void* address) = 0;
  virtual Ref<Object> decodeObject() = 0;
  virtual std::vector<unsigned char> decodeBytes() = 0;
  // Raises unless the archive still holds at least count bytes. Decoders call
  // it with a count read from the archive before allocating for it (every
  // element takes at least one byte); encoders accept any count.
  virtual void requireAvailable(std::uint64_t count) const {}

  // The class version the archive records for a class name as it stands in
  // the archive, or NotFound when the archive holds no such class.
  virtual std::int64_t versionForClassName(std::string_view name) const = 0;
  virtual unsigned systemVersion() const = 0;
  virtual bool isDecoding() const = 0;

  // Convenience forms over the span operations.
  template <class... P>
  void encodeValues(const char* types, const P*... values) {
    const void* const a[] = {values...};
    encodeValuesOfObjCTypes(types, a);
  }
  template <class... P>
  void decodeValues(const char* types, P*... values) {
    void* const a[] = {values...};
    decodeValuesOfObjCTypes(types, a);
  }
  template <class T>
  void encodeValue(const char* type, const T& value) {
    encodeValueOfObjCType(type, &value);
  }
  template <class T>
  T decodeValue(const char* type) {
    T value{};
    decodeValueOfObjCType(type, &value);
    return value;
  }
  // Decodes one object and answers it when it is a T, else raises.
  template <class T>
  Ref<T> decodeObjectOf();
};

}  // namespace ns

#include "Platform/Foundation/Exception.h"

template <class T>
ns::Ref<T> ns::Coder::decodeObjectOf() {
  Ref<Object> o = decodeObject();
  if (!o) return nullptr;
  Ref<T> t = as<T>(o);
  if (!t) Exception::raise(ArchiverArchiveInconsistency, "unexpected class " + o->className() + " in archive");
  return t;
}
