#pragma once
// The platform's sequential unarchiver (NSUnarchiver): reads typed streams of
// the macOS platform ("streamtyped", little-endian) and of the older NeXTSTEP
// system ("typedstream", big-endian).
//
// Every decode call reads one value group and checks its type string against
// the one asked for. Classes are created only through Class::named, after the
// unarchiver's class-name substitutions; the version recorded for each class
// of every chain is kept under the name as it stands in the archive. An
// object that initWithCoder replaces by another is replaced wherever it is
// referenced afterwards. The archive is outside input: every count, length
// and reference is checked against what the data holds, and every
// inconsistency raises NSArchiverArchiveInconsistency with the byte offset
// the read had reached. A reader of archives from elsewhere (a pasteboard, a
// document) names the classes it expects, and an archive that would create
// any other raises before creating it.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/TypedStream.h"

namespace ns {

class Unarchiver : public Object, public Coder {
  NS_CLASS(Unarchiver)
 public:
  Unarchiver() = default;

  // Takes the archive and reads its header; answers the unarchiver, or null
  // when the data is not a typed stream.
  Unarchiver* initForReadingWithData(const Data& data);
  // The first object of the archive; raises when the data is not a typed
  // stream or the object cannot be read.
  static Ref<Object> unarchiveObjectWithData(const Data& data);
  // The same, creating only instances of the allowed classes.
  static Ref<Object> unarchiveObjectWithData(const Data& data,
                                             std::vector<const Class*> allowedClasses);

  // Limits what the archive may create to instances of these classes exactly
  // (a subclass is a class of its own); empty, the default, allows every
  // registered class.
  void setAllowedClasses(std::vector<const Class*> classes) { allowed_ = std::move(classes); }
  // The value classes (texts, numbers, values, data, arrays, dictionaries,
  // sets, null, dates), mutable and immutable.
  static std::vector<const Class*> valueClasses();

  // Reads objects archived under the name inArchive as className.
  void decodeClassNameAsClassName(std::string inArchive, std::string className);
  std::string classNameDecodedForArchiveClassName(std::string_view inArchive) const;
  bool isAtEnd() const { return in_.atEnd(); }
  // How far the reads have come, in bytes from the start of the archive.
  std::size_t offset() const { return in_.offset(); }

  void decodeValueOfObjCType(const char* type, void* address) override;
  void decodeValuesOfObjCTypes(const char* types, std::span<void* const> addresses) override;
  void decodeArrayOfObjCType(const char* type, std::size_t count, void* address) override;
  Ref<Object> decodeObject() override;
  std::vector<unsigned char> decodeBytes() override;
  void requireAvailable(std::uint64_t count) const override { in_.require(count); }

  std::int64_t versionForClassName(std::string_view name) const override;
  unsigned systemVersion() const override { return systemVersion_; }
  bool isDecoding() const override { return true; }

  // An unarchiver does not encode: these raise.
  void encodeValueOfObjCType(const char* type, const void* address) override;
  void encodeValuesOfObjCTypes(const char* types, std::span<const void* const> addresses) override;
  void encodeArrayOfObjCType(const char* type, std::size_t count, const void* address) override;
  void encodeObject(const Object* object) override;
  void encodeBytes(const void* bytes, std::size_t length) override;

 protected:
  // Takes the archive and reads its header; raises when it is not a typed
  // stream. Subclasses extend it to prepare themselves for reading.
  virtual void readData(const Data& data);

  template <class U>
  static Ref<Object> unarchiveWith(const Data& data) {
    auto u = make<U>();
    static_cast<Unarchiver*>(u.get())->readData(data);
    return u->decodeObject();
  }

 private:
  struct ArchivedClass {
    std::string name;  // as in the archive
    std::int64_t version = 0;
    std::int64_t super = -1;  // entry of the superclass, -1 for none
    bool complete = false;
    Class* resolved = nullptr;
  };
  // One place in the archive's numbering: 16 bytes, as an archive of a
  // large graph holds millions of them.
  struct Entry {
    enum class Kind : std::uint8_t { Object, Class, CString };
    Ref<Object> object;
    std::uint32_t index = 0;  // into classes_ or cStrings_
    Kind kind = Kind::Object;
  };

  // Raises NSArchiverArchiveInconsistency at the offset the read has reached.
  [[noreturn]] void fail(const std::string& reason) const;
  void decodeTyped(const char* type, void* address);
  void readGroupType(std::string_view expected);
  void readValue(const typedstream::Type& type, unsigned char* address);
  void readScalar(char code, unsigned char* address);
  Ref<Object> readObject();
  // The entry of the class read (-1 for nil).
  std::int64_t readClass(std::uint8_t head);
  Class* resolveClass(std::int64_t entry);
  CString readSharedString(std::uint8_t head);
  CString readCString(std::uint8_t head);
  // The table index a back reference whose integer starts with head names.
  std::int64_t referenceAfter(std::uint8_t head);
  Entry& entryFor(std::uint8_t head, Entry::Kind kind);
  // Appends an entry; answers its place.
  std::size_t addEntry(Entry::Kind kind, std::size_t index);

  Ref<const Data> data_;
  typedstream::Reader in_;
  unsigned systemVersion_ = 0;
  int depth_ = 0;
  std::vector<std::string> strings_;
  std::vector<Entry> entries_;  // objects, classes and C texts in archive order
  std::vector<ArchivedClass> classes_;
  std::vector<CString> cStrings_;
  std::unordered_map<std::string, std::int64_t> versions_;
  std::unordered_map<std::string, std::string> substitutions_;
  std::vector<const Class*> allowed_;
};

}  // namespace ns
