#pragma once
// ISO Latin 1 bytes to and from our UTF-8 texts. A character beyond Latin 1
// becomes "?", and so does a byte that is not well-formed UTF-8.

#include <string>
#include <string_view>

namespace ns {

std::string encodeLatin1(std::string_view utf8);
std::string decodeLatin1(std::string_view latin1);

}  // namespace ns
