#pragma once
// Loading a layout from whichever framework holds it, with an owner whose
// outlets the layout connects.

#include "Platform/Foundation/Class.h"

// Searches the frameworks' layouts in the order the frameworks registered
// them and loads the first layout of that name ("Progress.nib"; the extension
// may be left out) with the external name table "NSOwner" -> owner. Answers
// whether loading succeeded; false when no framework holds the layout.
extern "C" bool tqLoadNibNamedFu(const char* nibName, ns::Object* owner);

class NSBundleTq : public ns::Object {
  NS_CLASS(NSBundleTq)
 public:
  // The class operation tqLoadNibNamed:owner:, which is tqLoadNibNamedFu.
  static bool tqLoadNibNamedOwner(const char* nibName, ns::Object* owner) {
    return tqLoadNibNamedFu(nibName, owner);
  }
};
