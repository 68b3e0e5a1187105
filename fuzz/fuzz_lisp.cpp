// The Lisp reader on arbitrary bytes, with and without reader labels (the
// first byte decides). What it reads must write as macro text and read back.
#include <cstddef>
#include <cstdint>

#include "Frameworks/TQFoundation/TQLisp2PropertyList.h"
#include "Frameworks/TQFoundation/TQPropertyList2Lisp.h"
#include "Platform/Foundation/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0) return 0;
  static ns::log::ScopedSink quiet([](ns::log::Level, std::string_view) {});
  auto reader = ns::make<TQLisp2PropertyList>();
  reader->setDecodeCyclicMacro(bytes[0] & 1);
  ns::Ref<ns::Array> plist = reader->plistForLispString(
      std::string_view(reinterpret_cast<const char*>(bytes + 1), size - 1));
  if (!plist) return 0;
  TQPropertyList2Lisp::stringFromPropertyListOf(plist.get());
  reader->setDecodeCyclicMacro(true);
  reader->plistForLispString(TQPropertyList2Lisp::macroStringForArraysOf(plist.get()));
  return 0;
}
