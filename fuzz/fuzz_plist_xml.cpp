// The XML property-list reader on arbitrary bytes. What it accepts must
// write back in both forms and read again without error; only a text that
// XML cannot carry (read from a character reference) may be refused by the
// XML writer, and then clearly.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/PropertyListTextWriter.h"
#include "Platform/Foundation/PropertyListXmlReader.h"
#include "Platform/Foundation/PropertyListXmlWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(bytes), size);
  ns::Ref<ns::Object> plist;
  try {
    plist = ns::PropertyListXmlReader::read(input, ns::PropertyListMutability::MutableContainers);
  } catch (const ns::Exception&) {
    return 0;
  }
  ns::PropertyListTextWriter::write(plist.get());
  std::string xml;
  try {
    xml = ns::PropertyListXmlWriter::write(plist.get());
  } catch (const ns::Exception& e) {
    if (e.name() != ns::InvalidArgumentException ||
        e.reason().find("cannot carry") == std::string::npos)
      std::abort();
    return 0;
  }
  ns::PropertyListXmlReader::read(xml);
  return 0;
}
