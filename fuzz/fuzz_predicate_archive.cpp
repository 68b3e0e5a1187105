// Predicate archives of arbitrary bytes: the first byte picks the plain or
// the older system's unarchiver, the root object of the rest is read and,
// when it is a predicate, searched, written as text and copied, so that
// hostile layouts (wrong classes in fields, lists holding themselves) reach
// the predicate readers and everything that walks a predicate tree.
#include <cstddef>
#include <cstdint>

#include "Frameworks/Predicates/GenericPredicate.h"
#include "Frameworks/TQFoundation/TQNXCompatibleUnarchiver.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Unarchiver.h"
#include "fuzz/NoLeakDetection.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0) return 0;
  auto data = ns::Data::with(bytes + 1, size - 1);
  ns::Ref<ns::Object> root;
  try {
    root = (bytes[0] & 1) ? TQNXCompatibleUnarchiver::unarchiveObjectWithData(*data)
                          : ns::Unarchiver::unarchiveObjectWithData(*data);
  } catch (const ns::Exception&) {
    return 0;
  }
  if (auto* p = ns::as<GenericPredicate>(root.get())) {
    p->getAllPredicatesOfNameString("Note");
    p->getAllPredicatesOfWith("hasPredicateOfType:", ns::String::with("LIST"));
    p->intValueOf("E");
    auto text = ns::String::mutableWith("");
    p->appendToMathStringAndTabs(text, 0);
    p->copy();
  }
  return 0;
}
