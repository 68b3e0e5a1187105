/*
 * Renders an object graph as indented text, letting a table choose the format of the objects that
 * support one. The central function dispatches on the object's kind and calls itself for the
 * elements with the same table, while the helpers add brackets, separators and indentation. Each
 * level indents the finished text of the level below, so no depth has to be passed along.
 */
#include "Figurel/FormatTable.h"

#include "Platform/Foundation/CountedSet.h"
#include "Platform/Foundation/Set.h"
#include "Platform/Foundation/String.h"

namespace figurel {

namespace {

// Indents every line after the first by one level, so nested containers nest.
std::string indented(const std::string& text) {
  // Only text after a line break is indented here, and the caller places the first line: "a\nb"
  // becomes "a\n    b".
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '\n') out += "    ";
  }
  return out;
}

template <class Items, class Render>
std::string block(const char* open, const char* close, const Items& items, Render render) {
  if (items.empty()) return std::string(open) + close;
  std::string out = std::string(open) + "\n";
  bool first = true;
  for (const auto& item : items) {
    // The comma is written before each element but the first, so none trails the last.
    if (!first) out += ",\n";
    first = false;
    out += "    " + indented(render(item));
  }
  return out + "\n" + close;
}

}  // namespace

std::string descriptionWithLocale(const ns::Object* object, const ns::Dictionary* table) {
  if (!object) return "(null)";
  // Tested before the container kinds, so an object with its own table rendering uses it even if
  // it is also a container.
  if (const auto* d = dynamic_cast<const TableDescribing*>(object))
    return d->descriptionWithLocale(table);
  auto element = [table](const ns::Ref<ns::Object>& o) { return descriptionWithLocale(o, table); };
  if (const auto* a = ns::as<ns::Array>(object)) return block("(", ")", a->items(), element);
  if (const auto* s = ns::as<ns::Set>(object)) return block("{(", ")}", s->members(), element);
  if (const auto* s = ns::as<ns::CountedSet>(object))
    return block("{(", ")}", s->members(), element);
  if (const auto* d = ns::as<ns::Dictionary>(object)) {
    if (d->entries().empty()) return "{}";
    std::string out = "{\n";
    // Key and value are indented as one text, so a nested value lines up under its key. Unlike the
    // list elements, each entry ends with its own semicolon, the last included.
    for (const auto& [key, value] : d->entries())
      out += "    " +
             indented(descriptionWithLocale(key, table) + " = " +
                      descriptionWithLocale(value, table)) +
             ";\n";
    return out + "}";
  }
  return ns::elementDescription(*object);
}

std::string formatForClass(const ns::Dictionary* table, std::string_view className,
                           std::string_view fallback) {
  // An entry that is not a text counts as absent and gives the fallback.
  if (table)
    if (const auto* s = ns::as<ns::String>(table->objectForKey(className))) return s->str();
  return std::string(fallback);
}

}  // namespace figurel
