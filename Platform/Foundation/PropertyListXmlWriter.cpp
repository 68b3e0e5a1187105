#include "Platform/Foundation/PropertyListXmlWriter.h"

#include <cmath>
#include <vector>

#include "Platform/Foundation/Array.h"
#include "Platform/Foundation/Base64.h"
#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Dictionary.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Number.h"
#include "Platform/Foundation/PropertyListBuilder.h"
#include "Platform/Foundation/String.h"

namespace ns {

void appendXmlEscaped(std::string& out, std::string_view text, XmlEscaping escaping) {
  const bool attribute = escaping == XmlEscaping::Attribute;
  for (unsigned char ch : text) {
    if (attribute && ch == '"') {
      out += "&quot;";
      continue;
    }
    if (attribute && ch == '\'') {
      out += "&apos;";
      continue;
    }
    switch (ch) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '\t':
      case '\n':
        out += static_cast<char>(ch);
        break;
      default:
        // Other control characters (a carriage return too, which readers
        // would fold into a line break) go as character references.
        if (ch < 0x20 || ch == 0x7F) {
          static const char digits[] = "0123456789ABCDEF";
          out += "&#x";
          if (ch >> 4) out += digits[ch >> 4];
          out += digits[ch & 15];
          out += ';';
        } else {
          out += static_cast<char>(ch);
        }
    }
  }
}

bool isXmlCharacter(std::uint32_t cp) {
  if (cp < 0x20) return cp == '\t' || cp == '\n' || cp == '\r';
  return cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF) && cp != 0xFFFE && cp != 0xFFFF;
}

std::size_t offsetXmlCannotCarry(std::string_view text) {
  if (const std::size_t bad = invalidUtf8Offset(text); bad != std::string_view::npos) return bad;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto ch = static_cast<unsigned char>(text[i]);
    if (ch < 0x20 && !isXmlCharacter(ch)) return i;
    if (ch == 0xEF && text.substr(i + 1, 1) == "\xBF" &&
        (text.substr(i + 2, 1) == "\xBE" || text.substr(i + 2, 1) == "\xBF"))
      return i;  // U+FFFE, U+FFFF
  }
  return std::string_view::npos;
}

namespace {

class XmlWriter {
 public:
  std::string out;

  void object(const Object* o, int depth) {
    PropertyListBuilder::checkWriteDepth(depth);
    indent(depth);
    if (const auto* s = as<String>(o)) return text("string", s->str());
    if (const auto* n = as<Number>(o)) return number(*n);
    if (const auto* d = as<Data>(o)) return leaf("data", base64Encode(d->data(), d->length()));
    if (const auto* t = as<Date>(o)) return leaf("date", t->iso8601());
    if (const auto* a = as<Array>(o)) {
      if (a->count() == 0) {
        out += "<array/>\n";
        return;
      }
      out += "<array>\n";
      std::size_t index = 0;
      for (const auto& item : *a) {
        path_.push_back(std::to_string(index++));
        object(item.get(), depth + 1);
        path_.pop_back();
      }
      indent(depth);
      out += "</array>\n";
      return;
    }
    if (const auto* d = as<Dictionary>(o)) return dictionary(*d, depth);
    PropertyListBuilder::notAPropertyList(o);
  }

 private:
  void indent(int depth) { out.append(static_cast<std::size_t>(depth), '\t'); }

  // A text leaf, refused when XML cannot carry it.
  void text(const char* tag, std::string_view text) {
    if (const std::size_t bad = offsetXmlCannotCarry(text); bad != std::string_view::npos) {
      std::string where = "the top level";
      if (!path_.empty()) {
        where = "\"";
        for (std::size_t i = 0; i < path_.size(); ++i) where += (i ? "/" : "") + path_[i];
        where += "\"";
      }
      Exception::raise(InvalidArgumentException,
                       std::string(tag) + " at " + where +
                           format(" holds the byte 0x%02X", static_cast<unsigned char>(text[bad])) +
                           " at " + std::to_string(bad) +
                           ", which an XML property list cannot carry");
    }
    leaf(tag, text);
  }

  void leaf(const char* tag, std::string_view text) {
    out += '<';
    out += tag;
    out += '>';
    appendXmlEscaped(out, text);
    out += "</";
    out += tag;
    out += ">\n";
  }

  void number(const Number& n) {
    if (n.objCType() == 'B') {
      out += n.boolValue() ? "<true/>\n" : "<false/>\n";
    } else if (!n.isReal()) {
      leaf("integer", n.description());
    } else {
      const double d = n.doubleValue();
      if (std::isnan(d))
        leaf("real", "nan");
      else if (std::isinf(d))
        leaf("real", d > 0 ? "+infinity" : "-infinity");
      else
        leaf("real", n.description());
    }
  }

  void dictionary(const Dictionary& d, int depth) {
    if (d.count() == 0) {
      out += "<dict/>\n";
      return;
    }
    out += "<dict>\n";
    for (const auto& [key, value] : d) {
      const String& k = PropertyListBuilder::keyText(key.get());
      path_.push_back(k.str());
      indent(depth + 1);
      text("key", k.str());
      object(value.get(), depth + 1);
      path_.pop_back();
    }
    indent(depth);
    out += "</dict>\n";
  }

  std::vector<std::string> path_;  // keys and indices down to the object written
};

}  // namespace

std::string PropertyListXmlWriter::write(const Object* plist) {
  XmlWriter w;
  w.out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n";
  w.object(plist, 0);
  w.out += "</plist>\n";
  return w.out;
}

}  // namespace ns
