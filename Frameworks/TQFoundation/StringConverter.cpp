#include "Frameworks/TQFoundation/StringConverter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Number.h"

NS_REGISTER_CLASS_WITH(StringConverter, ns::Object, 0, [](ns::Class& c) {
  c.addProtocol("Ordering");
  NS_OPERATION(c, "UTF8String", &StringConverter::UTF8String);
  NS_OPERATION(c, "stringValue", &StringConverter::stringValue);
  NS_OPERATION(c, "doubleValue", &StringConverter::doubleValue);
  NS_OPERATION(c, "floatValue", &StringConverter::floatValue);
  NS_OPERATION(c, "intValue", &StringConverter::intValue);
  NS_OPERATION(c, "boolValue", &StringConverter::boolValue);
  NS_OPERATION(c, "length", &StringConverter::length);
  NS_OPERATION(c, "setCStringValue:", &StringConverter::setCStringValue);
  NS_OPERATION(c, "setStringValue:", &StringConverter::setStringValue);
  NS_OPERATION(c, "setDoubleValue:", &StringConverter::setDoubleValue);
  NS_OPERATION(c, "setFloatValue:", &StringConverter::setFloatValue);
  NS_OPERATION(c, "setIntValue:", &StringConverter::setIntValue);
  NS_OPERATION(c, "setBoolValue:", &StringConverter::setBoolValue);
  NS_OPERATION(c, "takeDoubleValueFrom:", &StringConverter::takeDoubleValueFrom);
  NS_OPERATION(c, "takeFloatValueFrom:", &StringConverter::takeFloatValueFrom);
  NS_OPERATION(c, "takeIntValueFrom:", &StringConverter::takeIntValueFrom);
  NS_OPERATION(c, "takeBoolValueFrom:", &StringConverter::takeBoolValueFrom);
  NS_OPERATION(c, "takeStringValueFrom:", &StringConverter::takeStringValueFrom);
  NS_OPERATION(c, "concat:", &StringConverter::concat);
  NS_OPERATION(c, "concatWith:", &StringConverter::concatWith);
})

namespace {

constexpr const char* kTrue = "TRUE";
constexpr const char* kFalse = "FALSE";

// "%.15g" in the C locale. 32 bytes hold every double ("-1.23456789012345e-308").
class NumberText {
 public:
  explicit NumberText(double v) {
    const int n = ns::formatInto(bytes_, sizeof bytes_, "%.15g", v);
    length_ =
        std::clamp<std::size_t>(n < 0 ? 0 : static_cast<std::size_t>(n), 0, sizeof bytes_ - 1);
  }
  std::string_view view() const { return {bytes_, length_}; }

 private:
  char bytes_[32];
  std::size_t length_;
};

const char* boolText(bool v) { return v ? kTrue : kFalse; }

// What the object answers to a getter it has an operation for, or nothing.
std::optional<ns::Ref<ns::Object>> answerOf(const ns::Object* object, std::string_view getter) {
  if (!object || !object->respondsTo(getter)) return std::nullopt;
  // Getters leave their receiver as it is; perform is not const because other
  // operations may change it.
  return const_cast<ns::Object*>(object)->perform(getter);
}

const ns::Number* numberIn(const ns::Ref<ns::Object>& answer) {
  static const ns::Ref<ns::Number> zero = ns::Number::withInt(0);
  const auto* n = ns::as<ns::Number>(answer.get());
  return n ? n : zero.get();
}

// The UTF-8 form of a text answer, null when the answer is not a text.
const char* utf8In(const ns::Ref<ns::Object>& answer) {
  const auto* s = ns::as<ns::String>(answer.get());
  return s ? s->UTF8String() : nullptr;
}

template <class T>
std::int32_t sign(T a, T b) {
  return (a > b) - (a < b);
}

}  // namespace

StringConverter::StringConverter() { setJoined({}); }

StringConverter::~StringConverter() { takeStorage(nullptr, false, false); }

void StringConverter::takeStorage(const char* storage, bool owns, bool borrowed) {
  if (freeString) std::free(const_cast<char*>(myString));
  myString = storage;
  freeString = owns;
  noCopy = borrowed;
}

void StringConverter::setJoined(std::string_view a, std::string_view b, std::string_view c) {
  const std::size_t n = a.size() + b.size() + c.size();
  auto* storage = static_cast<char*>(std::malloc(n + 1));
  if (!storage) throw std::bad_alloc();
  // The pieces may lie in the old storage, so copy before releasing it.
  char* p = storage;
  for (std::string_view piece : {a, b, c}) {
    if (!piece.empty()) std::memcpy(p, piece.data(), piece.size());
    p += piece.size();
  }
  *p = '\0';
  takeStorage(storage, true, false);
}

