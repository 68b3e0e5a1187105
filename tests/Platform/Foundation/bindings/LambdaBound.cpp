#include "Thing.h"

// The lambda's body happens to end in the right name; it still names no member.
void bind(ns::Class& c) {
  NS_CLASS_OPERATION(
      c, "total", +[] { return Thing::total(); });
}
