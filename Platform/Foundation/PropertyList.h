#pragma once
// Property lists in their two text forms, the XML form and the old-style
// text form: reading either (told apart by how the text begins), writing
// either, and files written atomically.
//
// Malformed input raises ParseErrorException ("NSParseErrorException") at
// the byte offset of the fault; its reason names the form and the line.

#include <optional>
#include <string>
#include <string_view>

#include "Platform/Foundation/PropertyListBuilder.h"
#include "Platform/Foundation/PropertyListXmlReader.h"

namespace ns {

enum class PropertyListFormat { Xml, OpenStep };

class PropertyList {
 public:
  // The form a UTF-8 text is in: XML when, after blanks and a byte-order
  // mark, it begins with '<' followed by '?', '!' or "plist". read() takes
  // the encodings of PropertyListEncoding.h.
  static PropertyListFormat detectFormat(std::string_view bytes);

  // Given skipped, XML takes what can be read (PropertyListXmlReader.h).
  static Ref<Object> read(std::string_view bytes,
                          PropertyListMutability mutability = PropertyListMutability::Immutable,
                          PropertyListFormat* format = nullptr,
                          PropertyListXmlReader::SkippedValue skipped = {});
  static std::string write(const Object* plist, PropertyListFormat format);

  // Null when the file cannot be read; raises when it is malformed.
  static Ref<Object> readFile(const std::string& path, PropertyListMutability mutability =
                                                           PropertyListMutability::Immutable);
  // Raises for a non-property-list object or a failed write; the old file
  // then stays as it was.
  static void writeFile(const std::string& path, const Object* plist,
                        PropertyListFormat format = PropertyListFormat::Xml);
};

}  // namespace ns
