#pragma once
// The keyed archiver (NSKeyedArchiver) writing the platform's XML keyed
// archive: a dictionary with "$archiver" "NSKeyedArchiver", "$version"
// 100000, "$top" (the root key to a reference) and "$objects", the flat
// list of every archived object ("$null" first). A reference is the
// dictionary { CF$UID = n } with n an index into "$objects".
//
// Texts, numbers and data stand in "$objects" as themselves; arrays,
// dictionaries, sets, mutable texts, dates and null are written in the
// platform's layouts ("NS.objects", "NS.keys", "NS.string", "NS.time");
// any other object writes itself through encodeWithCoder, with "$class"
// naming its class chain. Values it encodes in sequence (the Coder
// interface) get the keys "$0", "$1", ... in order.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Dictionary.h"

namespace ns {

class KeyedArchiver : public Object, public Coder {
  NS_CLASS(KeyedArchiver)
 public:
  // The archive of root under the key "root", as XML property-list bytes.
  static Ref<Data> archivedDataWithRootObject(const Object* root);
  // The archive as a property list, the root under rootKey.
  static Ref<Dictionary> archivedPropertyListWithRootObject(const Object* root,
                                                            std::string_view rootKey = "root");

  // A reference to "$objects" index n, and the index a reference holds.
  static Ref<Dictionary> uid(std::int64_t n);
  static std::optional<std::int64_t> uidValue(const Object* o);

  KeyedArchiver();
  void encodeObjectForKey(const Object* object, std::string_view key);
  void encodeInt64ForKey(std::int64_t value, std::string_view key);
  void encodeDoubleForKey(double value, std::string_view key);
  void encodeBoolForKey(bool value, std::string_view key);
  void encodeBytesForKey(const void* bytes, std::size_t length, std::string_view key);
  // The finished archive.
  Ref<Dictionary> propertyList() const;

  // Coder.
  void encodeValueOfObjCType(const char* type, const void* address) override;
  void encodeValuesOfObjCTypes(const char* types, std::span<const void* const> addresses) override;
  void encodeArrayOfObjCType(const char* type, std::size_t count, const void* address) override;
  void encodeObject(const Object* object) override;
  void encodeBytes(const void* bytes, std::size_t length) override;
  void decodeValueOfObjCType(const char*, void*) override { notDecoding(); }
  void decodeValuesOfObjCTypes(const char*, std::span<void* const>) override { notDecoding(); }
  void decodeArrayOfObjCType(const char*, std::size_t, void*) override { notDecoding(); }
  Ref<Object> decodeObject() override { notDecoding(); }
  std::vector<unsigned char> decodeBytes() override { notDecoding(); }
  std::int64_t versionForClassName(std::string_view name) const override;
  unsigned systemVersion() const override { return 1000; }
  bool isDecoding() const override { return false; }

 private:
  [[noreturn]] static void notDecoding();
  Ref<Object> reference(const Object* object);
  Ref<Object> classReference(const Class& c);
  Ref<Dictionary> describe(const Object* object);
  void put(Object* value, std::string_view key);
  std::string nextKey();

  Ref<Array> objects_ = Array::mutableArray();
  Ref<Dictionary> top_ = Dictionary::mutableDictionary();
  std::unordered_map<const Object*, std::int64_t> ids_;
  std::unordered_map<std::string, std::int64_t> classIds_;
  std::vector<Ref<const Object>> retained_;  // keeps archived objects' identities valid
  struct Frame {
    Dictionary* dict;
    int next = 0;
  };
  std::vector<Frame> frames_;
};

}  // namespace ns
