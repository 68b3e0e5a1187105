#pragma once
// One walk over the stemma's trees (daughters) and initial sets (elements):
// depth first from the starts, each node once, so a shared or looping node
// cannot make it run forever; it also tells whether some node came twice.

#include <unordered_set>
#include <vector>

#include "Platform/Foundation/Array.h"

// visit(node) answers true to stop; children(node) answers the node's
// array of child objects (all of type Node). Answers whether some node was
// reached a second time before the walk ended.
template <class Node, class Children, class Visit>
bool walkOnce(std::vector<const Node*> pending, Children children, Visit visit) {
  std::unordered_set<const Node*> seen;
  bool again = false;
  while (!pending.empty()) {
    const Node* node = pending.back();
    pending.pop_back();
    if (!seen.insert(node).second) {
      again = true;
      continue;
    }
    if (visit(node)) return again;
    for (const auto& child : children(*node).items())
      pending.push_back(static_cast<const Node*>(child.get()));
  }
  return again;
}
