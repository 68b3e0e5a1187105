#pragma once
// Reads the XML form of property lists: a <plist> element (or a bare value
// element) holding one of dict, array, string, integer, real, true, false,
// data (base64) and date. Malformed input raises ParseErrorException naming
// the line and offset; given skipped, a reader that takes what can be read
// passes over a leaf inside a container that cannot be read (an integer
// beyond 64 bits, an unknown element) and hands skipped the reason.

#include <functional>
#include <string>
#include <string_view>

#include "Platform/Foundation/PropertyListBuilder.h"

namespace ns {

class PropertyListXmlReader {
 public:
  using SkippedValue = std::function<void(const std::string& reason)>;
  static Ref<Object> read(std::string_view bytes,
                          PropertyListMutability mutability = PropertyListMutability::Immutable,
                          SkippedValue skipped = {});
};

}  // namespace ns
