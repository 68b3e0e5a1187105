#pragma once
// What a score holds once a file is read: its info note, its parts, the
// tuning its notes follow and the names of its own parameters. Each reader
// (of score files, of MIDI files) makes one, which the score takes whole.

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "Platform/MusicNotation/MusicParameters.h"
#include "Platform/MusicNotation/MusicPart.h"
#include "Platform/MusicNotation/TuningSystem.h"

namespace ns {

struct ScoreContents {
  MusicNote info;
  std::vector<MusicPart> parts;
  // Null while the file tunes nothing: the equal-tempered system.
  std::shared_ptr<const TuningSystem> tuning;
  MusicParameterNames parameterNames;
  std::optional<std::pair<int, int>> noteTagRange;
};

}  // namespace ns