std::string_view StringConverter::text() const { return myString ? myString : ""; }

void StringConverter::append(std::string_view tail) {
  if (noCopy || tail.empty()) return;
  setJoined(text(), tail);
}

// Setting the text

StringConverter* StringConverter::setCStringValue(const char* text) {
  setJoined(text ? text : "");
  return this;
}

StringConverter* StringConverter::setStringValue(const ns::String* text) {
  return setCStringValue(text ? text->UTF8String() : nullptr);
}

void StringConverter::setStringValueNoCopyShouldFree(const char* text, bool shouldFree) {
  if (text == myString) {
    freeString = freeString && shouldFree;
    return;
  }
  takeStorage(text, shouldFree, true);
}

void StringConverter::setIntValue(std::int32_t v) { setDoubleValue(v); }

void StringConverter::setFloatValue(float v) { setDoubleValue(v); }

void StringConverter::setDoubleValue(double v) { setJoined(NumberText(v).view()); }

void StringConverter::setBoolValue(bool v) { setCStringValue(boolText(v)); }

void StringConverter::setFractValue(const _Fract& f) { setJoined(fractString(f)); }

void StringConverter::takeDoubleValueFrom(ns::Object* sender) {
  if (auto a = answerOf(sender, "doubleValue")) setDoubleValue(numberIn(*a)->doubleValue());
}

void StringConverter::takeFloatValueFrom(ns::Object* sender) {
  if (auto a = answerOf(sender, "floatValue")) setFloatValue(numberIn(*a)->floatValue());
}

void StringConverter::takeIntValueFrom(ns::Object* sender) {
  if (auto a = answerOf(sender, "intValue")) setIntValue(numberIn(*a)->intValue());
}

void StringConverter::takeBoolValueFrom(ns::Object* sender) {
  if (auto a = answerOf(sender, "boolValue")) setBoolValue(numberIn(*a)->boolValue());
}

void StringConverter::takeStringValueFrom(ns::Object* sender) {
  if (auto a = answerOf(sender, "stringValue")) setCStringValue(utf8In(*a));
}

// Reading the text

const char* StringConverter::UTF8String() const { return myString ? myString : "NIL"; }

ns::Ref<ns::String> StringConverter::stringValue() const {
  return ns::String::tqStringWithCString(UTF8String());
}

std::uint64_t StringConverter::length() const { return text().size(); }

std::int32_t StringConverter::intValue() const {
  return ns::clampToInt<std::int32_t>(doubleValue());
}

bool StringConverter::boolValue() const { return !text().empty() && text() != kFalse; }

// Appending and inserting

void StringConverter::concat(const char* text) {
  if (text) append(text);
}

void StringConverter::concatInt(std::int32_t v) { concatDouble(v); }

void StringConverter::concatFloat(float v) { concatDouble(v); }

void StringConverter::concatDouble(double v) { append(NumberText(v).view()); }

void StringConverter::concatBool(bool v) { append(boolText(v)); }

void StringConverter::concatWith(ns::Object* object) {
  if (auto a = answerOf(object, "stringValue")) concat(utf8In(*a));
}

void StringConverter::insertAt(const char* inserted, std::uint64_t position) {
  if (noCopy || !inserted) return;
  const std::string_view old = text();
  const std::size_t head = static_cast<std::size_t>(std::min<std::uint64_t>(position, old.size()));
  setJoined(old.substr(0, head), inserted, old.substr(head));
}

StringConverter* StringConverter::appendToString(ns::String* mutableText) {
  if (!mutableText || !myString) return this;
  if (auto s = stringValue()) mutableText->append(s->str());
  return this;
}

StringConverter* StringConverter::doubleToString(double v, std::span<char> buffer) {
  if (buffer.empty()) return this;
  const NumberText number(v);
  const std::string_view t = number.view();
  const std::size_t n = std::min(t.size(), buffer.size() - 1);
  std::memcpy(buffer.data(), t.data(), n);
  buffer[n] = '\0';
  return this;
}

// Splitting

ns::Ref<ns::Array> StringConverter::tokenizeToStringsWith(const char* delimiters) const {
  const std::string_view t = text();
  if (t.empty() || !delimiters) return nullptr;
  auto tokens = ns::Array::mutableArray();
  std::size_t at = t.find_first_not_of(delimiters);
  while (at != std::string_view::npos) {
    const std::size_t end = std::min(t.find_first_of(delimiters, at), t.size());
    auto token = ns::make<StringConverter>();
    token->setJoined(t.substr(at, end - at));
    tokens->addObject(token.get());
    at = t.find_first_not_of(delimiters, end);
  }
  if (tokens->count() == 0) tokens->addObject(ns::make<StringConverter>().get());
  return tokens;
}

