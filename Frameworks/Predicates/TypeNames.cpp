#include "Frameworks/Predicates/TypeNames.h"

#include <string>
#include <unordered_map>

#include "Platform/Foundation/String.h"

namespace TypeNames {

ns::String* text(std::string_view name) {
  // Leaked on purpose: borrowed answers must stay valid until the end.
  static auto* texts = new std::unordered_map<std::string, ns::String*>();
  auto it = texts->find(std::string(name));
  if (it == texts->end())
    it = texts->emplace(std::string(name), ns::String::with(name).leak()).first;
  return it->second;
}

}  // namespace TypeNames
