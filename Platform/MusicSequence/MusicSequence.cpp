#include "Platform/MusicSequence/MusicSequence.h"

#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/MusicSequence/SmfReader.h"

namespace ns {

void MusicSequence::loadSMFData(std::span<const std::uint8_t> bytes, MusicSequenceLoadFlags flags) {
  if (flags != MusicSequenceLoadDefaults)
    Exception::raise(InvalidArgumentException, format("unsupported load flags 0x%x", flags));
  MusicSequence read = SmfReader::read(bytes, eventLimit_);
  tempoTrack_ = std::move(read.tempoTrack_);
  tracks_ = std::move(read.tracks_);
}

}  // namespace ns
