#pragma once
// Writes property lists (texts, numbers, data, dates, arrays and
// dictionaries with text keys) in the platform's XML form, tab-indented.
// Any other object, or a structure nested deeper than a reader accepts
// (a cycle), raises NSInvalidArgumentException.

#include <string>

#include "Platform/Foundation/Object.h"

namespace ns {

class PropertyListXmlWriter {
 public:
  static std::string write(const Object* plist);
};

// Escapes text for XML character data: & < > and control characters.
void appendXmlEscaped(std::string& out, std::string_view text);

}  // namespace ns