// Comparing

std::int32_t StringConverter::compareToString(const char* other) const {
  if (!other) return Incomparable;
  return std::strcmp(text().data(), other);
}

std::int32_t StringConverter::compareToDouble(double v) const { return sign(doubleValue(), v); }

std::int32_t StringConverter::compareToFloat(float v) const { return sign(floatValue(), v); }

std::int32_t StringConverter::compareToInt(std::int32_t v) const {
  // The difference itself, as callers may use its size; clamped where 32 bits
  // would wrap and flip its sign.
  const std::int64_t difference = std::int64_t(intValue()) - v;
  return std::int32_t(std::clamp<std::int64_t>(difference, INT32_MIN, INT32_MAX));
}

std::int32_t StringConverter::compareToBool(bool v) const { return sign<int>(boolValue(), v); }

std::int32_t StringConverter::compareToObjectAs(const ns::Object* object, int kind) const {
  if (kind < 1 || kind > 4) kind = 5;
  switch (kind) {
    case 1:
      if (auto a = answerOf(object, "doubleValue"))
        return compareToDouble(numberIn(*a)->doubleValue());
      [[fallthrough]];
    case 2:
      if (auto a = answerOf(object, "floatValue"))
        return compareToFloat(numberIn(*a)->floatValue());
      [[fallthrough]];
    case 3:
      if (auto a = answerOf(object, "intValue")) return compareToInt(numberIn(*a)->intValue());
      [[fallthrough]];
    case 4:
      if (auto a = answerOf(object, "boolValue")) return compareToBool(numberIn(*a)->boolValue());
      [[fallthrough]];
    default:
      if (auto a = answerOf(object, "stringValue")) return compareToString(utf8In(*a));
      return Incomparable;
  }
}

// Ordering

std::int64_t StringConverter::compareTo(const ns::Object* other) const {
  if (auto a = answerOf(other, "stringValue")) return sign(compareToString(utf8In(*a)), 0);
  const auto self = reinterpret_cast<std::uintptr_t>(static_cast<const ns::Object*>(this));
  return sign(self, reinterpret_cast<std::uintptr_t>(other));
}

bool StringConverter::smallerThan(const ns::Object* other) const {
  if (auto a = answerOf(other, "stringValue")) return compareToString(utf8In(*a)) < 0;
  return className() < (other ? other->className() : std::string());
}

bool StringConverter::largerThan(const ns::Object* other) const {
  if (auto a = answerOf(other, "stringValue")) return compareToString(utf8In(*a)) > 0;
  return className() > (other ? other->className() : std::string());
}

bool StringConverter::isEqual(const ns::Object* other) const {
  return other == this || compareTo(other) == 0;
}

// Hashes like the platform text, so a value and a text of the same bytes hash alike.
std::size_t StringConverter::hash() const { return std::hash<std::string_view>{}(text()); }

// Copying and persistence

ns::Ref<ns::Object> StringConverter::copy() const {
  auto copied = ns::as<StringConverter>(classObject().instantiate());
  if (!copied) copied = ns::make<StringConverter>();
  if (!noCopy) copied->setJoined(text());
  return copied;
}

void StringConverter::encodeWithCoder(ns::Coder& coder) const {
  const ns::CString t = myString ? ns::CString(myString) : std::nullopt;
  const std::int8_t owns = freeString;
  const std::int8_t borrowed = noCopy;
  coder.encodeValues("*cc", &t, &owns, &borrowed);
}

ns::Ref<ns::Object> StringConverter::initWithCoder(ns::Coder& coder) {
  ns::CString t;
  std::int8_t owns = 0;
  std::int8_t borrowed = 0;
  coder.decodeValues("*cc", &t, &owns, &borrowed);
  // The decoded text lives in storage of the value's own whatever the archive
  // says of ownership, so it is always released; the read-only state is kept.
  if (t)
    setJoined(*t);
  else
    takeStorage(nullptr, false, false);
  noCopy = borrowed != 0;
  return ns::Ref<ns::Object>(this);
}

ns::Ref<ns::Object> StringConverter::readNSStringWithCoder(ns::Coder& coder) {
  ns::Ref<ns::Object> o = coder.decodeObject();
  if (auto* converter = ns::as<StringConverter>(o.get())) return converter->stringValue();
  return o;
}
