#include "Platform/Foundation/PropertyListXmlReader.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <pugixml.hpp>

#include "Platform/Foundation/Base64.h"
#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Number.h"
#include "Platform/Foundation/PropertyListEncoding.h"
#include "Platform/Foundation/PropertyListXmlWriter.h"

namespace ns {
namespace {

class XmlReader {
 public:
  XmlReader(std::string_view bytes, PropertyListMutability m,
            PropertyListXmlReader::SkippedValue skipped)
      : builder_(bytes, m), skipped_(std::move(skipped)) {
    builder_.setFormName("XML property list");
  }

  Ref<Object> read(std::string_view bytes) {
    // The parser lets through characters that XML refuses.
    if (const std::size_t bad = offsetXmlCannotCarry(bytes); bad != std::string_view::npos)
      builder_.fail(bad, bytes[bad] == '\xEF' ? "a noncharacter, which XML does not allow"
                                              : format("the control character 0x%02X, which XML "
                                                       "does not allow",
                                                       static_cast<unsigned char>(bytes[bad])));
    pugi::xml_document doc;
    // Whitespace-only text is kept so that a string of blanks survives;
    // containers skip it below. References are decoded here, not by the
    // parser, so that each is checked.
    const unsigned options = (pugi::parse_default & ~pugi::parse_escapes) | pugi::parse_ws_pcdata;
    const auto result = doc.load_buffer(bytes.data(), bytes.size(), options, pugi::encoding_utf8);
    if (!result) {
      const auto at = static_cast<std::size_t>(result.offset);
      // A fault after which no markup ends: the text stops inside a tag or
      // before its elements close.
      if (result.status != pugi::status_no_document_element &&
          (at >= bytes.size() || bytes.find('>', at + 1) == std::string_view::npos))
        builder_.fail(bytes.size(), "the XML text ends early");
      builder_.fail(at, result.description());
    }
    pugi::xml_node root = onlyElement(doc);
    if (!root) builder_.fail(0, "no property list element");
    if (std::strcmp(root.name(), "plist") == 0) {
      pugi::xml_node value = onlyElement(root);
      if (!value) builder_.fail(offsetOf(root), "plist element holds no object");
      return object(value);
    }
    return object(root);
  }

 private:
  static std::size_t offsetOf(pugi::xml_node n) {
    const auto o = n.offset_debug();
    return o < 0 ? 0 : static_cast<std::size_t>(o);
  }

  static bool isBlank(std::string_view s) {
    return s.find_first_not_of(" \t\n\r") == std::string_view::npos;
  }

