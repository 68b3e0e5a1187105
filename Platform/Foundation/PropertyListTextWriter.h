#pragma once
// Writes property lists in the old-style text form, indented by four blanks
// per level. Texts are bare or quoted as quotedPlistString makes them;
// numbers and dates are written as their description texts (the form reads
// every leaf back as a text). Any other object, or nesting deeper than a
// reader accepts (a cycle), raises NSInvalidArgumentException.

#include <string>

#include "Platform/Foundation/Object.h"

namespace ns {

class PropertyListTextWriter {
 public:
  static std::string write(const Object* plist);
};

}  // namespace ns
