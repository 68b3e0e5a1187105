// Typed-stream unarchiving of arbitrary bytes, plain and with the older
// system's class names. The first byte picks the unarchiver; every object of
// the rest is read until the data ends or the read fails with ns::Exception.
#include <cstddef>
#include <cstdint>

#include "Frameworks/TQFoundation/TQNXCompatibleUnarchiver.h"
#include "Platform/Foundation/Exception.h"

// Archives may describe reference cycles, which reference counting cannot
// free (as on the platform), so leaks are not findings here; every other
// sanitizer check stays on.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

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