  // The character a reference's name (between '&' and ';') stands for;
  // false for a name that is none, which then stays as written. A character
  // reference to a character XML does not allow is refused.
  bool appendReference(std::string& out, std::string_view name, pugi::xml_node at) {
    static const std::pair<std::string_view, char> named[] = {
        {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto& [n, ch] : named) {
      if (name != n) continue;
      out += ch;
      return true;
    }
    if (name.size() < 2 || name[0] != '#') return false;
    const bool hex = name[1] == 'x';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    std::uint32_t cp = 0;
    const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
    if (digits.empty() || r.ec != std::errc() || r.ptr != digits.data() + digits.size())
      return false;
    if (!isXmlCharacter(cp))
      builder_.fail(offsetOf(at), "the reference &" + std::string(name) +
                                      "; stands for a character XML does not allow");
    PropertyListBuilder::appendUtf8(out, cp);
    return true;
  }

  // A text piece as it reads: references decoded in text, CDATA as it stands.
  std::string decoded(pugi::xml_node c) {
    const std::string_view raw = c.value();
    if (c.type() == pugi::node_cdata) return std::string(raw);
    std::string out;
    for (std::size_t at = 0; at < raw.size();) {
      const std::size_t amp = raw.find('&', at);
      out += raw.substr(at, amp - at);
      if (amp == std::string_view::npos) break;
      const std::size_t semicolon = raw.find(';', amp);
      if (semicolon == std::string_view::npos ||
          !appendReference(out, raw.substr(amp + 1, semicolon - amp - 1), c)) {
        out += '&';
        at = amp + 1;
      } else {
        at = semicolon + 1;
      }
    }
    return out;
  }

  // The element children of a container; stray text is an error.
  std::vector<pugi::xml_node> elements(pugi::xml_node parent) {
    std::vector<pugi::xml_node> out;
    for (pugi::xml_node c : parent.children()) {
      switch (c.type()) {
        case pugi::node_element:
          out.push_back(c);
          break;
        case pugi::node_pcdata:
        case pugi::node_cdata:
          if (!isBlank(decoded(c)))
            builder_.fail(offsetOf(c), "unexpected text in <" + std::string(parent.name()) + ">");
          break;
        default:
          break;  // comments, processing instructions
      }
    }
    return out;
  }

  pugi::xml_node onlyElement(pugi::xml_node parent) {
    auto children = elements(parent);
    if (children.size() > 1) builder_.fail(offsetOf(children[1]), "more than one object");
    return children.empty() ? pugi::xml_node() : children.front();
  }

  // The text content of a leaf element (text and CDATA pieces joined).
  std::string text(pugi::xml_node n) {
    std::string out;
    for (pugi::xml_node c : n.children()) {
      if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
        out += decoded(c);
      else if (c.type() == pugi::node_element)
        builder_.fail(offsetOf(c),
                      "unexpected element <" + std::string(c.name()) + "> in <" + n.name() + ">");
    }
    return out;
  }

  Ref<Object> object(pugi::xml_node n) {
    const auto level = builder_.nest(offsetOf(n));
    const std::string_view name = n.name();
    if (name == "dict") return dictionary(n);
    if (name == "array") {
      std::vector<Ref<Object>> items;
      for (pugi::xml_node c : elements(n))
        if (Ref<Object> item = element(c)) items.push_back(item);
      return builder_.array(std::move(items));
    }
    if (name == "string") return builder_.string(text(n));
    if (name == "integer") return integer(n);
    if (name == "real") return real(n);
    if (name == "true" || name == "false") {
      if (!text(n).empty()) builder_.fail(offsetOf(n), "<" + std::string(name) + "> holds text");
      return Number::withSigned('B', name == "true");
    }
    if (name == "data") {
      auto bytes = base64Decode(text(n));
      if (!bytes) builder_.fail(offsetOf(n), "malformed base64 in <data>");
      return make<Data>(std::move(*bytes));
    }
    if (name == "date") {
      const auto seconds = Date::secondsFromIso8601(text(n));
      if (!seconds) builder_.fail(offsetOf(n), "malformed <date>");
      return Date::withTimeIntervalSinceReferenceDate(*seconds);
    }
    builder_.fail(offsetOf(n), "unknown element <" + std::string(name) + ">");
  }

  // An element of a container. A leaf that cannot be read is passed over,
  // and said why, when the caller takes what can be read.
  Ref<Object> element(pugi::xml_node n) {
    const std::string_view name = n.name();
    if (!skipped_ || name == "dict" || name == "array") return object(n);
    try {
      return object(n);
    } catch (const Exception& e) {
      skipped_(e.reason());
      return nullptr;
    }
  }

  Ref<Object> dictionary(pugi::xml_node n) {
    auto d = builder_.dictionary();
    const auto children = elements(n);
    for (std::size_t i = 0; i < children.size(); i += 2) {
      if (std::strcmp(children[i].name(), "key") != 0)
        builder_.fail(offsetOf(children[i]), "<key> expected in <dict>");
      if (i + 1 == children.size())
        builder_.fail(offsetOf(children[i]), "<key> without a value in <dict>");
      if (Ref<Object> value = element(children[i + 1]))
        d->setObjectForKey(value.get(), builder_.string(text(children[i])).get());
    }
    return builder_.finish(d);
  }

  Ref<Object> integer(pugi::xml_node n) {
    const std::string t = text(n);
    const char* b = t.data();
    const char* e = b + t.size();
    const bool plus = b != e && *b == '+';
    if (plus) ++b;
    if (!plus && b != e && *b == '-') {
      std::int64_t v;
      const auto r = std::from_chars(b, e, v);
      if (r.ec == std::errc() && r.ptr == e) return Number::withLongLong(v);
    } else {
      std::uint64_t v;
      const auto r = std::from_chars(b, e, v);
      if (r.ec == std::errc() && r.ptr == e && b != e)
        return v <= static_cast<std::uint64_t>(INT64_MAX)
                   ? Number::withLongLong(static_cast<std::int64_t>(v))
                   : Number::withUnsignedLongLong(v);
    }
    builder_.fail(offsetOf(n), "malformed <integer> \"" + t + "\"");
  }

  Ref<Object> real(pugi::xml_node n) {
    const std::string t = text(n);
    char* end = nullptr;
    const double v = strtodC(t.c_str(), &end);
    if (t.empty() || end != t.c_str() + t.size())
      builder_.fail(offsetOf(n), "malformed <real> \"" + t + "\"");
    return Number::withDouble(v);
  }

  PropertyListBuilder builder_;
  PropertyListXmlReader::SkippedValue skipped_;
};

}  // namespace

Ref<Object> PropertyListXmlReader::read(std::string_view bytes, PropertyListMutability mutability,
                                        SkippedValue skipped) {
  std::string storage;
  const std::string_view text = PropertyListEncoding::utf8(bytes, storage);
  return XmlReader(text, mutability, std::move(skipped)).read(text);
}

}  // namespace ns
