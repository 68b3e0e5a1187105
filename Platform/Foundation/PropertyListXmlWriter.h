#pragma once
// Writes property lists (texts, numbers, data, dates, arrays and
// dictionaries with text keys) in the platform's XML form, tab-indented.
// Any other object, a structure nested deeper than a reader accepts (a
// cycle), or a text XML cannot carry (not UTF-8, or holding a control
// character other than tab, line feed and carriage return, or U+FFFE,
// U+FFFF) raises NSInvalidArgumentException; the reason names the key.

#include <cstdint>
#include <string>

#include "Platform/Foundation/Object.h"

namespace ns {

class PropertyListXmlWriter {
 public:
  static std::string write(const Object* plist);
};

// Escapes text for XML: & < > and control characters, and for an
// attribute value the quotes too.
enum class XmlEscaping { CharacterData, Attribute };
void appendXmlEscaped(std::string& out, std::string_view text,
                      XmlEscaping escaping = XmlEscaping::CharacterData);

// Whether XML 1.0 allows the character: tab, line feed, carriage return,
// and U+0020 to U+10FFFF but the surrogates, U+FFFE and U+FFFF.
bool isXmlCharacter(std::uint32_t codePoint);
// The offset of the first byte of a text that XML 1.0 cannot carry (not
// UTF-8, or a character it does not allow), or npos.
std::size_t offsetXmlCannotCarry(std::string_view text);

}  // namespace ns
