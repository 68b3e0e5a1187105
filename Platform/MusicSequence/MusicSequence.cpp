#include "Platform/MusicSequence/MusicSequence.h"

#include "Platform/Foundation/CLocale.h"
#include "Platform/MusicSequence/SmfReader.h"

namespace ns {

std::optional<SmfError> MusicSequence::loadSMFData(std::span<const std::uint8_t> bytes,
                                                   MusicSequenceLoadFlags flags) {
  if (flags != MusicSequenceLoadDefaults)
    return SmfError{0, format("unsupported load flags 0x%x", flags)};
  try {
    *this = SmfReader::read(bytes);
  } catch (const SmfFormatError& e) {
    return e.error();
  }
  return std::nullopt;
}

}  // namespace ns
