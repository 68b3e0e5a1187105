#pragma once
// The opening of the score files the import benchmarks and tests write: the
// info, parts VA, VB, ... and for each part its program and volume on its
// own channel, as the MIDI files of the same notes begin their tracks.

#include <string>

#include "Platform/Foundation/CLocale.h"

inline std::string scoreFileOpening(int parts) {
  std::string out = "info tempo:120, timeSignature:\"3 2\";\npart";
  for (int p = 0; p < parts; ++p) out += ns::format("%s V%c", p ? "," : "", 'A' + p);
  out += ";\nBEGIN;\n";
  for (int p = 0; p < parts; ++p)
    out += ns::format(
        "V%c (mute) programChange:%d, midiChan:%d;\nV%c (mute) controlChange:7 "
        "controlVal:100 midiChan:%d;\n",
        'A' + p, p, p + 1, 'A' + p, p + 1);
  return out;
}
