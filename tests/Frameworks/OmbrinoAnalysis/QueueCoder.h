/*
 * Replays queued values in the order they were put, each under the one-character type it has to be
 * asked for with. Single values and objects are taken through pop, which checks and removes the
 * front entry, so reads must follow the order of the puts. The encoding methods, array decoding
 * and decodeBytes do nothing or answer empty, and they leave the queue as it is.
 */
#pragma once
// A coder over a queue of typed values, to feed archived objects the layouts
// of older class versions and damaged values. Every class reads the one
// version given; a value of another type than asked for raises.

#include <gtest/gtest.h>

#include <deque>
#include <variant>

#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Exception.h"

class QueueCoder : public ns::Coder {
 public:
  using Value = std::variant<std::int64_t, double, ns::Ref<ns::Object>>;
  explicit QueueCoder(std::int64_t version) : version_(version) {}

  QueueCoder& put(char type, Value v) {
    values_.push_back({type, std::move(v)});
    return *this;
  }
  // The reals are stored as double, so only type 'd' reads them back.
  QueueCoder& put(char type, std::initializer_list<double> reals) {
    for (double d : reals) put(type, d);
    return *this;
  }
  bool exhausted() const { return values_.empty(); }

  void encodeValueOfObjCType(const char*, const void*) override {}
  void encodeValuesOfObjCTypes(const char*, std::span<const void* const>) override {}
  void encodeArrayOfObjCType(const char*, std::size_t, const void*) override {}
  void encodeObject(const ns::Object*) override {}
  void encodeBytes(const void*, std::size_t) override {}

  void decodeValueOfObjCType(const char* type, void* address) override {
    // The value is taken before the switch, so a type without a case also uses up its entry and
    // leaves the address unwritten.
    const Value v = pop(*type);
    switch (*type) {
      case 'c':
        *static_cast<std::int8_t*>(address) = static_cast<std::int8_t>(integer(v));
        break;
      case 'C':
        *static_cast<std::uint8_t*>(address) = static_cast<std::uint8_t>(integer(v));
        break;
      case 's':
        *static_cast<std::int16_t*>(address) = static_cast<std::int16_t>(integer(v));
        break;
      case 'S':
        *static_cast<std::uint16_t*>(address) = static_cast<std::uint16_t>(integer(v));
        break;
      case 'i':
        *static_cast<std::int32_t*>(address) = static_cast<std::int32_t>(integer(v));
        break;
      case 'd':
        *static_cast<double*>(address) = std::get<double>(v);
        break;
      default:
        ADD_FAILURE() << "type " << type;
    }
  }
  void decodeValuesOfObjCTypes(const char* types, std::span<void* const> addresses) override {
    for (std::size_t i = 0; types[i]; ++i) {
      // decodeValueOfObjCType takes a C string, so each character gets its own terminated one;
      // addresses needs an entry for each character.
      const char t[2] = {types[i], 0};
      decodeValueOfObjCType(t, addresses[i]);
    }
  }
  void decodeArrayOfObjCType(const char*, std::size_t, void*) override {}
  ns::Ref<ns::Object> decodeObject() override { return std::get<ns::Ref<ns::Object>>(pop('@')); }
  std::vector<unsigned char> decodeBytes() override { return {}; }
  // Each queued value stands for at least one byte.
  void requireAvailable(std::uint64_t count) const override {
    if (count > values_.size())
      ns::Exception::raise(ns::ArchiverArchiveInconsistency, "fewer values left than counted");
  }
  std::int64_t versionForClassName(std::string_view) const override { return version_; }
  unsigned systemVersion() const override { return 0; }
  bool isDecoding() const override { return true; }

 private:
  // An integral type queued with a double makes std::get throw std::bad_variant_access, not an
  // archive exception.
  static std::int64_t integer(const Value& v) { return std::get<std::int64_t>(v); }
  Value pop(char type) {
    if (values_.empty())
      ns::Exception::raise(ns::ArchiverArchiveInconsistency, "archive exhausted");
    // The pair is copied because pop_front destroys the entry; a mismatch found afterwards has
    // therefore still used it up.
    auto [t, v] = values_.front();
    values_.pop_front();
    if (t != type) ns::Exception::raise(ns::ArchiverArchiveInconsistency, "type mismatch");
    return v;
  }
  std::int64_t version_;
  std::deque<std::pair<char, Value>> values_;
};
