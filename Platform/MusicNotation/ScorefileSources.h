#pragma once
// The texts one reading of a score file reads: the file itself and the files
// it includes. An included file must lie inside the folder of the file that
// includes it (a link leading out of it counts as outside), is read once
// however often it is included, and counts toward the reading's bytes.

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/MusicNotation/ScorefileLimits.h"

namespace ns {

class ScorefileLexer;

class ScorefileSources {
 public:
  struct Source {
    std::filesystem::path file;    // canonical; empty for a text in memory
    std::filesystem::path folder;  // canonical; empty when includes are refused
    std::string name;              // as the including file named it
    std::string text;
  };

  explicit ScorefileSources(const ScorefileLimits& limits) : limits_(limits) {}

  // The file to read. Raises ns::Exception when it cannot be read or is
  // larger than the limit.
  const Source& top(const std::filesystem::path& path);
  // A text in memory; includes are read from the folder, refused without one.
  const Source& top(std::string text, const std::filesystem::path& folder);

  // The file that from names; faults raise through from's lexer at offset.
  const Source& include(const Source& from, std::string_view name, const ScorefileLexer& lexer,
                        std::size_t offset);

 private:
  const Source& start(std::string text, const std::filesystem::path& folder,
                      const std::filesystem::path& file);

  const ScorefileLimits& limits_;
  std::unique_ptr<Source> top_;
  std::map<std::filesystem::path, std::unique_ptr<Source>> included_;
  std::size_t bytes_ = 0;
};

}  // namespace ns
