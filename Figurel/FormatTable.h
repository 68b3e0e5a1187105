#pragma once
// Texts through a format table: in place of a locale, descriptionWithLocale
// takes a dictionary from class name ("EHTon", "Melodie", "MotivRelation") to
// a format text. Motif objects look up their own class name and fall back to
// their default format; lists, sets and dictionaries render in the old-style
// property-list manner, one element per line, and pass the table on.

#include <string>
#include <string_view>

#include "Platform/Foundation/Dictionary.h"

namespace figurel {

// What an object rendered through a table answers.
class TableDescribing {
 public:
  virtual std::string descriptionWithLocale(const ns::Dictionary* table) const = 0;

 protected:
  ~TableDescribing() = default;
};

// Any object (or null, "(null)") rendered through the table.
std::string descriptionWithLocale(const ns::Object* object, const ns::Dictionary* table);

// The table's format for a class name, or the fallback when it has none.
std::string formatForClass(const ns::Dictionary* table, std::string_view className,
                           std::string_view fallback);

}  // namespace figurel
