#pragma once
// Base64 (RFC 4648, with padding) for the data elements of XML property lists
// and keyed archives.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ns {

std::string base64Encode(const unsigned char* bytes, std::size_t size);
// Blanks and line breaks are skipped; any other character outside the
// alphabet, or a wrong padding, answers nothing.
std::optional<std::vector<unsigned char>> base64Decode(std::string_view text);

}  // namespace ns
