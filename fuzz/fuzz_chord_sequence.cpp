// Chord-sequence archives of arbitrary bytes, alone or as the parameter
// object of a weight (first byte even or odd). A sequence that reads is run
// through the Riemann logic, both searches where they stay small, the
// weights and a new archive, so damaged counts and values reach everything
// that indexes by them.
#include <cstddef>
#include <cstdint>

#include "Frameworks/Ombrette/Weight/Weight.h"
#include "Frameworks/OmbrinoAnalysis/ChordSequence.h"
#include "Platform/Foundation/Archiver.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Unarchiver.h"
#include "fuzz/NoLeakDetection.h"

namespace {

void exercise(ChordSequence& s) {
  try {
    s.generateRiemannLogic();
  } catch (const ns::Exception&) {
  }
  const bool small = s.count() <= 64 && s.locusCount() <= 72;
  if (small && s.approxCalculations() <= 1e4)
    for (int i = 0; i < s.count(); ++i) s.calcBestPathAt(i);
  s.bestPathWeight();
  for (int i = 0; i < s.count(); ++i) s.relativeWeightAt(i, 0);
  if (small) s.viterbiCalcBestPathUseLevelMatrix(true);
  ns::Archiver::archivedDataWithRootObject(&s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0) return 0;
  auto data = ns::Data::with(bytes + 1, size - 1);
  ns::Ref<ns::Object> root;
  try {
    root = ns::Unarchiver::unarchiveObjectWithData(*data);
  } catch (const ns::Exception&) {
    return 0;
  }
  if (bytes[0] & 1) {
    auto* weight = ns::as<Weight>(root.get());
    root = weight ? ns::Ref<ns::Object>(weight->parameterObject()) : nullptr;
  }
  if (auto* s = ns::as<ChordSequence>(root.get())) exercise(*s);
  return 0;
}
