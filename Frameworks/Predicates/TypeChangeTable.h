#pragma once
// A class's rules for changing a type by name: whether canChangeTypeString
// accepts a requested type, and what changeTypeString does with it. Names
// compare exactly; the current type is always accepted and kept; a name
// without a rule is refused.

#include <span>
#include <string_view>

enum class TypeChange {
  Refuse,  // nothing changes; the change answers nothing
  Keep,    // nothing changes; the change answers the receiver
  Become,  // the type (or the value's kind) becomes the requested one
};

struct TypeRule {
  std::string_view type;
  bool canChange;
  TypeChange change;
};

class TypeChangeTable {
 public:
  constexpr explicit TypeChangeTable(std::span<const TypeRule> rules) : rules_(rules) {}

  // current may be empty (no type); requested may be null.
  bool canChange(std::string_view current, const char* requested) const;
  TypeChange change(std::string_view current, const char* requested) const;

 private:
  const TypeRule* ruleFor(std::string_view requested) const;
  std::span<const TypeRule> rules_;
};
