/*
 * Registers the wave table class and writes a table back in the notation of score files.
 */
#include "Platform/MusicNotation/MusicWaveTable.h"

#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Class.h"

namespace ns {

NS_REGISTER_CLASS(MusicWaveTable, Object, 0)

std::string MusicWaveTable::description() const {
  // Without partials the table is written as a sound file, even if its name is empty.
  if (partials_.empty()) return "[{\"" + soundFile_ + "\"}]";
  std::string out = "[";
  for (const Partial& p : partials_) {
    out += format("{%.15g,%.15g", p.frequencyRatio, p.amplitudeRatio);
    // Tests whether a phase was given, so a phase of 0 is written too.
    if (p.phase) out += format(",%.15g", *p.phase);
    out += "}";
  }
  return out + "]";
}

}  // namespace ns
