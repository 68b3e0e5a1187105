#pragma once
// The platform's sequential archiver (NSArchiver): writes an object graph as
// a typed stream in the macOS form ("streamtyped", little-endian), which the
// platform's own unarchiver reads. Every encode call writes one value group
// headed by its type string; objects, classes, strings and C texts are
// written once and referenced by number afterwards; each class is written
// with its chain of superclasses and their versions. Integers take the
// shortest form, and so do reals whose value is a small whole number.
//
// Several root objects may be written in sequence with encodeRootObject; an
// object encoded conditionally is written only when some root's graph also
// encodes it unconditionally, otherwise as nil.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/Foundation/AddressTable.h"
#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/TypedStream.h"

namespace ns {

class Archiver : public Object, public Coder {
  NS_CLASS(Archiver)
 public:
  Archiver();

  // The archive of one root object and its graph.
  static Ref<Data> archivedDataWithRootObject(const Object* root);

  // Writes one root object; may be called several times.
  void encodeRootObject(const Object* root);
  // The archive written so far.
  Ref<Data> archiverData() const;

  void encodeValueOfObjCType(const char* type, const void* address) override;
  void encodeValuesOfObjCTypes(const char* types, std::span<const void* const> addresses) override;
  void encodeArrayOfObjCType(const char* type, std::size_t count, const void* address) override;
  void encodeObject(const Object* object) override;
  void encodeConditionalObject(const Object* object) override;
  void encodeBytes(const void* bytes, std::size_t length) override;

  // An archiver does not decode: these raise.
  void decodeValueOfObjCType(const char* type, void* address) override;
  void decodeValuesOfObjCTypes(const char* types, std::span<void* const> addresses) override;
  void decodeArrayOfObjCType(const char* type, std::size_t count, void* address) override;
  Ref<Object> decodeObject() override;
  std::vector<unsigned char> decodeBytes() override;

  // The version of the class registered under the name, or NotFound.
  std::int64_t versionForClassName(std::string_view name) const override;
  unsigned systemVersion() const override { return typedstream::SystemVersion; }
  bool isDecoding() const override { return false; }

 protected:
  // True during the first pass over a root's graph, when nothing is written.
  bool isNoting() const { return noting_; }

 private:
  void writeGroupType(std::string_view type);
  void writeValue(const typedstream::Type& type, const unsigned char* address);
  void writeScalar(char code, const unsigned char* address);
  void writeObject(const Object* object);
  void writeClass(const Class* cls);
  void writeSharedString(const CString& text);
  void writeCString(const CString& text);
  bool writeReference(const void* key);
  // The first pass over a root's graph: which objects are encoded unconditionally.
  void note(const Object* object);
  void keepAlive(const Object* object);

  typedstream::Writer out_;
  std::unordered_map<std::string, std::int64_t> strings_;
  std::unordered_map<std::string, std::int64_t> cStrings_;  // C texts by their place
  AddressTable objects_;  // objects and classes: noted (unconditional) and written
  std::int64_t nextObject_ = 0;
  // Objects are told apart by address, so every object met is kept alive
  // until the archiver ends: a temporary freed during encoding must not hand
  // its address to another object.
  std::vector<Ref<Object>> keptAlive_;
  bool noting_ = false;
};

}  // namespace ns
