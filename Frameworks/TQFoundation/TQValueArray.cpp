#include "Frameworks/TQFoundation/TQValueArray.h"

#include <cstring>
#include <limits>
#include <vector>

#include "Frameworks/TQFoundation/TQKVCoding.h"
#include "Frameworks/TQFoundation/TQMutableValueArray.h"
#include "Frameworks/TQFoundation/TQValueArrayElements.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Value.h"

using namespace ns;
using namespace tqvaluearray;

NS_REGISTER_CLASS_WITH(TQValueArray, Object, 0, [](Class& c) {
  NS_OPERATION(c, "count", &TQValueArray::count);
  NS_OPERATION(c, "objectAtIndex:", &TQValueArray::objectAtIndex);
  NS_OPERATION(c, "elementSize", &TQValueArray::elementSize);
  NS_OPERATION(c, "elementType", &TQValueArray::elementType);
  NS_OPERATION(c, "castValue", &TQValueArray::castValue);
  NS_OPERATION(c, "setCastValue:", &TQValueArray::setCastValue);
  // Browsed like an array: by index keys, never written.
  bindIndexKeyBrowsing<TQValueArray>(c);
})

Ref<Array> TQValueArray::asArray() const {
  std::vector<Ref<Object>> items;
  items.reserve(count_);
  for (std::uint32_t i = 0; i < count_; ++i) items.push_back(objectAtIndex(i));
  return make<Array>(std::move(items));
}

std::string TQValueArray::description() const { return asArray()->description(); }

bool TQValueArray::respondsTo(std::string_view selector) const {
  return Object::respondsTo(selector) || Array::staticClass().findOperation(selector);
}

Ref<Object> TQValueArray::forwardInvocation(std::string_view selector, Args args) {
  if (!Array::staticClass().findOperation(selector))
    return Object::forwardInvocation(selector, args);
  return asArray()->perform(selector, args);
}

Ref<Number> TQValueArray::numberWithObjCType(const char* type) {
  const char code = type ? type[0] : '\0';
  if (const ScalarType* s = scalarType(code)) return s->prototype();
  fail(format("TQNumberArray error: not a number type. Unmatched char %c", code));
}

std::string TQValueArray::elementTypeForCType(const std::string& name) {
  for (const ScalarType& s : scalarTypes())
    if (name == s.cName) return std::string(1, s.code);
  fail("TQNumberArray error: not a correct type \"" + name + "\"");
}

Ref<Number> TQValueArray::numberWithElementType(const std::string& type) {
  if (type.size() == 1) return numberWithObjCType(type.c_str());
  return numberWithObjCType(elementTypeForCType(type).c_str());
}

Ref<Number> TQValueArray::numberWithValue(Object* value) {
  if (auto* n = as<Number>(value)) return Ref<Number>(n);
  require(as<Value>(value) != nullptr, "[value isKindOfClass:[NSValue class]]");
  const auto* v = as<Value>(value);
  const std::string& type = v->objCType();
  const ScalarType* s = type.size() == 1 ? scalarType(type[0]) : nullptr;
  if (!s || v->bytes().size() != s->size)
    fail(format("TQNumberArray error: value not a number. Unmatched char %c",
                type.empty() ? '?' : type[0]));
  return readNumber(type[0], v->bytes().data());
}

Ref<Object> TQValueArray::valueWithObjCTypeForValue(const char* type, Object* value) {
  require(type != nullptr, "typ");
  Ref<Object> given(value);
  if (isScriptNumber(value)) given = Number::withDouble(scriptNumberValue(value));
  require(isValueObject(given.get()), "[value isKindOfClass:[NSValue class]]");
  if (typeOf(given.get()) == type) return given;
  require(type[0] != '\0' && type[1] == '\0', "typ[1]==0");
  Ref<Number> number = numberWithValue(given.get());
  if (!scalarType(type[0]))
    fail(format("TQNumberArray error: value not a number. Unmatched char %c", type[0]));
  return convertNumber(type[0], *number);
}

std::size_t TQValueArray::sizeForObjCType(const char* type) {
  require(type != nullptr, "typ");
  const char* next = nullptr;
  const std::size_t size = parseTypeSize(type, &next);
  require(next == nullptr || *next == 0, "next==NULL || *next==0");
  return size;
}

std::size_t TQValueArray::sizeForPrototype(Object* prototype) {
  std::size_t size = 0;
  if (as<String>(prototype))
    size = sizeForObjCType(prototypeFor(prototype).type.c_str());
  else if (isValueObject(prototype))
    size = sizeForObjCType(typeOf(prototype).c_str());
  else if (isScriptNumber(prototype))
    size = sizeof(double);
  // A type without size would make every element the same empty place.
  if (size == 0)
    fail("TQValueArray erro: wrong prototype " +
         (prototype ? prototype->description() : std::string("(null)")));
  return size;
}

