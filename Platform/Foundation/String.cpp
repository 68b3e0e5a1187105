#include "Platform/Foundation/String.h"

#include <unordered_set>

#include "Platform/Foundation/Exception.h"

namespace ns {

Class& String::staticClass() {
  static Class& c = Class::registerClass("NSString", &Object::staticClass(), 1,
                                         [] { return Ref<Object>(make<String>()); });
  return c;
}

Class& String::mutableStaticClass() {
  static Class& c = Class::registerClass("NSMutableString", &staticClass(), 1,
                                         [] { return Ref<Object>(make<String>("", true)); });
  return c;
}

static const ClassRegistrar stringRegistrar{&String::staticClass};
static const ClassRegistrar mutableStringRegistrar{&String::mutableStaticClass};

Class& String::classObject() const { return mutable_ ? mutableStaticClass() : staticClass(); }

String* String::empty() {
  static String* e = make<String>().leak();
  return e;
}

Ref<String> String::tqStringWithCString(const char* text) {
  if (!text) return Ref<String>(empty());
  std::string_view bytes(text);
  if (!isValidUtf8(bytes)) return nullptr;
  return with(bytes);
}

std::size_t String::length() const {
  std::size_t units = 0;
  for (unsigned char ch : text_) {
    if ((ch & 0xC0) != 0x80) ++units;  // a lead byte starts a code point
    if ((ch & 0xF8) == 0xF0) ++units;  // four-byte sequences need a surrogate pair
  }
  return units;
}

void String::requireMutable() const {
  if (!mutable_)
    Exception::raise(InternalInconsistencyException, "mutating method sent to immutable object");
}

void String::setString(std::string text) {
  requireMutable();
  text_ = std::move(text);
}

void String::append(std::string_view text) {
  requireMutable();
  text_.append(text);
}

bool String::isEqual(const Object* other) const {
  if (other == this) return true;
  const auto* s = as<String>(other);
  return s && s->text_ == text_;
}

std::size_t String::hash() const { return std::hash<std::string>{}(text_); }

Ref<Object> String::copy() const {
  if (!mutable_) return Ref<Object>(const_cast<String*>(this));
  return make<String>(text_);
}

Ref<Object> String::mutableCopy() const { return make<String>(text_, true); }

bool isBarePlistCharacter(unsigned char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
         ch == '_' || ch == '$' || ch == '+' || ch == '/' || ch == ':' || ch == '.' || ch == '-';
}

std::string quotedPlistString(std::string_view text) {
  // A bare "//" or "/*" would read back as the start of a comment.
  bool needsQuotes = text.empty() || text.find("//") != std::string_view::npos ||
                     text.find("/*") != std::string_view::npos;
  for (unsigned char ch : text)
    if (!isBarePlistCharacter(ch)) needsQuotes = true;
  if (!needsQuotes) return std::string(text);
  std::string out = "\"";
  for (unsigned char ch : text) {
    switch (ch) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (ch < 0x20) {
          static const char digits[] = "01234567";
          out += '\\';
          out += digits[(ch >> 6) & 7];
          out += digits[(ch >> 3) & 7];
          out += digits[ch & 7];
        } else {
          out += static_cast<char>(ch);
        }
    }
  }
  out += '"';
  return out;
}

std::string elementDescription(const Object& element) {
  const auto* s = as<String>(&element);
  return s ? quotedPlistString(s->str()) : element.description();
}

namespace {

constexpr int maxDescriptionDepth = 512;
constexpr std::size_t maxRepeats = std::size_t(1) << 16;
// The description under way: how deep it is, the containers it is within,
// those it wrote, and how many it wrote again.
int descriptionDepth = 0;
std::unordered_set<const Object*> within, described;
std::size_t repeats = 0;

}  // namespace

ContainerDescription::ContainerDescription(const Object& container) : container_(&container) {
  const bool again = !described.insert(&container).second;
  elided_ = descriptionDepth >= maxDescriptionDepth || within.count(&container) ||
            (again && ++repeats > maxRepeats);
  if (!elided_) within.insert(&container);
  ++descriptionDepth;
}

ContainerDescription::~ContainerDescription() {
  if (!elided_) within.erase(container_);
  if (--descriptionDepth > 0) return;
  described.clear();
  repeats = 0;
}

std::size_t invalidUtf8Offset(std::string_view bytes) {
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  while (i < n) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    std::size_t len;
    std::uint32_t cp;
    if (b < 0x80) {
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      len = 2;
      cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      len = 3;
      cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      len = 4;
      cp = b & 0x07;
    } else {
      return i;
    }
    if (i + len > n) return i;
    for (std::size_t k = 1; k < len; ++k) {
      const auto c = static_cast<unsigned char>(bytes[i + k]);
      if ((c & 0xC0) != 0x80) return i;
      cp = (cp << 6) | (c & 0x3F);
    }
    static const std::uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return i;
    i += len;
  }
  return std::string_view::npos;
}

std::string printableText(std::string_view bytes) {
  auto hex = [](std::string& out, char c) {
    static const char digits[] = "0123456789ABCDEF";
    const auto b = static_cast<unsigned char>(c);
    out += "0x";
    out += digits[b >> 4];
    out += digits[b & 15];
  };
  std::string out;
  while (!bytes.empty()) {
    const std::size_t bad = invalidUtf8Offset(bytes);
    for (char c : bytes.substr(0, bad)) {
      const auto b = static_cast<unsigned char>(c);
      if (b < 0x20 || b == 0x7F)
        hex(out, c);
      else
        out += c;
    }
    if (bad == std::string_view::npos) break;
    hex(out, bytes[bad]);
    bytes.remove_prefix(bad + 1);
  }
  return out;
}

}  // namespace ns
