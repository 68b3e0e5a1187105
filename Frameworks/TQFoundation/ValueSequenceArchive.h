#pragma once
// An archive of consecutive scalar values and nothing else (no class, key,
// header or count): one value group per value, "d" (64-bit real) or "i"
// (32-bit signed integer), written by the platform's archiver and read by
// the compatible unarchiver, so archives of the older NeXTSTEP system open
// too. The reader is told the types it expects and decodes every value
// before it answers: a short, mistyped or unreadable archive raises with the
// byte offset reached, and the caller has nothing half read to undo.

#include <string_view>
#include <vector>

#include "Platform/Foundation/Data.h"

class ValueSequenceArchive {
 public:
  // One value per character of types, 'd' or 'i'; integers come back exact.
  // Bytes after the last value are not read.
  static std::vector<double> decode(const ns::Data& data, std::string_view types);
  // values holds one value per character of types; an "i" value is rounded.
  static ns::Ref<ns::Data> encode(std::string_view types, const std::vector<double>& values);
};
