#pragma once
// Reading Lisp text into property lists: a parenthesised list becomes the
// array of its elements (nested lists nested arrays, atoms texts). With
// decodeCyclicMacro set, unquoted atoms beginning with "#" are reader
// labels: "#n=" in front of an element defines label n, "#n#" stands for
// the element defined under n (shared, acyclic structure), and "#na" (a
// Common Lisp array prefix) is ignored.
//
// Malformed labels are reported through the log ("Wrong Macro: %s" and its
// kin) and make the whole read answer null, as do unparsable texts and a
// list that fails anywhere inside.

#include <string_view>

#include "Platform/Foundation/Array.h"
#include "Platform/Foundation/Dictionary.h"

struct elt;

class TQLisp2PropertyList : public ns::Object {
  NS_CLASS(TQLisp2PropertyList)
 public:
  // Nesting deeper than this is refused rather than risking the stack.
  static constexpr int maxDepth = 512;

  // The shared converter, made on first use.
  static TQLisp2PropertyList* globalConverter();
  // The shared converter's plistForLispString with its current setting.
  static ns::Ref<ns::Array> sharedPlistForLispString(std::string_view text);
  // Reads with labels, restoring the shared converter's setting after.
  static ns::Ref<ns::Array> plistForCyclicLispString(std::string_view text);

  // The array of the first expression's elements (an empty array for a lone
  // atom); null for an empty, unbalanced or malformed text.
  ns::Ref<ns::Array> plistForLispString(std::string_view text);
  // The array of one list level, given its first node; null on failure.
  ns::Ref<ns::Array> plistFromSExp(const elt* first);

  bool decodeCyclicMacro() const { return decodeCyclicMacro_; }
  void setDecodeCyclicMacro(bool on) { decodeCyclicMacro_ = on; }

 private:
  ns::Ref<ns::Array> level(const elt* first, int depth);
  bool decodeCyclicMacro_ = false;
  ns::Ref<ns::Dictionary> cyclicStructs_ = ns::Dictionary::mutableDictionary();
};
