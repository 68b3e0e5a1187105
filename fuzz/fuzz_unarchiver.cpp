// Typed-stream unarchiving of arbitrary bytes, plain and with the older
// system's class names. The first byte picks the unarchiver; every object of
// the rest is read until the data ends or the read fails with ns::Exception.
#include <cstddef>
#include <cstdint>

#include "Figurel/MotivRelation.h"
#include "Frameworks/Gestura/LocalGestura.h"
#include "Frameworks/TQFoundation/TQNXCompatibleUnarchiver.h"
#include "Platform/Foundation/Exception.h"
#include "fuzz/NoLeakDetection.h"

// Archives from outside hold motif objects and performance scores too;
// naming a class of each keeps their libraries loaded.
[[maybe_unused]] static const ns::Class& motifClasses = MotivRelation::staticClass();
[[maybe_unused]] static const ns::Class& scoreClasses = LocalGestura::staticClass();

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0) return 0;
  auto data = ns::Data::with(bytes + 1, size - 1);
  ns::Ref<ns::Unarchiver> u =
      (bytes[0] & 1) ? ns::make<TQNXCompatibleUnarchiver>() : ns::make<ns::Unarchiver>();
  if (!u->initForReadingWithData(*data)) return 0;
  try {
    for (int i = 0; i < 64 && !u->isAtEnd(); ++i) u->decodeObject();
  } catch (const ns::Exception&) {
  }
  return 0;
}
