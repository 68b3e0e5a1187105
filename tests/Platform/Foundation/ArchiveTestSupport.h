#pragma once
// Hand-written typed-stream bytes for archive tests: pairs of hex digits and
// 'quoted' ASCII text, separated by blanks, so fixtures read like the layouts
// in docs/archives.md.

#include <cctype>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Exception.h"

namespace archivetest {

inline std::string bytes(std::string_view spec) {
  std::string out;
  for (std::size_t i = 0; i < spec.size();) {
    const char c = spec[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '\'') {
      const std::size_t end = spec.find('\'', i + 1);
      if (end == std::string_view::npos) throw std::invalid_argument("unterminated text");
      out.append(spec.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      out.push_back(static_cast<char>(std::stoi(std::string(spec.substr(i, 2)), nullptr, 16)));
      i += 2;
    }
  }
  return out;
}

inline ns::Ref<ns::Data> streamData(std::string_view spec) { return ns::Data::with(bytes(spec)); }

// The macOS header (streamer 4, "streamtyped", system 1000) and the NeXTSTEP one.
inline constexpr std::string_view MacHeader = "04 0b 'streamtyped' 81 e8 03 ";
inline constexpr std::string_view NeXTHeader = "04 0b 'typedstream' 81 03 e8 ";

inline std::string hex(const ns::Data& d) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : d.bytes()) {
    if (!out.empty()) out += ' ';
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

inline std::string hexOf(std::string_view spec) { return hex(*streamData(spec)); }

// Runs f and answers the reason of the ns::Exception it raises ("" when none).
template <class F>
std::string reasonOf(F&& f) {
  try {
    f();
  } catch (const ns::Exception& e) {
    return e.name() + ": " + e.reason();
  }
  return "";
}

// Runs f and answers the ns::Exception it raises, none when it raises none.
template <class F>
std::optional<ns::Exception> errorOf(F&& f) {
  try {
    f();
  } catch (const ns::Exception& e) {
    return e;
  }
  return std::nullopt;
}

}  // namespace archivetest
