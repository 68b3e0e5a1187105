#include "Frameworks/TQFoundation/TQMutableValueArray.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "Frameworks/TQFoundation/TQKVCoding.h"
#include "Frameworks/TQFoundation/TQValueArrayElements.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Value.h"

using namespace ns;
using namespace tqvaluearray;

NS_REGISTER_CLASS_WITH(TQMutableValueArray, TQValueArray, 0, [](Class& c) {
  NS_OPERATION(c, "addObject:", &TQMutableValueArray::addObject);
  NS_OPERATION(c, "insertObject:atIndex:", &TQMutableValueArray::insertObjectAtIndex);
  NS_OPERATION(c, "removeLastObject", &TQMutableValueArray::removeLastObject);
  NS_OPERATION(c, "removeObjectAtIndex:", &TQMutableValueArray::removeObjectAtIndex);
  NS_OPERATION(
      c, "replaceObjectAtIndex:withObject:", &TQMutableValueArray::replaceObjectAtIndexWithObject);
  NS_OPERATION(c, "setAllValues:", &TQMutableValueArray::setAllValues);
  bindIndexKeyWriting<TQMutableValueArray>(c);
  NS_OPERATION(c, "kvbAllowsToTakeValue:forKey:", &TQMutableValueArray::kvbAllowsToTakeValueForKey);
})

namespace {

// A text prototype stands for the prototype number of its type.
Ref<Object> prototypeValue(Object* prototype) {
  if (const auto* s = as<String>(prototype)) return TQValueArray::numberWithElementType(s->str());
  return Ref<Object>(prototype);
}

Ref<MutableData> zeroedData(std::uint64_t n, std::size_t size) {
  const std::uint64_t bytes = n * size;
  require(bytes <= std::numeric_limits<std::uint32_t>::max(), "count*size<=UINT32_MAX");
  auto data = make<MutableData>();
  data->setLength(static_cast<std::size_t>(bytes));
  return data;
}

}  // namespace

Ref<TQMutableValueArray> TQMutableValueArray::arrayWithMutableDataPrototype(MutableData* data,
                                                                            Object* prototype) {
  NS_PARAMETER_ASSERT(data != nullptr);
  const std::uint64_t n = data->length() / sizeForPrototype(prototype);
  require(n <= std::numeric_limits<std::uint32_t>::max(), "count<=UINT32_MAX");
  auto array = make<TQMutableValueArray>();
  array->initWithMutableDataDataOffsetCountPrototype(data, 0, static_cast<std::uint32_t>(n),
                                                     prototype);
  return array;
}

Ref<TQMutableValueArray> TQMutableValueArray::arrayWithCapacityPrototype(std::uint32_t n,
                                                                         Object* prototype) {
  auto data = MutableData::withCapacity(std::uint64_t{n} * sizeForPrototype(prototype));
  auto array = make<TQMutableValueArray>();
  array->initWithMutableDataDataOffsetCountPrototype(data.get(), 0, 0, prototype);
  return array;
}

Ref<TQMutableValueArray> TQMutableValueArray::arrayWithLengthPrototype(std::uint32_t n,
                                                                       Object* prototype) {
  auto array = make<TQMutableValueArray>();
  array->initWithMutableDataDataOffsetCountPrototype(
      zeroedData(n, sizeForPrototype(prototype)).get(), 0, n, prototype);
  array->setAllValues(prototypeValue(prototype).get());
  return array;
}

Ref<TQMutableValueArray> TQMutableValueArray::arrayWithArrayPrototype(const Array& values,
                                                                      Object* prototype) {
  require(values.count() <= std::numeric_limits<std::uint32_t>::max(), "count<=UINT32_MAX");
  const auto n = static_cast<std::uint32_t>(values.count());
  auto array = make<TQMutableValueArray>();
  array->initWithMutableDataDataOffsetCountPrototype(
      zeroedData(n, sizeForPrototype(prototype)).get(), 0, n, prototype);
  array->setValuesWithArray(values);
  return array;
}

Ref<TQMutableValueArray> TQMutableValueArray::arrayWithArray(const Array& values) {
  require(values.count() > 0, "[array count]>0");
  return arrayWithArrayPrototype(values, values.objectAtIndex(0));
}

TQMutableValueArray* TQMutableValueArray::initWithMutableDataDataOffsetCountPrototype(
    MutableData* data, std::uint32_t dataOffset, std::uint32_t count, Object* prototype) {
  initWithDataDataOffsetCountPrototype(data, dataOffset, count, prototype);
  return this;
}

