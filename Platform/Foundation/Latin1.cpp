#include "Platform/Foundation/Latin1.h"

namespace ns {

std::string encodeLatin1(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    int length = lead < 0x80       ? 1
                 : lead >> 5 == 6  ? 2
                 : lead >> 4 == 14 ? 3
                 : lead >> 3 == 30 ? 4
                                   : 0;
    bool wellFormed = length > 0 && i + length <= utf8.size();
    for (int k = 1; wellFormed && k < length; ++k)
      wellFormed = (static_cast<unsigned char>(utf8[i + k]) & 0xC0) == 0x80;
    if (!wellFormed) {
      out += '?';
      ++i;
      continue;
    }
    if (length == 1)
      out += static_cast<char>(lead);
    else if (length == 2 && lead <= 0xC3)
      out += static_cast<char>(((lead & 0x1F) << 6) |
                               (static_cast<unsigned char>(utf8[i + 1]) & 0x3F));
    else
      out += '?';
    i += length;
  }
  return out;
}

std::string decodeLatin1(std::string_view latin1) {
  std::string out;
  out.reserve(latin1.size());
  for (const char c : latin1) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
    } else {
      out += static_cast<char>(0xC0 | (byte >> 6));
      out += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return out;
}

}  // namespace ns
