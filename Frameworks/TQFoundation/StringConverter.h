#pragma once
// The system's mutable text value, held as a NUL-terminated UTF-8 C text. It
// converts between its text and integers, reals, booleans ("TRUE"/"FALSE")
// and fractions, compares itself with other values, grows by concatenation,
// splits into tokens and is archived as one group "*cc" (text, freeString,
// noCopy).
//
// Storage: the value either owns its text (freeString) and releases it with
// std::free when the text is replaced or the value ends, or borrows it from
// the caller (noCopy). A borrowed text is read-only: the appending operations
// and insertAt do nothing, and a copy of the value is empty. Storage handed
// over with setStringValueNoCopyShouldFree(p, true) must come from std::malloc.
//
// Number texts are written "%.15g" and read in the C locale. Refusals are
// silent: nothing happens, or the answers are null, 0x7FFFFFFF or false. A
// value without text (a null pointer handed to setStringValueNoCopy, or a
// null text read from an archive) answers "NIL" from UTF8String and
// stringValue and reads as the empty text everywhere else.

#include <cstdint>
#include <span>
#include <string_view>

#include "Frameworks/TQFoundation/Fract.h"
#include "Frameworks/TQFoundation/Ordering.h"
#include "Platform/Foundation/Array.h"
#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/String.h"

class StringConverter : public ns::Object, public Ordering {
  NS_CLASS(StringConverter)
 public:
  // The answer of the comparisons for arguments that cannot be compared.
  static constexpr std::int32_t Incomparable = 0x7FFFFFFF;

  // The empty text in storage of its own.
  StringConverter();
  ~StringConverter() override;

  // Setting the text; each releases the storage the value owned.
  // A copy of the text (null gives the empty text); the value owns it.
  StringConverter* setCStringValue(const char* text);
  // setCStringValue of the text's UTF-8 form (null gives the empty text).
  StringConverter* setStringValue(const ns::String* text);
  // Borrows the caller's storage; the value frees it later only when
  // shouldFree. Handing back the current storage changes freeString alone (it
  // stays set only if it was set and shouldFree is true).
  void setStringValueNoCopy(const char* text) { setStringValueNoCopyShouldFree(text, false); }
  void setStringValueNoCopyShouldFree(const char* text, bool shouldFree);
  void setIntValue(std::int32_t v);
  void setFloatValue(float v);
  void setDoubleValue(double v);
  void setBoolValue(bool v);
  // "3/4" for a fraction, "2.5" for a real.
  void setFractValue(const _Fract& f);
  // The matching setter with what the sender answers to doubleValue,
  // floatValue, intValue, boolValue or stringValue; nothing when it has no
  // such operation.
  void takeDoubleValueFrom(ns::Object* sender);
  void takeFloatValueFrom(ns::Object* sender);
  void takeIntValueFrom(ns::Object* sender);
  void takeBoolValueFrom(ns::Object* sender);
  void takeStringValueFrom(ns::Object* sender);

  // Reading the text.
  // The text, or "NIL" when the value has none.
  const char* UTF8String() const;
  // tqStringWithCString of UTF8String (null when the bytes are not UTF-8).
  ns::Ref<ns::String> stringValue() const;
  std::uint64_t length() const;
  // The fraction parse of the text, and what it reads as.
  _Fract fractValue() const { return parseFract(myString); }
  double doubleValue() const { return fractDoubleValue(fractValue()); }
  float floatValue() const { return static_cast<float>(doubleValue()); }
  // doubleValue truncated toward zero, clamped to the 32-bit range.
  std::int32_t intValue() const;
  // False for the empty text and for exactly "FALSE", true otherwise.
  bool boolValue() const;

  // Appending and inserting; all do nothing while the text is borrowed. The
  // joined text is held in new storage.
  void concat(const char* text);
  void concatInt(std::int32_t v);
  void concatFloat(float v);
  void concatDouble(double v);
  void concatBool(bool v);
  // Appends what the object answers to stringValue, if it has that operation.
  void concatWith(ns::Object* object);
  // The first min(position, length) bytes, then the text, then the rest.
  void insertAt(const char* text, std::uint64_t position);
  // Appends stringValue to a mutable text (nothing for null or a value
  // without text); answers the value.
  StringConverter* appendToString(ns::String* mutableText);
  // Writes "%.15g" of the number into the buffer (cut to its size, always
  // NUL-terminated; 24 bytes hold every number); answers the value.
  StringConverter* doubleToString(double v, std::span<char> buffer);

  // A new mutable array of new values, one per maximal run of bytes that are
  // none of the delimiters; one empty value when the text holds delimiters
  // only; null for the empty text or null delimiters.
  ns::Ref<ns::Array> tokenizeToStringsWith(const char* delimiters) const;

  // Comparisons: negative, 0 or positive.
  // Byte-wise (unsigned); Incomparable for a null argument.
  std::int32_t compareToString(const char* text) const;
  // -1, 0 or 1; 0 also when either side is not a number.
  std::int32_t compareToDouble(double v) const;
  std::int32_t compareToFloat(float v) const;
  std::int32_t compareToInt(std::int32_t v) const;
  std::int32_t compareToBool(bool v) const;
  // Kind 1 double, 2 float, 3 int, 4 bool, 5 (and any other) text: compares
  // with what the object answers to that getter, falling through to the next
  // kind when it has none; Incomparable when it has no stringValue either.
  std::int32_t compareToObjectAs(const ns::Object* object, int kind) const;
  std::int32_t compareToObject(const ns::Object* object) const {
    return compareToObjectAs(object, 5);
  }
  bool isEqualTo(const char* text) const { return compareToString(text) == 0; }
  bool isEqualToObject(const ns::Object* object) const { return compareToObjectAs(object, 5) == 0; }
  bool isEqualToObjectAs(const ns::Object* object, int kind) const {
    return compareToObjectAs(object, kind) == 0;
  }

  // Ordering: by the text of objects that answer stringValue, else by
  // identity (compareTo) or by class name (smallerThan, largerThan).
  std::int64_t compareTo(const ns::Object* other) const override;
  bool equalTo(const ns::Object* other) const override { return isEqual(other); }
  bool largerThan(const ns::Object* other) const override;
  bool smallerThan(const ns::Object* other) const override;
  bool smallerEqualThan(const ns::Object* other) const override { return !largerThan(other); }
  bool largerEqualThan(const ns::Object* other) const override { return !smallerThan(other); }

  bool isEqual(const ns::Object* other) const override;
  std::size_t hash() const override;
  // A value of the same class with its own copy of the text; empty when the
  // text is borrowed.
  ns::Ref<ns::Object> copy() const override;

  void encodeWithCoder(ns::Coder& coder) const override;
  ns::Ref<ns::Object> initWithCoder(ns::Coder& coder) override;
  // Decodes one object; a StringConverter is answered as its stringValue,
  // anything else unchanged.
  static ns::Ref<ns::Object> readNSStringWithCoder(ns::Coder& coder);

  bool ownsText() const { return freeString; }
  bool borrowsText() const { return noCopy; }

 private:
  // The text, or the empty text when there is none.
  std::string_view text() const;
  // Replaces the text by the joined pieces in new storage of its own.
  void setJoined(std::string_view a, std::string_view b = {}, std::string_view c = {});
  // Appends unless the text is borrowed.
  void append(std::string_view tail);
  // Releases owned storage and takes the given one.
  void takeStorage(const char* storage, bool owns, bool borrowed);

  const char* myString = nullptr;
  bool freeString = false;
  bool noCopy = false;
};
