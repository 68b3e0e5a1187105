// The old-style property-list reader on arbitrary bytes. What it accepts
// must write back and read again as an equal property list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/PropertyListTextReader.h"
#include "Platform/Foundation/PropertyListTextWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(bytes), size);
  ns::Ref<ns::Object> plist;
  try {
    plist = ns::PropertyListTextReader::read(input);
  } catch (const ns::Exception&) {
    return 0;
  }
  ns::Ref<ns::Object> again =
      ns::PropertyListTextReader::read(ns::PropertyListTextWriter::write(plist.get()));
  if (!again->isEqual(plist.get())) std::abort();
  return 0;
}
