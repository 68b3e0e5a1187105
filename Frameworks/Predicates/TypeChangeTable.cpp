#include "Frameworks/Predicates/TypeChangeTable.h"

const TypeRule* TypeChangeTable::ruleFor(std::string_view requested) const {
  for (const TypeRule& rule : rules_)
    if (rule.type == requested) return &rule;
  return nullptr;
}

bool TypeChangeTable::canChange(std::string_view current, const char* requested) const {
  if (!requested) return false;
  if (!current.empty() && current == requested) return true;
  const TypeRule* rule = ruleFor(requested);
  return rule && rule->canChange;
}

TypeChange TypeChangeTable::change(std::string_view current, const char* requested) const {
  if (!requested) return TypeChange::Refuse;
  if (!current.empty() && current == requested) return TypeChange::Keep;
  const TypeRule* rule = ruleFor(requested);
  return rule ? rule->change : TypeChange::Refuse;
}
