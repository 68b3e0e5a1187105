#pragma once
// The text encodings of property-list files, read before either form is
// parsed: UTF-8 (a byte-order mark is kept for the readers to skip), UTF-16
// with a byte-order mark or with an XML declaration written in UTF-16, and,
// for the XML form, the encoding its declaration names (UTF-8, UTF-16,
// ISO-8859-1, US-ASCII). Bytes that are not text in that encoding raise
// ParseErrorException at their offset; a binary property list, UTF-32 and
// other encodings are refused as the forms they are.

#include <string>
#include <string_view>

namespace ns {

class PropertyListEncoding {
 public:
  // The input as UTF-8: the bytes themselves when they are UTF-8 already,
  // else their conversion, kept in storage.
  static std::string_view utf8(std::string_view bytes, std::string& storage);
};

}  // namespace ns
