// Old predicate-base archives of arbitrary bytes: an archive read whole has
// its predicates and weights named as the import names them, so every path
// from the bytes to the stored keys is reached.
#include <cstddef>
#include <cstdint>

#include "Application/OldPrediBaseArchive.h"
#include "Platform/Foundation/Exception.h"
#include "fuzz/NoLeakDetection.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  OldPrediBaseArchive archive;
  try {
    archive = OldPrediBaseArchive::read(*ns::Data::with(bytes, size));
  } catch (const ns::Exception&) {
    return 0;
  }
  for (std::uint32_t i = 0; i < archive.predicates->count(); ++i)
    if (auto* p = ns::as<GenericPredicate>(archive.predicates->getValueAt(i))) p->name();
  for (const auto& w : archive.weights) w->ombretteName();
  archive.score->count();
  return 0;
}
