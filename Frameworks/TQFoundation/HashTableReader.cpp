#include "Frameworks/TQFoundation/HashTableReader.h"

#include <cstdint>

#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/String.h"
#include "Platform/Foundation/Value.h"

NS_REGISTER_CLASS(HashTableReader, ns::Object, 0)

namespace {

[[noreturn]] void failRead(const std::string& reason) {
  ns::Exception::raise(ns::ArchiverArchiveInconsistency, reason);
}

const std::string& requireDescription(const ns::CString& description, const char* what) {
  if (!description) failRead(std::string("old table without ") + what + " type description");
  if (description->size() != 1 ||
      std::string_view("@*%cCsSiIlLqQfd").find((*description)[0]) == std::string_view::npos)
    failRead("old table with unsupported " + std::string(what) + " type \"" + *description + "\"");
  return *description;
}

template <class T>
ns::Ref<ns::Object> scalar(ns::Coder& coder, const std::string& type) {
  return ns::Value::of(type, coder.decodeValue<T>(type.c_str()));
}

}  // namespace

ns::Ref<ns::Object> HashTableReader::objectFromDecoderObjCType(ns::Coder& coder,
                                                               const std::string& type) const {
  if (type.size() != 1) failRead("unsupported type description \"" + type + "\"");
  switch (type[0]) {
    case '@':
      return coder.decodeObject();
    case '*':
    case '%': {
      const ns::CString text = coder.decodeValue<ns::CString>(type.c_str());
      if (!text) failRead("null C text in an old table");
      ns::Ref<ns::String> s = ns::String::tqStringWithCString(text->c_str());
      if (!s) failRead("C text in an old table is not UTF-8");
      return s;
    }
    case 'c':
      return scalar<std::int8_t>(coder, type);
    case 'C':
      return scalar<std::uint8_t>(coder, type);
    case 's':
      return scalar<std::int16_t>(coder, type);
    case 'S':
      return scalar<std::uint16_t>(coder, type);
    case 'i':
    case 'l':
      return scalar<std::int32_t>(coder, type);
    case 'I':
    case 'L':
      return scalar<std::uint32_t>(coder, type);
    case 'q':
      return scalar<std::int64_t>(coder, type);
    case 'Q':
      return scalar<std::uint64_t>(coder, type);
    case 'f':
      return scalar<float>(coder, type);
    case 'd':
      return scalar<double>(coder, type);
    default:
      failRead("unsupported type description \"" + type + "\"");
  }
}

ns::Ref<ns::Object> HashTableReader::initWithCoder(ns::Coder& coder) {
  std::int32_t n = 0;
  ns::CString keyType, valueType;
  coder.decodeValues(coder.versionForClassName("HashTable") == 0 ? "i**" : "i%%", &n, &keyType,
                     &valueType);
  const std::string& keys = requireDescription(keyType, "key");
  const std::string& values = requireDescription(valueType, "value");
  if (n < 0) failRead("old table with negative count " + std::to_string(n));
  coder.requireAvailable(2 * static_cast<std::uint64_t>(n));
  auto dictionary = ns::Dictionary::mutableDictionary();
  for (std::int32_t i = 0; i < n; ++i) {
    ns::Ref<ns::Object> key = objectFromDecoderObjCType(coder, keys);
    ns::Ref<ns::Object> value = objectFromDecoderObjCType(coder, values);
    dictionary->setObjectForKey(value.get(), key.get());
  }
  return dictionary;
}
