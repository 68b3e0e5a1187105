#pragma once
// The element machinery behind the typed value arrays: the twelve scalar
// types, reading and writing one element, sizes of type encodings, and the
// assertion helpers with the arrays' own texts.

#include <cstdint>
#include <span>
#include <string>

#include "Platform/Foundation/Number.h"

namespace tqvaluearray {

struct ScalarType {
  char code;
  const char* cName;
  std::size_t size;
  // The largest value of the type (fixed values for the reals).
  ns::Ref<ns::Number> prototype() const;
};

std::span<const ScalarType> scalarTypes();
const ScalarType* scalarType(char code);  // null outside the twelve

// One element of a scalar code as a number of that code; raises
// "TQNumberArray unmatched char %c" for any other code.
ns::Ref<ns::Number> readNumber(char code, const unsigned char* bytes);
// The number converted to the scalar code and written as its bytes.
void writeNumber(char code, const ns::Number& n, unsigned char* bytes);
// The number read as the type of the code, by C conversion.
ns::Ref<ns::Number> convertNumber(char code, const ns::Number& n);

// The size of the one type encoding that starts at type; *next is set past
// it. l and L are 8 bytes. Raises for a malformed encoding.
std::size_t parseTypeSize(const char* type, const char** next);

// Value objects: values and numbers, with their type encodings.
bool isValueObject(const ns::Object* o);
std::string typeOf(const ns::Object* o);

// Script-interpreter numbers; the platform's numbers stand in when the
// interpreter's classes are not loaded.
double scriptNumberValue(ns::Object* o);
ns::Ref<ns::Object> scriptNumberWithDouble(double d);

// Assertion failures with the arrays' texts.
void require(bool ok, const char* condition);
[[noreturn]] void fail(const std::string& message);

}  // namespace tqvaluearray
