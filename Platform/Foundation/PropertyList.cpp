#include "Platform/Foundation/PropertyList.h"

#include "Platform/Foundation/AtomicFile.h"
#include "Platform/Foundation/PropertyListEncoding.h"
#include "Platform/Foundation/PropertyListTextReader.h"
#include "Platform/Foundation/PropertyListTextWriter.h"
#include "Platform/Foundation/PropertyListXmlReader.h"
#include "Platform/Foundation/PropertyListXmlWriter.h"

namespace ns {

PropertyListFormat PropertyList::detectFormat(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  const auto start = bytes.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos || bytes[start] != '<') return PropertyListFormat::OpenStep;
  const std::string_view rest = bytes.substr(start + 1);
  if (rest.starts_with('?') || rest.starts_with('!') || rest.starts_with("plist"))
    return PropertyListFormat::Xml;
  return PropertyListFormat::OpenStep;  // <hex data>
}

Ref<Object> PropertyList::read(std::string_view bytes, PropertyListMutability mutability,
                               PropertyListFormat* format,
                               PropertyListXmlReader::SkippedValue skipped) {
  // Each reader decodes the bytes itself: a converted text would still
  // carry the declaration of its former encoding.
  std::string storage;
  const PropertyListFormat f = detectFormat(PropertyListEncoding::utf8(bytes, storage));
  if (format) *format = f;
  return f == PropertyListFormat::Xml
             ? PropertyListXmlReader::read(bytes, mutability, std::move(skipped))
             : PropertyListTextReader::read(bytes, mutability);
}

std::string PropertyList::write(const Object* plist, PropertyListFormat format) {
  return format == PropertyListFormat::Xml ? PropertyListXmlWriter::write(plist)
                                           : PropertyListTextWriter::write(plist);
}

Ref<Object> PropertyList::readFile(const std::string& path, PropertyListMutability mutability) {
  const auto bytes = AtomicFile::read(path);
  if (!bytes) return nullptr;
  return read(*bytes, mutability);
}

void PropertyList::writeFile(const std::string& path, const Object* plist,
                             PropertyListFormat format) {
  AtomicFile::write(path, write(plist, format));
}

}  // namespace ns
