#pragma once
// Reads the XML form of property lists: a <plist> element (or a bare value
// element) holding one of dict, array, string, integer, real, true, false,
// data (base64) and date. Malformed input raises ParseErrorException naming
// the line and offset.

#include <string_view>

#include "Platform/Foundation/PropertyListBuilder.h"

namespace ns {

class PropertyListXmlReader {
 public:
  static Ref<Object> read(std::string_view bytes,
                          PropertyListMutability mutability = PropertyListMutability::Immutable);
};

}  // namespace ns
