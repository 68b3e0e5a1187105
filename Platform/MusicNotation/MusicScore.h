#pragma once
// A score of the music-notation framework: parts of notes, an info note and
// the tuning its notes follow, read from a score file (the framework's text
// language, docs/score-files.md) or a standard MIDI file.
//
// A reading replaces what the score held. A file that cannot be read raises
// ns::Exception, ParseErrorException with the reason and where (line,
// column and byte offset in a score file, the byte offset in a MIDI file)
// for a file that breaks its format or passes a limit, and leaves the score
// as it was. With error printing on (the framework's default) the reason
// also goes to the log.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "Platform/MusicNotation/ScoreContents.h"
#include "Platform/MusicNotation/ScorefileLimits.h"

namespace ns {

class MusicScore {
 public:
  void readScorefile(const std::filesystem::path& path);
  // A text in memory; its includes are read from the folder, none without.
  void readScorefileText(std::string text, const std::filesystem::path& folder = {});
  void readMidifile(const std::filesystem::path& path);
  void readMidiData(std::span<const std::uint8_t> bytes);

  const ScorefileLimits& limits() const { return limits_; }
  void setLimits(const ScorefileLimits& limits) { limits_ = limits; }

  std::size_t partCount() const { return contents_.parts.size(); }
  // Only below partCount.
  MusicPart& partAt(std::size_t index) { return contents_.parts[index]; }
  const MusicPart& partAt(std::size_t index) const { return contents_.parts[index]; }
  const MusicNote& infoNote() const { return contents_.info; }
  // Scores read from files have no name of their own: empty.
  const std::string& objectName() const { return objectName_; }
  // The tuning of the notes read last.
  const TuningSystem& tuningSystem() const {
    return contents_.tuning ? *contents_.tuning : TuningSystem::equalTempered();
  }
  const MusicParameterNames& parameterNames() const { return contents_.parameterNames; }
  const std::optional<std::pair<int, int>>& noteTagRange() const { return contents_.noteTagRange; }

  // Switches of the whole framework. Error printing also carries what the
  // print statements of score files write.
  static void setErrorPrinting(bool on);
  static bool errorPrinting();
  // With tempo evaluation (on at first) MIDI times count in seconds by the
  // file's tempo map, without it in beats.
  static void setMidiTempoEvaluation(bool on);
  static bool midiTempoEvaluation();

 private:
  template <class Read>
  void readWith(Read&& read);

  ScorefileLimits limits_;
  ScoreContents contents_;
  std::string objectName_;
};

}  // namespace ns
