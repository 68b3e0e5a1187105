// Feeds arbitrary bytes to the MIDI importer, from the file reader to the
// predicate tree: it must refuse them with an error or make a score, never
// crash, leak or read out of bounds.

#include <cstddef>
#include <cstdint>
#include <span>

#include "Application/MSScoreReader.h"
#include "Frameworks/Predicates/CompoundPredicate.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ns::log::ScopedSink quiet([](ns::log::Level, std::string_view) {});
  MSScoreReader reader;
  try {
    reader.makePredFromMusicSequenceDataWithName(std::span(data, size), nullptr);
  } catch (const ns::Exception&) {
    // A refusal is the answer for most inputs.
  }
  return 0;
}
