#pragma once
// What the property-list layouts of the predicate classes share: the record
// of one shared-layout run and the entry keys. An entry is a dictionary:
// "att" (the name), "form" (the form's name; a form writes its own), "val"
// (a simple predicate's value text), "vals" (a compound predicate's child
// entries) and, in the shared layout, "ref" (the name the run registered).

#include "Frameworks/TQFoundation/TQAddressDictionary.h"
#include "Platform/Foundation/Dictionary.h"

// One shared-layout run: every predicate written, and the entries of the
// forms met (form name to entry).
struct _dictstruct {
  TQAddressDictionary* addresses;
  ns::Dictionary* forms;
};

namespace PredicatePropertyList {

inline constexpr const char* Att = "att";
inline constexpr const char* Form = "form";
inline constexpr const char* Val = "val";
inline constexpr const char* Vals = "vals";
inline constexpr const char* Ref = "ref";

}  // namespace PredicatePropertyList
