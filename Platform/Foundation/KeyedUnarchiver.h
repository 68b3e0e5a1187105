#pragma once
// The keyed unarchiver (NSKeyedUnarchiver) reading the XML keyed archives
// KeyedArchiver writes (and the platform's own in that form). Archives are
// outside input: every reference is checked against "$objects", nesting is
// bounded, only registered classes are made, and a malformed archive
// raises ArchiverArchiveInconsistency. Shared objects decode once; cycles
// through arrays, dictionaries and sets come back as cycles (such a
// container stays mutable, since it was handed out while being filled).

#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Dictionary.h"

namespace ns {

class KeyedUnarchiver : public Object, public Coder {
  NS_CLASS(KeyedUnarchiver)
 public:
  static constexpr int maxDepth = 256;

  // The object under the top key "root" (else the only top key).
  static Ref<Object> unarchiveObjectWithData(const Data& data);

  KeyedUnarchiver() = default;
  // Raises when the dictionary is no keyed archive.
  explicit KeyedUnarchiver(Ref<Dictionary> archive);

  bool containsValueForKey(std::string_view key) const;
  Ref<Object> decodeObjectForKey(std::string_view key);
  std::int64_t decodeInt64ForKey(std::string_view key) const;
  double decodeDoubleForKey(std::string_view key) const;
  bool decodeBoolForKey(std::string_view key) const;
  std::vector<unsigned char> decodeBytesForKey(std::string_view key) const;

  // Coder.
  void encodeValueOfObjCType(const char*, const void*) override { notEncoding(); }
  void encodeValuesOfObjCTypes(const char*, std::span<const void* const>) override {
    notEncoding();
  }
  void encodeArrayOfObjCType(const char*, std::size_t, const void*) override { notEncoding(); }
  void encodeObject(const Object*) override { notEncoding(); }
  void encodeBytes(const void*, std::size_t) override { notEncoding(); }
  void decodeValueOfObjCType(const char* type, void* address) override;
  void decodeValuesOfObjCTypes(const char* types, std::span<void* const> addresses) override;
  void decodeArrayOfObjCType(const char* type, std::size_t count, void* address) override;
  Ref<Object> decodeObject() override;
  std::vector<unsigned char> decodeBytes() override;
  std::int64_t versionForClassName(std::string_view name) const override;
  unsigned systemVersion() const override { return 1000; }
  bool isDecoding() const override { return true; }

 private:
  [[noreturn]] static void notEncoding();
  Object* entry(std::int64_t uid) const;
  Ref<Object> resolve(Object* reference);
  Ref<Object> object(std::int64_t uid);
  Ref<Object> decodeDescribed(std::int64_t uid, const Dictionary& d);
  std::vector<std::string> classChain(const Dictionary& d) const;
  Ref<Array> references(const Dictionary& d, const char* key);
  Object* field(std::string_view key) const;
  Object* next();

  Ref<Dictionary> archive_;
  Ref<Array> objects_;
  Dictionary* top_ = nullptr;
  std::unordered_map<std::int64_t, Ref<Object>> decoded_;
  std::unordered_set<std::int64_t> inProgress_;
  std::unordered_set<std::int64_t> handedOutEarly_;
  struct Frame {
    const Dictionary* dict;
    int next = 0;
  };
  std::vector<Frame> frames_;
  int depth_ = 0;
};

}  // namespace ns
