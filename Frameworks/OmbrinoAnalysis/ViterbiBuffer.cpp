#include "Frameworks/OmbrinoAnalysis/ViterbiBuffer.h"

#include <limits>

#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Log.h"

extern "C" void* viterbiCalloc(std::uint64_t count, std::uint64_t size) {
  // Checked here: the allocator must never see a product that wrapped around.
  const bool fits = size == 0 || count <= std::numeric_limits<std::size_t>::max() / size;
  void* p = fits ? std::calloc(count == 0 ? 1 : count, size == 0 ? 1 : size) : nullptr;
  if (!p)
    ns::log::error(ns::format("viterbiCalloc Could not allocate %lu times %lu bytes",
                              static_cast<unsigned long>(count), static_cast<unsigned long>(size)));
  return p;
}
