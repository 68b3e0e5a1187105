#include "Platform/Foundation/Archiver.h"

#include <cstring>

#include "Platform/Foundation/Array.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/ScopeExit.h"

namespace ns {

NS_REGISTER_CLASS_FULL(Archiver, "NSArchiver", Object, 0, NS_FACTORY(Archiver), NS_NO_SETUP)

using typedstream::TagEndOfObject;
using typedstream::TagNew;
using typedstream::TagNil;

namespace {

// Our number class stands beside the value class, the platform's derives
// from it; archives carry the platform's chain.
const Class* archivedSuperclass(const Class& cls) {
  if (cls.name() == "NSNumber") return Class::named("NSValue");
  return cls.superclass();
}

template <class T>
T load(const unsigned char* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

}  // namespace

Archiver::Archiver() { out_.header(); }

Ref<Data> Archiver::archivedDataWithRootObject(const Object* root) {
  auto a = make<Archiver>();
  a->encodeRootObject(root);
  return a->archiverData();
}

Ref<Data> Archiver::archiverData() const { return make<Data>(out_.data()); }

void Archiver::encodeRootObject(const Object* root) {
  {
    noting_ = true;
    const auto noted = scopeExit([this] { noting_ = false; });
    note(root);
  }
  encodeObject(root);
}

void Archiver::note(const Object* object) {
  if (!object || !objects_.note(object)) return;
  keepAlive(object);
  object->encodeWithCoder(*this);
}

void Archiver::keepAlive(const Object* object) {
  keptAlive_.emplace_back(const_cast<Object*>(object));
}

void Archiver::writeGroupType(std::string_view type) {
  if (!noting_) writeSharedString(std::string(type));
}

void Archiver::encodeValueOfObjCType(const char* type, const void* address) {
  const typedstream::Type t = typedstream::parseType(type);
  writeGroupType(type);
  writeValue(t, static_cast<const unsigned char*>(address));
}

void Archiver::encodeValuesOfObjCTypes(const char* types, std::span<const void* const> addresses) {
  const auto ts = typedstream::parseTypes(types);
  if (ts.size() != addresses.size())
    Exception::raise(InvalidArgumentException, std::string("the types \"") + types + "\" need " +
                                                   std::to_string(ts.size()) + " addresses");
  writeGroupType(types);
  for (std::size_t i = 0; i < ts.size(); ++i)
    writeValue(ts[i], static_cast<const unsigned char*>(addresses[i]));
}

void Archiver::encodeArrayOfObjCType(const char* type, std::size_t count, const void* address) {
  const std::string arrayType = "[" + std::to_string(count) + type + "]";
  encodeValueOfObjCType(arrayType.c_str(), address);
}

void Archiver::encodeObject(const Object* object) {
  writeGroupType("@");
  writeObject(object);
}

void Archiver::encodeConditionalObject(const Object* object) {
  if (noting_) return;
  const bool known = object && objects_.knows(object);
  encodeObject(known ? object : nullptr);
}

void Archiver::encodeBytes(const void* bytes, std::size_t length) {
  writeGroupType("+");
  if (!noting_) out_.counted(std::string_view(static_cast<const char*>(bytes), length));
}

void Archiver::writeValue(const typedstream::Type& t, const unsigned char* p) {
  if (t.code == '{') {
    for (std::size_t i = 0; i < t.fields.size(); ++i) writeValue(t.fields[i], p + t.offsets[i]);
  } else if (t.code == '[') {
    const typedstream::Type& e = t.fields[0];
    if (e.isRawByte() && e.size == 1) {
      if (!noting_) out_.bytes(p, t.count);
    } else {
      for (std::size_t i = 0; i < t.count; ++i) writeValue(e, p + i * e.size);
    }
  } else if (t.code == '@') {
    writeObject(reinterpret_cast<const Ref<Object>*>(p)->get());
  } else if (!noting_) {
    writeScalar(t.code, p);
  }
}

void Archiver::writeScalar(char code, const unsigned char* p) {
  switch (code) {
    case 'c':
    case 'C':
      out_.byte(*p);
      break;
    case 'B':
      out_.byte(*reinterpret_cast<const bool*>(p) ? 1 : 0);
      break;
    case 's':
      out_.integer(load<std::int16_t>(p));
      break;
    case 'S':
      out_.unsignedInteger(load<std::uint16_t>(p));
      break;
    case 'i':
    case 'l':
      out_.integer(load<std::int32_t>(p));
      break;
    case 'I':
    case 'L':
      out_.unsignedInteger(load<std::uint32_t>(p));
      break;
    case 'q':
      out_.integer(load<std::int64_t>(p));
      break;
    case 'Q':
      out_.unsignedInteger(load<std::uint64_t>(p));
      break;
    case 'f':
      out_.real(load<float>(p));
      break;
    case 'd':
      out_.real(load<double>(p));
      break;
    case '*':
      writeCString(*reinterpret_cast<const CString*>(p));
      break;
    case '%':
    case ':':
      writeSharedString(*reinterpret_cast<const CString*>(p));
      break;
    case '#':
      writeClass(load<const Class*>(p));
      break;
    default:
      typedstream::fail(std::string("cannot write type code ") + code);
  }
}

bool Archiver::writeReference(const void* key) {
  const std::int64_t number = objects_.numberOf(key);
  if (number == AddressTable::NoNumber) return false;
  out_.integer(number + typedstream::ReferenceBase);
  return true;
}

void Archiver::writeObject(const Object* object) {
  if (noting_) {
    note(object);
    return;
  }
  if (!object) {
    out_.byte(TagNil);
    return;
  }
  if (writeReference(object)) return;
  out_.byte(TagNew);
  objects_.setNumber(object, nextObject_++);
  keepAlive(object);
  writeClass(&object->classForCoder());
  object->encodeWithCoder(*this);
  out_.byte(TagEndOfObject);
}

void Archiver::writeClass(const Class* cls) {
  for (; cls; cls = archivedSuperclass(*cls)) {
    if (writeReference(cls)) return;
    out_.byte(TagNew);
    objects_.setNumber(cls, nextObject_++);
    writeSharedString(cls->name());
    out_.integer(cls->version());
  }
  out_.byte(TagNil);
}

void Archiver::writeSharedString(const CString& text) {
  if (!text) {
    out_.byte(TagNil);
    return;
  }
  auto [it, isNew] = strings_.try_emplace(*text, static_cast<std::int64_t>(strings_.size()));
  if (!isNew) {
    out_.integer(it->second + typedstream::ReferenceBase);
    return;
  }
  out_.byte(TagNew);
  out_.counted(*text);
}

// A C text takes a place of its own among the objects and holds a shared
// string; the same text again is a reference to that place.
void Archiver::writeCString(const CString& text) {
  if (!text) {
    out_.byte(TagNil);
    return;
  }
  auto [it, isNew] = cStrings_.try_emplace(*text, nextObject_);
  if (!isNew) {
    out_.integer(it->second + typedstream::ReferenceBase);
    return;
  }
  out_.byte(TagNew);
  ++nextObject_;
  writeSharedString(text);
}

std::int64_t Archiver::versionForClassName(std::string_view name) const {
  const Class* c = Class::named(name);
  return c ? c->version() : static_cast<std::int64_t>(NotFound);
}

namespace {
[[noreturn]] void raiseNotDecoding() {
  Exception::raise(InvalidArgumentException, "an archiver does not decode");
}
}  // namespace

void Archiver::decodeValueOfObjCType(const char*, void*) { raiseNotDecoding(); }
void Archiver::decodeValuesOfObjCTypes(const char*, std::span<void* const>) { raiseNotDecoding(); }
void Archiver::decodeArrayOfObjCType(const char*, std::size_t, void*) { raiseNotDecoding(); }
Ref<Object> Archiver::decodeObject() { raiseNotDecoding(); }
std::vector<unsigned char> Archiver::decodeBytes() { raiseNotDecoding(); }

}  // namespace ns
