/*
 * Turns a typed stream back into objects and plain values, reading strictly forward. readData must
 * come first: it sets the reader on the bytes and consumes the header. Each decode call then
 * checks a type string, and readValue follows the parsed type down to readScalar, which fills the
 * caller's memory. Objects recurse, as readObject hands the unarchiver to initWithCoder, which may
 * decode further. Back references are positions in tables that grow during the read, so entries
 * must be added in the order the archive numbers them.
 */
#include "Platform/Foundation/Unarchiver.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "Platform/Foundation/Array.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Dictionary.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/MutableData.h"
#include "Platform/Foundation/Null.h"
#include "Platform/Foundation/Number.h"
#include "Platform/Foundation/ScopeExit.h"
#include "Platform/Foundation/Set.h"
#include "Platform/Foundation/String.h"
#include "Platform/Foundation/Value.h"

namespace ns {

NS_REGISTER_CLASS_FULL(Unarchiver, "NSUnarchiver", Object, 0, NS_FACTORY(Unarchiver), NS_NO_SETUP)

using typedstream::TagEndOfObject;
using typedstream::TagNew;
using typedstream::TagNil;

namespace {

// Copies through memcpy, so p needs no particular alignment for T.
template <class T>
void store(unsigned char* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

// A failure raised without a place (by a class reading its layout, or by a
// type encoding the archive holds) gets the offset the read had reached.
template <class Read>
decltype(auto) placed(const typedstream::Reader& in, Read&& read) {
  try {
    return read();
  } catch (const Exception& e) {
    // A failure deep in nested objects passes one placed call per level; the innermost adds the
    // offset and the outer ones leave it alone.
    if (e.offset()) throw;
    throw Exception(e.name(), ReadError{in.offset(), e.reason()});
  }
}

}  // namespace

void Unarchiver::fail(const std::string& reason) const {
  typedstream::failAt(in_.offset(), reason);
}

// Call it once per unarchiver: the tables are not cleared, so references in a second archive would
// count from the leftovers of the first.
void Unarchiver::readData(const Data& data) {
  data_ = &data;
  // The reader only views the bytes; data_ has to hold them for as long as in_ reads.
  in_ = typedstream::Reader(std::span<const unsigned char>(data_->data(), data_->length()));
  systemVersion_ = in_.header();
}

Unarchiver* Unarchiver::initForReadingWithData(const Data& data) {
  try {
    readData(data);
  } catch (const Exception& e) {
    log::debug("unarchiver refused the data: " + e.reason());
    return nullptr;
  }
  return this;
}

Ref<Object> Unarchiver::unarchiveObjectWithData(const Data& data) {
  return unarchiveWith<Unarchiver>(data);
}

// Sets the list before decoding, which unarchiveWith leaves no room for. An empty list restricts
// nothing.
Ref<Object> Unarchiver::unarchiveObjectWithData(const Data& data,
                                                std::vector<const Class*> allowedClasses) {
  auto u = make<Unarchiver>();
  u->setAllowedClasses(std::move(allowedClasses));
  u->readData(data);
  return u->decodeObject();
}

std::vector<const Class*> Unarchiver::valueClasses() {
  return {&String::staticClass(),     &String::mutableStaticClass(),
          &Number::staticClass(),     &Value::staticClass(),
          &Data::staticClass(),       &MutableData::staticClass(),
          &Array::staticClass(),      &Array::mutableStaticClass(),
          &Dictionary::staticClass(), &Dictionary::mutableStaticClass(),
          &Set::staticClass(),        &Set::mutableStaticClass(),
          &Null::staticClass(),       &Date::staticClass()};
}

// Takes effect only for classes not yet resolved, since resolveClass keeps the class it found. A
// second call for the same name replaces the first.
void Unarchiver::decodeClassNameAsClassName(std::string inArchive, std::string className) {
  substitutions_[std::move(inArchive)] = std::move(className);
}

// Applies one substitution, not a chain: with A read as B and B as C, A gives B.
std::string Unarchiver::classNameDecodedForArchiveClassName(std::string_view inArchive) const {
  auto it = substitutions_.find(std::string(inArchive));
  return it == substitutions_.end() ? std::string(inArchive) : it->second;
}

// Covers the classes read so far. readObject reads the whole class chain before initWithCoder
// runs, so an object can ask there for its own version and those of its superclasses.
std::int64_t Unarchiver::versionForClassName(std::string_view name) const {
  auto it = versions_.find(std::string(name));
  return it == versions_.end() ? static_cast<std::int64_t>(NotFound) : it->second;
}

// Decoding

void Unarchiver::readGroupType(std::string_view expected) {
  // The type is itself a shared string, so a repeated type can be a back reference. It must match
  // exactly: a group "ii" cannot be read by two calls for "i".
  const CString found = readSharedString(in_.byte());
  if (!found)
    fail("a value group without type where \"" + std::string(expected) + "\" was expected");
  if (*found != expected)
    fail("type mismatch: the archive holds \"" + *found + "\" where \"" + std::string(expected) +
         "\" was expected");
}

void Unarchiver::decodeValueOfObjCType(const char* type, void* address) {
  decodeTyped(type, address);
}

void Unarchiver::decodeTyped(const char* type, void* address) {
  const typedstream::Type t = placed(in_, [type] { return typedstream::parseType(type); });
  readGroupType(type);
  readValue(t, static_cast<unsigned char*>(address));
}

// One type string covers all the values, such as "i@" with two addresses. A wrong number of
// addresses raises before the archive is touched; a later failure leaves earlier addresses
// written.
void Unarchiver::decodeValuesOfObjCTypes(const char* types, std::span<void* const> addresses) {
  const auto ts = placed(in_, [types] { return typedstream::parseTypes(types); });
  if (ts.size() != addresses.size())
    Exception::raise(InvalidArgumentException, std::string("the types \"") + types + "\" need " +
                                                   std::to_string(ts.size()) + " addresses");
  readGroupType(types);
  for (std::size_t i = 0; i < ts.size(); ++i)
    readValue(ts[i], static_cast<unsigned char*>(addresses[i]));
}

// Three values of "i" ask for the type "[3i]", so a different count in the archive is a type
// mismatch.
void Unarchiver::decodeArrayOfObjCType(const char* type, std::size_t count, void* address) {
  const std::string arrayType = "[" + std::to_string(count) + type + "]";
  decodeTyped(arrayType.c_str(), address);
}

Ref<Object> Unarchiver::decodeObject() {
  readGroupType("@");
  return readObject();
}

std::vector<unsigned char> Unarchiver::decodeBytes() {
  readGroupType("+");
  const std::string bytes = in_.counted();
  return {bytes.begin(), bytes.end()};
}

// Fields go to their offsets and array elements to multiples of the element size: the values of
// "[3i]" land at p, p + 4 and p + 8.
void Unarchiver::readValue(const typedstream::Type& t, unsigned char* p) {
  if (t.code == '{') {
    for (std::size_t i = 0; i < t.fields.size(); ++i) readValue(t.fields[i], p + t.offsets[i]);
  } else if (t.code == '[') {
    const typedstream::Type& e = t.fields[0];
    in_.require(t.scalars);
    if (e.isRawByte() && e.size == 1) {
      auto bytes = in_.bytes(t.count);
      // An empty span may have a null pointer, which memcpy must not be given even for length
      // zero.
      if (t.count) std::memcpy(p, bytes.data(), t.count);
    } else {
      for (std::size_t i = 0; i < t.count; ++i) readValue(e, p + i * e.size);
    }
  } else {
    readScalar(t.code, p);
  }
}

void Unarchiver::readScalar(char code, unsigned char* p) {
  switch (code) {
    case 'c':
    case 'C':
      *p = in_.byte();
      break;
    case 'B':
      *reinterpret_cast<bool*>(p) = in_.byte() != 0;
      break;
    case 's':
      store(p, static_cast<std::int16_t>(in_.integer()));
      break;
    case 'S':
      store(p, static_cast<std::uint16_t>(in_.unsignedInteger()));
      break;
    // Both codes fill 32 bits; with a 64-bit long as target, half of it would stay unwritten.
    case 'i':
    case 'l':
      store(p, static_cast<std::int32_t>(in_.integer()));
      break;
    case 'I':
    case 'L':
      store(p, static_cast<std::uint32_t>(in_.unsignedInteger()));
      break;
    case 'q':
      store(p, in_.integer());
      break;
    case 'Q':
      store(p, in_.unsignedInteger());
      break;
    case 'f':
      store(p, static_cast<float>(in_.realAfter(in_.byte(), true)));
      break;
    case 'd':
      store(p, in_.realAfter(in_.byte(), false));
      break;
    // The address must hold a constructed CString (for '@' a Ref), because the assignment replaces
    // an existing value.
    case '*':
      *reinterpret_cast<CString*>(p) = readCString(in_.byte());
      break;
    case '%':
    case ':':
      *reinterpret_cast<CString*>(p) = readSharedString(in_.byte());
      break;
    case '#':
      store(p, resolveClass(readClass(in_.byte())));
      break;
    case '@':
      *reinterpret_cast<Ref<Object>*>(p) = readObject();
      break;
    default:
      fail(std::string("cannot read type code ") + code);
  }
}

// The caller has already taken head to tell nil and new from a reference, so it is passed on as
// the integer's start. An integer equal to ReferenceBase names place 0, the next one place 1.
std::int64_t Unarchiver::referenceAfter(std::uint8_t head) {
  const std::int64_t raw = in_.integerAfter(head);
  // Near the top of the range the subtraction would overflow; no table holds that many.
  if (raw > std::numeric_limits<std::int64_t>::max() + typedstream::ReferenceBase)
    fail("reference " + std::to_string(raw) + " out of range");
  return raw - typedstream::ReferenceBase;
}

// Objects, classes and C texts share one numbering, so a number in range can still name the wrong
// kind. The returned reference lasts only until the next addEntry, which may move the vector.
Unarchiver::Entry& Unarchiver::entryFor(std::uint8_t head, Entry::Kind kind) {
  const std::int64_t n = referenceAfter(head);
  if (n < 0 || n >= static_cast<std::int64_t>(entries_.size()))
    fail("reference " + std::to_string(n) + " out of range (" + std::to_string(entries_.size()) +
         " entries)");
  Entry& e = entries_[static_cast<std::size_t>(n)];
  if (e.kind != kind) fail("reference " + std::to_string(n) + " to an entry of another kind");
  return e;
}

std::size_t Unarchiver::addEntry(Entry::Kind kind, std::size_t index) {
  if (index > std::numeric_limits<std::uint32_t>::max()) fail("more than 2^32 classes or C texts");
  entries_.push_back({nullptr, static_cast<std::uint32_t>(index), kind});
  return entries_.size() - 1;
}

Ref<Object> Unarchiver::readObject() {
  const std::uint8_t head = in_.byte();
  if (head == TagNil) return nullptr;
  if (head != TagNew) return entryFor(head, Entry::Kind::Object).object;

  if (depth_ >= typedstream::MaxObjectDepth) fail("objects nested too deeply");
  ++depth_;
  const auto nesting = scopeExit([this] { --depth_; });
  // The object takes its number before its class: in a fresh archive it gets 0 and its new class
  // 1. Later steps use the index, since nested reads can move entries_.
  const std::size_t index = addEntry(Entry::Kind::Object, 0);
  const std::int64_t cls = readClass(in_.byte());
  if (cls < 0) fail("an object without class");
  Class* c = resolveClass(cls);
  // Tested on the class after substitution and before instantiate, so a refused class gets no
  // instance.
  if (!allowed_.empty() && std::find(allowed_.begin(), allowed_.end(), c) == allowed_.end())
    fail("class " + c->name() + " is not allowed in this archive");
  Ref<Object> object = c->instantiate();
  if (!object) fail("class " + c->name() + " cannot be instantiated");
  // Stored before initWithCoder so that nested references back to this object, as in a cycle, find
  // the instance.
  entries_[index].object = object;
  Ref<Object> result = placed(in_, [&] { return object->initWithCoder(*this); });
  entries_[index].object = result;
  // An initWithCoder that stops early leaves other data here, and reading on would misinterpret
  // the rest.
  if (in_.byte() != TagEndOfObject)
    fail("the data of an object of class " + c->name() + " was not read to its end");
  return result;
}

// Links each class to its superclass until nil or a class already known. With one object in the
// table, two new classes and nil take entries 1 and 2: first becomes 1, entry 1 gets super 2,
// entry 2 keeps -1, and 1 is returned.
std::int64_t Unarchiver::readClass(std::uint8_t head) {
  // Read iteratively: a chain is as long as the data makes it.
  std::int64_t first = -1;
  std::int64_t previous = -1;  // entry whose superclass comes next
  std::vector<std::size_t> chain;
  for (;;) {
    std::int64_t link = -1;
    if (head == TagNew) {
      const std::size_t archived = classes_.size();
      const std::size_t index = addEntry(Entry::Kind::Class, archived);
      classes_.push_back({});
      chain.push_back(archived);
      const CString name = readSharedString(in_.byte());
      if (!name) fail("a class without name");
      const std::int64_t version = in_.integer();
      classes_[archived].name = *name;
      classes_[archived].version = version;
      // When a name is archived again, the version met first stays.
      versions_.try_emplace(*name, version);
      link = static_cast<std::int64_t>(index);
    } else if (head != TagNil) {
      const std::int64_t n = referenceAfter(head);
      if (n < 0 || n >= static_cast<std::int64_t>(entries_.size()) ||
          entries_[static_cast<std::size_t>(n)].kind != Entry::Kind::Class)
        fail("class reference " + std::to_string(n) + " out of range");
      // A class is complete only once its chain has ended, so a reference to an incomplete one
      // comes from its own chain.
      if (!classes_[entries_[static_cast<std::size_t>(n)].index].complete)
        fail("cyclic class chain");
      link = n;
    }
    if (previous >= 0)
      classes_[entries_[static_cast<std::size_t>(previous)].index].super = link;
    else
      first = link;
    if (head != TagNew) break;
    previous = link;
    head = in_.byte();
  }
  for (std::size_t c : chain) classes_[c].complete = true;
  return first;
}

// Looks a class up on demand and caches it, so a superclass that is not loaded does no harm unless
// an object or class value itself needs it.
Class* Unarchiver::resolveClass(std::int64_t entry) {
  if (entry < 0) return nullptr;
  ArchivedClass& a = classes_[entries_[static_cast<std::size_t>(entry)].index];
  if (!a.resolved) {
    const std::string name = classNameDecodedForArchiveClassName(a.name);
    a.resolved = Class::named(name);
    if (!a.resolved) fail("class error for '" + name + "': class not loaded");
  }
  return a.resolved;
}

// Places in strings_ count separately from entries_, and type strings, class names and C texts
// share them. If "@" comes first it takes 0, and a class name read next takes 1.
CString Unarchiver::readSharedString(std::uint8_t head) {
  if (head == TagNil) return std::nullopt;
  if (head == TagNew) {
    strings_.push_back(in_.counted());
    return strings_.back();
  }
  const std::int64_t n = referenceAfter(head);
  if (n < 0 || n >= static_cast<std::int64_t>(strings_.size()))
    fail("string reference " + std::to_string(n) + " out of range (" +
         std::to_string(strings_.size()) + " strings)");
  return strings_[static_cast<std::size_t>(n)];
}

// A new C text takes an entry even when its text is nil or already in strings_, so that later
// reference numbers stay right.
CString Unarchiver::readCString(std::uint8_t head) {
  if (head == TagNil) return std::nullopt;
  if (head != TagNew) return cStrings_[entryFor(head, Entry::Kind::CString).index];
  const std::size_t text = cStrings_.size();
  addEntry(Entry::Kind::CString, text);
  cStrings_.emplace_back();  // there before its text is read, as its entry is
  cStrings_[text] = readSharedString(in_.byte());
  return cStrings_[text];
}

namespace {
// Serves the encode overrides that Coder asks for; they raise whatever the arguments.
[[noreturn]] void raiseNotEncoding() {
  Exception::raise(InvalidArgumentException, "an unarchiver does not encode");
}
}  // namespace

void Unarchiver::encodeValueOfObjCType(const char*, const void*) { raiseNotEncoding(); }
void Unarchiver::encodeValuesOfObjCTypes(const char*, std::span<const void* const>) {
  raiseNotEncoding();
}
void Unarchiver::encodeArrayOfObjCType(const char*, std::size_t, const void*) {
  raiseNotEncoding();
}
void Unarchiver::encodeObject(const Object*) { raiseNotEncoding(); }
void Unarchiver::encodeBytes(const void*, std::size_t) { raiseNotEncoding(); }

}  // namespace ns
