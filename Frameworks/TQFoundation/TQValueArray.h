#pragma once
// Typed value arrays: elements stored as the raw bytes of one scalar or
// structure type in a data object, handed out one by one as value objects,
// as numbers, or as numbers of the script interpreter.
//
// Element i occupies elementSize bytes at dataOffset + i * elementSize. The
// element type is fixed by a prototype: a type code or C type name ("i",
// "unsigned short"; it stands for the largest value of that type), a number
// (elements answered as numbers), any other value (answered as values of
// its type encoding), or a number of the script interpreter (type "d",
// answered as such numbers). The codes l and L are 8 bytes wide.
//
// Failures are assertions: ns::Exception (NSInternalInconsistencyException)
// with the message given at each operation, or "Invalid parameter not
// satisfying: <condition>".

#include <cstdint>
#include <string>

#include "Platform/Foundation/Array.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Number.h"
#include "Platform/Foundation/String.h"

class TQValueArray : public ns::Object {
  NS_CLASS(TQValueArray)
 public:
  // How elements are answered.
  enum ReturnType : std::int32_t {
    ReturnsUnusable = -1,
    ReturnsValues = 0,
    ReturnsNumbers = 1,
    ReturnsScriptNumbers = 2
  };
  // The class name under which the script interpreter's numbers are found.
  static constexpr const char* scriptNumberClassName = "Number";

  // Element types.
  static ns::Ref<ns::Number> numberWithObjCType(const char* type);
  static std::string elementTypeForCType(const std::string& name);
  static ns::Ref<ns::Number> numberWithElementType(const std::string& type);
  static ns::Ref<ns::Number> numberWithValue(ns::Object* value);
  static ns::Ref<ns::Object> valueWithObjCTypeForValue(const char* type, ns::Object* value);
  // Size of exactly one complete type encoding.
  static std::size_t sizeForObjCType(const char* type);
  static std::size_t sizeForElementType(const std::string& type) {
    return sizeForObjCType(type.c_str());
  }
  // Raises "TQValueArray erro: wrong prototype %@" for anything else, and
  // for a type of no size.
  static std::size_t sizeForPrototype(ns::Object* prototype);
  // Whether the object is a number of the script interpreter (never when
  // its classes are not loaded).
  static bool isScriptNumber(const ns::Object* o);

  static ns::Ref<TQValueArray> arrayWithDataPrototype(ns::Data* data, ns::Object* prototype);
  static ns::Ref<TQValueArray> arrayWithArrayPrototype(const ns::Array& values,
                                                       ns::Object* prototype);
  static ns::Ref<TQValueArray> arrayWithArray(const ns::Array& values);

  TQValueArray* initWithDataDataOffsetCountPrototype(ns::Data* data, std::uint32_t dataOffset,
                                                     std::uint32_t count, ns::Object* prototype);
  TQValueArray* initWithDataDataOffsetCountObjCTypeReturnType(ns::Data* data,
                                                              std::uint32_t dataOffset,
                                                              std::uint32_t count, const char* type,
                                                              std::int32_t returnType);

  std::uint32_t count() const { return count_; }
  ns::Ref<ns::Object> objectAtIndex(std::uint64_t idx) const;
  std::uint32_t elementSize() const { return size_; }
  ns::Ref<ns::String> elementType() const { return ns::String::with(objCType_); }
  ns::Data* data() const { return data_.get(); }
  std::uint32_t dataOffset() const { return dataOffset_; }
  std::int32_t returnType() const { return returnType_; }
  bool castValue() const { return castValue_; }
  void setCastValue(bool cast) { castValue_ = cast; }

  // The elements as a platform array. Every array operation the class does
  // not answer itself is answered by that array, and the description is an
  // array's, so a value array serves wherever an array is sent messages.
  ns::Ref<ns::Array> asArray() const;
  std::string description() const override;
  bool respondsTo(std::string_view selector) const override;
  ns::Ref<ns::Object> forwardInvocation(std::string_view selector, ns::Args args) override;

 protected:
  struct Prototype {
    std::string type;
    std::int32_t returnType;
  };
  static Prototype prototypeFor(ns::Object* prototype);
  void take(ns::Data* data, std::uint32_t dataOffset, std::uint32_t count, const char* type,
            std::int32_t returnType);
  const unsigned char* elementBytes(std::uint64_t idx) const;

  ns::Ref<ns::Data> data_;
  std::uint32_t count_ = 0;
  std::uint32_t dataOffset_ = 0;
  std::uint32_t size_ = 0;
  std::string objCType_;
  std::int32_t returnType_ = ReturnsUnusable;
  bool castValue_ = false;
};