TQMutableValueArray* TQMutableValueArray::initWithMutableDataDataOffsetCountObjCTypeReturnType(
    MutableData* data, std::uint32_t dataOffset, std::uint32_t count, const char* type,
    std::int32_t returnType) {
  take(data, dataOffset, count, type, returnType);
  return this;
}

MutableData* TQMutableValueArray::mutableData() const {
  auto* data = as<MutableData>(data_.get());
  require(data != nullptr, "[data isKindOfClass:[NSMutableData class]]");
  return data;
}

Ref<Object> TQMutableValueArray::accepted(Object* value) const {
  if (castValue_) {
    Ref<Object> converted = valueWithObjCTypeForValue(objCType_.c_str(), value);
    require(converted != nullptr, "CASTEDCONDITION");
    return converted;
  }
  require(wouldAccept(value), "CASTEDCONDITION");
  return Ref<Object>(value);
}

bool TQMutableValueArray::wouldAccept(Object* value) const {
  if (castValue_) return isValueObject(value) || isScriptNumber(value);
  if (returnType_ == ReturnsScriptNumbers && isScriptNumber(value)) return true;
  return isValueObject(value) && typeOf(value) == objCType_;
}

void TQMutableValueArray::store(std::uint64_t idx, Object* value) {
  unsigned char* bytes = mutableData()->mutableBytes() + dataOffset_ + idx * size_;
  if (!castValue_ && returnType_ == ReturnsScriptNumbers && isScriptNumber(value)) {
    const double d = scriptNumberValue(value);
    std::memcpy(bytes, &d, sizeof d);
  } else if (const auto* n = as<Number>(value)) {
    writeNumber(n->objCType(), *n, bytes);
  } else {
    const auto& v = dynamic_cast<const Value&>(*value);
    require(v.bytes().size() == size_, "[value size]==size");
    std::memcpy(bytes, v.bytes().data(), size_);
  }
}

void TQMutableValueArray::setAllValues(Object* value) {
  Ref<Object> v = accepted(value);
  require(isValueObject(v.get()), "[value isKindOfClass:[NSValue class]]");
  require(typeOf(v.get()) == objCType_, "!strcmp([value objCType],objCType)");
  for (std::uint32_t i = 0; i < count_; ++i) store(i, v.get());
}

void TQMutableValueArray::setValuesWithArray(const Array& values) {
  const auto n = std::min<std::uint64_t>(values.count(), count_);
  for (std::uint64_t i = 0; i < n; ++i)
    replaceObjectAtIndexWithObject(static_cast<std::uint32_t>(i), values.objectAtIndex(i));
}

void TQMutableValueArray::increaseLengthForNewValue() {
  require(count_ < std::numeric_limits<std::uint32_t>::max(), "count<UINT32_MAX");
  const std::uint64_t needed = std::uint64_t{dataOffset_} + (std::uint64_t{count_} + 1) * size_;
  if (mutableData()->length() < needed) mutableData()->setLength(static_cast<std::size_t>(needed));
}

void TQMutableValueArray::addObject(Object* value) {
  Ref<Object> v = accepted(value);
  increaseLengthForNewValue();
  store(count_, v.get());
  ++count_;
}

void TQMutableValueArray::insertObjectAtIndex(Object* value, std::uint32_t idx) {
  require(idx <= count_, "idx<=count");
  Ref<Object> v = accepted(value);
  increaseLengthForNewValue();
  unsigned char* at = mutableData()->mutableBytes() + dataOffset_ + std::uint64_t{idx} * size_;
  std::memmove(at + size_, at, std::uint64_t{count_ - idx} * size_);
  store(idx, v.get());
  ++count_;
}

void TQMutableValueArray::removeLastObject() {
  require(count_ > 0, "count>0");
  --count_;
}

void TQMutableValueArray::removeObjectAtIndex(std::uint32_t idx) {
  require(idx < count_, "idx<count");
  unsigned char* at = mutableData()->mutableBytes() + dataOffset_ + std::uint64_t{idx} * size_;
  std::memmove(at, at + size_, std::uint64_t{count_ - idx - 1} * size_);
  --count_;
}

void TQMutableValueArray::replaceObjectAtIndexWithObject(std::uint32_t idx, Object* value) {
  require(idx < count_, "idx<count");
  store(idx, accepted(value).get());
}

bool TQMutableValueArray::kvbAllowsToTakeValueForKey(Object* value, Object* key) const {
  return wouldAccept(value) && kvbIsIndexKey(key, count_);
}
