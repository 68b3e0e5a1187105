#pragma once
// The platform's text (NSString) and mutable text (NSMutableString): UTF-8
// held in a std::string. Equal by value; archived under the platform's names.

#include <string>
#include <string_view>

#include "Platform/Foundation/Class.h"

namespace ns {

class String : public Object {
 public:
  static Class& staticClass();         // NSString
  static Class& mutableStaticClass();  // NSMutableString
  Class& classObject() const override;

  String() = default;
  explicit String(std::string text, bool isMutable = false)
      : text_(std::move(text)), mutable_(isMutable) {}

  static Ref<String> with(std::string_view text) { return make<String>(std::string(text)); }
  static Ref<String> mutableWith(std::string_view text) {
    return make<String>(std::string(text), true);
  }
  // The shared empty text.
  static String* empty();
  // tqStringWithCString: the shared empty text for null; null when the bytes
  // are not valid UTF-8; else a new text of the bytes.
  static Ref<String> tqStringWithCString(const char* text);

  const std::string& str() const { return text_; }
  const char* UTF8String() const { return text_.c_str(); }
  std::size_t byteLength() const { return text_.size(); }
  // Length in UTF-16 code units, as the platform counts it.
  std::size_t length() const;
  bool isMutable() const { return mutable_; }

  // Mutation; raises on an immutable text.
  void setString(std::string text);
  void append(std::string_view text);

  bool isEqual(const Object* other) const override;
  std::size_t hash() const override;
  std::string description() const override { return text_; }
  Ref<Object> copy() const override;
  Ref<Object> mutableCopy() const override;

  // Archived in the platform's layout (ValueArchiving.cpp).
  void encodeWithCoder(Coder& coder) const override;
  Ref<Object> initWithCoder(Coder& coder) override;
  int compare(const String& other) const { return text_.compare(other.text_); }

 private:
  void requireMutable() const;
  std::string text_;
  bool mutable_ = false;
};

// The old-style property-list form of a text: bare when it is made of
// letters, digits and _$+/:.- only, otherwise quoted with backslash escapes.
std::string quotedPlistString(std::string_view text);
// The description of an element of a collection: a text in its old-style
// form (quoted where needed), anything else its own description.
std::string elementDescription(const Object& element);
// Held by a container's description while it writes its elements, so that
// every description ends and stays as long as its parts: a container met
// again within itself (a cycle), one nested deeper than 512 levels, and,
// once 65536 containers were written a second time in one description, any
// written before are "..." instead.
class ContainerDescription {
 public:
  explicit ContainerDescription(const Object& container);
  ~ContainerDescription();
  ContainerDescription(const ContainerDescription&) = delete;
  ContainerDescription& operator=(const ContainerDescription&) = delete;
  // Whether the container is to be written "...".
  bool elided() const { return elided_; }

 private:
  const Object* container_;
  bool elided_;
};
// Whether a character may stand in a bare (unquoted) old-style text.
bool isBarePlistCharacter(unsigned char ch);

// The offset of the first byte that does not begin a valid UTF-8 sequence,
// or npos when every byte does.
std::size_t invalidUtf8Offset(std::string_view bytes);
inline bool isValidUtf8(std::string_view bytes) {
  return invalidUtf8Offset(bytes) == std::string_view::npos;
}
// The bytes as a text that carries none of them raw: each control character
// (below 0x20, and 0x7F) and each byte outside valid UTF-8 is written 0xNN.
std::string printableText(std::string_view bytes);

}  // namespace ns
