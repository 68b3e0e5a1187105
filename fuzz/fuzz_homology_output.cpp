// The reading of a homology program's output on arbitrary bytes, decoded as
// ISO Latin 1 the way the calculator decodes them. Whatever is read, every
// number is a 32-bit value and no more than 17 lines of a kind are kept.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Figurel/HomologyCalculator.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Latin1.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  static auto calculator = ns::make<HomologyCalculator>();
  const auto text = ns::String::with(
      ns::decodeLatin1(std::string_view(reinterpret_cast<const char*>(bytes), size)));
  try {
    calculator->setArraysFromOutput(text);
  } catch (const ns::Exception&) {
    return 0;
  }
  if (calculator->faces()->count() > HomologyCalculator::LineLimit ||
      calculator->homologies()->count() > HomologyCalculator::LineLimit)
    std::abort();
  return 0;
}
