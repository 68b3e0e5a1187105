// Weight files of arbitrary bytes through the path a plug-in loads them by,
// without panels: the older system's unarchiver reads the root object, the
// plug-in's test accepts or refuses it, and an accepted weight has its
// settings read and is evaluated at a few points of its range.
#include <cstddef>
#include <cstdint>

#include "Frameworks/Ombrette/Weight/MatrixEvent.h"
#include "Frameworks/Ombrette/Weight/WeightFile.h"
#include "Frameworks/TQFoundation/TQNXCompatibleUnarchiver.h"
#include "Platform/Foundation/Exception.h"
#include "fuzz/NoLeakDetection.h"

namespace {

// The plug-in the seeds were saved by.
constexpr const char* Creator = "TestOmbrette";
constexpr std::uint8_t Space = 1;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  auto data = ns::Data::with(bytes, size);
  ns::Ref<ns::Object> root;
  try {
    root = WeightFile::decode(&TQNXCompatibleUnarchiver::staticClass(), *data);
  } catch (const ns::Exception&) {
    return 0;
  }
  if (!WeightFile::canLoad(root.get(), Creator, Space)) return 0;
  auto* weight = ns::as<Weight>(root.get());
  // What a plug-in's readWeightParameters reads.
  weight->nameString();
  weight->intValueOfParameter("Steps");
  weight->doubleValueOfParameter("Tempo");
  weight->boolValueOfParameter("Inverted");
  const double lo = weight->originAt(0), hi = weight->endAt(0);
  for (double x : {lo - 1, lo, (lo + hi) / 2, hi, hi + 1}) {
    auto point = MatrixEvent::newFromPointerWithSpace(&x, Space);
    weight->splineAt(point.get());
  }
  return 0;
}