bool TQValueArray::isScriptNumber(const Object* o) {
  const Class* c = Class::named(scriptNumberClassName);
  return c && o && o->isKindOfClass(*c) && o->respondsTo("doubleValue");
}

TQValueArray::Prototype TQValueArray::prototypeFor(Object* prototype) {
  if (const auto* s = as<String>(prototype))
    return {std::string(1, numberWithElementType(s->str())->objCType()), ReturnsNumbers};
  if (const auto* n = as<Number>(prototype)) return {std::string(1, n->objCType()), ReturnsNumbers};
  if (const auto* v = as<Value>(prototype)) return {v->objCType(), ReturnsValues};
  if (isScriptNumber(prototype)) return {"d", ReturnsScriptNumbers};
  fail("TQValueArray error: Wrong Prototype instance");
}

Ref<TQValueArray> TQValueArray::arrayWithDataPrototype(Data* data, Object* prototype) {
  NS_PARAMETER_ASSERT(data != nullptr);
  const std::uint64_t n = data->length() / sizeForPrototype(prototype);
  require(n <= std::numeric_limits<std::uint32_t>::max(), "count<=UINT32_MAX");
  auto array = make<TQValueArray>();
  array->initWithDataDataOffsetCountPrototype(data, 0, static_cast<std::uint32_t>(n), prototype);
  return array;
}

Ref<TQValueArray> TQValueArray::arrayWithArrayPrototype(const Array& values, Object* prototype) {
  auto filled = TQMutableValueArray::arrayWithArrayPrototype(values, prototype);
  auto array = make<TQValueArray>();
  array->initWithDataDataOffsetCountObjCTypeReturnType(
      filled->data(), 0, filled->count(), filled->objCType_.c_str(), filled->returnType());
  return array;
}

Ref<TQValueArray> TQValueArray::arrayWithArray(const Array& values) {
  require(values.count() > 0, "[array count]>0");
  return arrayWithArrayPrototype(values, values.objectAtIndex(0));
}

TQValueArray* TQValueArray::initWithDataDataOffsetCountPrototype(Data* data,
                                                                 std::uint32_t dataOffset,
                                                                 std::uint32_t count,
                                                                 Object* prototype) {
  const Prototype p = prototypeFor(prototype);
  sizeForPrototype(prototype);  // refuses a type of no size
  return initWithDataDataOffsetCountObjCTypeReturnType(data, dataOffset, count, p.type.c_str(),
                                                       p.returnType);
}

TQValueArray* TQValueArray::initWithDataDataOffsetCountObjCTypeReturnType(Data* data,
                                                                          std::uint32_t dataOffset,
                                                                          std::uint32_t count,
                                                                          const char* type,
                                                                          std::int32_t returnType) {
  take(data, dataOffset, count, type, returnType);
  return this;
}

void TQValueArray::take(Data* data, std::uint32_t dataOffset, std::uint32_t count, const char* type,
                        std::int32_t returnType) {
  NS_PARAMETER_ASSERT(data != nullptr);
  const std::size_t size = sizeForObjCType(type);
  require(size > 0, "size>0");
  require(size <= std::numeric_limits<std::uint32_t>::max(), "size<=UINT32_MAX");
  // 64-bit arithmetic: offset + count * size cannot wrap around.
  const std::uint64_t needed = std::uint64_t{dataOffset} + std::uint64_t{count} * size;
  require(data->length() >= needed, "[newData length]>=dataOffset+count*size");
  castValue_ = true;
  returnType_ = returnType;
  size_ = static_cast<std::uint32_t>(size);
  dataOffset_ = dataOffset;
  count_ = count;
  data_ = data;
  objCType_ = type;
}

const unsigned char* TQValueArray::elementBytes(std::uint64_t idx) const {
  return data_->data() + dataOffset_ + idx * size_;
}

Ref<Object> TQValueArray::objectAtIndex(std::uint64_t idx) const {
  require(count_ > idx, "[self count]>idx");
  const unsigned char* bytes = elementBytes(idx);
  if (returnType_ == ReturnsValues) return make<Value>(objCType_, bytes, size_);
  Ref<Number> number = readNumber(objCType_.size() == 1 ? objCType_[0] : '?', bytes);
  if (returnType_ == ReturnsNumbers) return number;
  if (returnType_ == ReturnsScriptNumbers) return scriptNumberWithDouble(number->doubleValue());
  return nullptr;
}
