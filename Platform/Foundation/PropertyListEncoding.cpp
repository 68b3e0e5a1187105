#include "Platform/Foundation/PropertyListEncoding.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/PropertyListBuilder.h"
#include "Platform/Foundation/String.h"

namespace ns {
namespace {

[[noreturn]] void refuse(std::size_t offset, const std::string& what) {
  Exception::raiseAt(ParseErrorException, offset, "property list: " + what);
}

enum class Unicode { Utf8, Utf16LE, Utf16BE };

Unicode byteOrderOf(std::string_view b) {
  // Binary lists hold NUL bytes (their trailer does); "bplist" alone may
  // begin an old-style text.
  if (b.starts_with("bplist") && b.find('\0') != std::string_view::npos)
    refuse(0, "a binary property list, a form that is not read");
  if (b.starts_with(std::string_view("\xFF\xFE\0\0", 4)) ||
      b.starts_with(std::string_view("\0\0\xFE\xFF", 4)))
    refuse(0, "UTF-32 text, an encoding that is not read");
  if (b.starts_with("\xFF\xFE") || b.starts_with(std::string_view("<\0?\0", 4)))
    return Unicode::Utf16LE;
  if (b.starts_with("\xFE\xFF") || b.starts_with(std::string_view("\0<\0?", 4)))
    return Unicode::Utf16BE;
  return Unicode::Utf8;
}

std::string fromUtf16(std::string_view b, bool bigEndian) {
  std::size_t i = b.starts_with(bigEndian ? "\xFE\xFF" : "\xFF\xFE") ? 2 : 0;
  if ((b.size() - i) % 2 != 0) refuse(b.size() - 1, "UTF-16 text of an odd number of bytes");
  auto unit = [&](std::size_t at) -> std::uint32_t {
    const auto hi = static_cast<unsigned char>(b[bigEndian ? at : at + 1]);
    const auto lo = static_cast<unsigned char>(b[bigEndian ? at + 1 : at]);
    return static_cast<std::uint32_t>(hi << 8 | lo);
  };
  std::string out;
  out.reserve(b.size() / 2);
  for (; i < b.size(); i += 2) {
    std::uint32_t cp = unit(i);
    if (cp >= 0xDC00 && cp <= 0xDFFF) refuse(i, "a lone UTF-16 low surrogate");
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      const std::uint32_t low = i + 2 < b.size() ? unit(i + 2) : 0;
      if (low < 0xDC00 || low > 0xDFFF) refuse(i, "a UTF-16 high surrogate without its low one");
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    }
    PropertyListBuilder::appendUtf8(out, cp);
  }
  return out;
}

// The encoding an XML declaration names, lowercased; empty without one.
std::string declaredEncoding(std::string_view b) {
  if (b.starts_with("\xEF\xBB\xBF")) b.remove_prefix(3);
  if (!b.starts_with("<?xml")) return {};
  const std::string_view declaration = b.substr(0, b.find("?>"));
  const std::size_t key = declaration.find("encoding");
  if (key == std::string_view::npos) return {};
  std::size_t at = declaration.find_first_of("\"'", key);
  if (at == std::string_view::npos) return {};
  const std::size_t end = declaration.find(declaration[at], at + 1);
  if (end == std::string_view::npos) return {};
  std::string name(declaration.substr(at + 1, end - at - 1));
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name;
}

std::string_view checkedUtf8(std::string_view b, const std::string& encoding) {
  const std::size_t bad = invalidUtf8Offset(b);
  if (bad != std::string_view::npos)
    refuse(bad,
           format("byte 0x%02X is not ", static_cast<unsigned char>(b[bad])) + encoding + " text");
  return b;
}

}  // namespace

std::string_view PropertyListEncoding::utf8(std::string_view bytes, std::string& storage) {
  switch (byteOrderOf(bytes)) {
    case Unicode::Utf16LE:
      return storage = fromUtf16(bytes, false);
    case Unicode::Utf16BE:
      return storage = fromUtf16(bytes, true);
    case Unicode::Utf8:
      break;
  }
  const std::string declared = declaredEncoding(bytes);
  if (declared.empty() || declared == "utf-8" || declared == "utf8")
    return checkedUtf8(bytes, "UTF-8");
  if (declared == "us-ascii" || declared == "ascii") {
    const auto high = std::find_if(bytes.begin(), bytes.end(),
                                   [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (high != bytes.end())
      refuse(static_cast<std::size_t>(high - bytes.begin()),
             format("byte 0x%02X is not US-ASCII text", static_cast<unsigned char>(*high)));
    return bytes;
  }
  if (declared == "iso-8859-1" || declared == "latin1" || declared == "latin-1" ||
      declared == "iso_8859-1") {
    storage.clear();
    for (unsigned char c : bytes) PropertyListBuilder::appendUtf8(storage, c);
    return storage;
  }
  if (declared.starts_with("utf-16"))
    refuse(0, "declared as UTF-16, but the bytes are not UTF-16 text");
  refuse(0, "the encoding \"" + declared + "\" is not read");
}

}  // namespace ns
