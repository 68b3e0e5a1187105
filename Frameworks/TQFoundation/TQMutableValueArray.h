#pragma once
// The mutable typed value array: elements are added, inserted, removed and
// replaced in its mutable data. Every value given passes the acceptance
// check: with castValue set it is converted to the element type (any value,
// number or script number); without, it must already be a value of exactly
// the element type (or a script number for an array answering those). A
// refused value fails the condition "CASTEDCONDITION".

#include "Frameworks/TQFoundation/TQValueArray.h"
#include "Platform/Foundation/MutableData.h"

class TQMutableValueArray : public TQValueArray {
  NS_CLASS(TQMutableValueArray)
 public:
  static ns::Ref<TQMutableValueArray> arrayWithMutableDataPrototype(ns::MutableData* data,
                                                                    ns::Object* prototype);
  static ns::Ref<TQMutableValueArray> arrayWithCapacityPrototype(std::uint32_t n,
                                                                 ns::Object* prototype);
  static ns::Ref<TQMutableValueArray> arrayWithLengthPrototype(std::uint32_t n,
                                                               ns::Object* prototype);
  static ns::Ref<TQMutableValueArray> arrayWithArrayPrototype(const ns::Array& values,
                                                              ns::Object* prototype);
  static ns::Ref<TQMutableValueArray> arrayWithArray(const ns::Array& values);

  TQMutableValueArray* initWithMutableDataDataOffsetCountPrototype(ns::MutableData* data,
                                                                   std::uint32_t dataOffset,
                                                                   std::uint32_t count,
                                                                   ns::Object* prototype);
  TQMutableValueArray* initWithMutableDataDataOffsetCountObjCTypeReturnType(
      ns::MutableData* data, std::uint32_t dataOffset, std::uint32_t count, const char* type,
      std::int32_t returnType);

  // Raises when the array was made over immutable data.
  ns::MutableData* mutableData() const;

  void setAllValues(ns::Object* value);
  void setValuesWithArray(const ns::Array& values);
  void addObject(ns::Object* value);
  void insertObjectAtIndex(ns::Object* value, std::uint32_t idx);
  void removeLastObject();
  void removeObjectAtIndex(std::uint32_t idx);
  void replaceObjectAtIndexWithObject(std::uint32_t idx, ns::Object* value);
  void increaseLengthForNewValue();
  // Whether the value would pass the acceptance check and the key is an index.
  bool kvbAllowsToTakeValueForKey(ns::Object* value, ns::Object* key) const;

 private:
  // The value to store, after the acceptance check.
  ns::Ref<ns::Object> accepted(ns::Object* value) const;
  bool wouldAccept(ns::Object* value) const;
  void store(std::uint64_t idx, ns::Object* acceptedValue);
};
