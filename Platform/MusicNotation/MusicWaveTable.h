#pragma once
// A wave table of a score: partials (frequency ratio, amplitude ratio,
// optional phase), or the name of a sound file that holds the wave. The
// file is only named, never read. Immutable once made.

#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/Object.h"

namespace ns {

class MusicWaveTable : public Object {
  NS_CLASS(MusicWaveTable)
 public:
  struct Partial {
    double frequencyRatio = 0;
    double amplitudeRatio = 0;
    std::optional<double> phase;
  };

  MusicWaveTable() = default;
  explicit MusicWaveTable(std::vector<Partial> partials) : partials_(std::move(partials)) {}
  explicit MusicWaveTable(std::string soundFile) : soundFile_(std::move(soundFile)) {}

  const std::vector<Partial>& partials() const { return partials_; }
  // Empty for a table of partials.
  const std::string& soundFile() const { return soundFile_; }

  // The table as a score file writes it: "[{1,1}{3,0.1}]" or "[{"name"}]".
  std::string description() const override;

 private:
  std::vector<Partial> partials_;
  std::string soundFile_;
};

}  // namespace ns
