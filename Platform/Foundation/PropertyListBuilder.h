#pragma once
// What both property-list readers share: making the objects with the
// mutability asked for, bounding the nesting of hostile input, and failing
// with an error that names the line and offset of the fault.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/Dictionary.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/ScopeExit.h"
#include "Platform/Foundation/String.h"

namespace ns {

enum class PropertyListMutability { Immutable, MutableContainers, MutableContainersAndLeaves };

class PropertyListBuilder {
 public:
  // Deeper nesting than this is refused rather than risking the stack.
  static constexpr int maxDepth = 512;

  PropertyListBuilder(std::string_view input, PropertyListMutability mutability)
      : input_(input), mutability_(mutability) {}

  Ref<Object> string(std::string text) const;
  Ref<Array> array(std::vector<Ref<Object>> items) const;
  Ref<Dictionary> dictionary() const;
  // Seals a dictionary filled through dictionary() when containers stay immutable.
  Ref<Object> finish(Ref<Dictionary> d) const;

  // Raises ParseErrorException at the offset:
  // "<form> property list, line L: what at byte offset O".
  [[noreturn]] void fail(std::size_t offset, const std::string& what) const;
  void setFormName(std::string name) { formName_ = std::move(name); }

  // Appends the code point as UTF-8 (escapes and character references).
  static void appendUtf8(std::string& out, std::uint32_t codePoint);

  // Checks the writers share: nesting (a cycle would never end), text keys
  // and the kinds of objects a property list may hold.
  static void checkWriteDepth(int depth);
  static const String& keyText(const Object* key);
  [[noreturn]] static void notAPropertyList(const Object* o);

  // Counts one level of nesting until the answer goes; raises past maxDepth.
  [[nodiscard]] auto nest(std::size_t offset) {
    if (depth_ >= maxDepth) fail(offset, "nested too deeply");
    ++depth_;
    return scopeExit([this] { --depth_; });
  }

 private:
  std::string_view input_;
  PropertyListMutability mutability_;
  std::string formName_ = "property list";
  int depth_ = 0;
};

}  // namespace ns
