/*
 * Walks the values below the root depth first with its own stack and answers the indices that lead
 * to the first match. The stack holds one level more than the path, as the root has no index. The
 * second value of the root's first value gives {0, 1}.
 */
#include "Frameworks/Predicates/PredicatePath.h"

#include <unordered_set>

std::optional<std::vector<std::uint32_t>> pathToPredicate(const GenericPredicate& root,
                                                          const ns::Object* target) {
  if (!target || target == &root) return std::nullopt;
  struct Level {
    const GenericPredicate* predicate;
    std::uint64_t next;
  };
  std::unordered_set<const GenericPredicate*> seen{&root};
  std::vector<Level> levels{{&root, 0}};
  std::vector<std::uint32_t> path;
  // Depth first, without recursion: scores hold deep trees.
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next >= level.predicate->count()) {
      levels.pop_back();
      if (!path.empty()) path.pop_back();
      continue;
    }
    // Advanced before the descent: push_back may move the levels and leave this reference
    // dangling.
    const auto index = static_cast<std::uint32_t>(level.next++);
    ns::Object* value = level.predicate->getValueAt(index);
    if (value == target) {
      path.push_back(index);
      return path;
    }
    auto* child = ns::as<GenericPredicate>(value);
    if (child && seen.insert(child).second) {
      path.push_back(index);
      levels.push_back({child, 0});
    }
  }
  return std::nullopt;
}
