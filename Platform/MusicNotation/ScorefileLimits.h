#pragma once
// How much a score file may ask of the reader. Each bound, once passed,
// refuses the file with a reason that names it; none is near what a real
// score needs.

#include <cstddef>

#include "Platform/MusicSequence/MusicSequence.h"

namespace ns {

struct ScorefileLimits {
  // Of one file, and of all the files one reading reads together.
  std::size_t fileBytes = std::size_t{512} << 20;
  // Of all parts together, checked before a note is stored: the MIDI
  // import's event limit.
  std::size_t notes = MusicSequence::defaultEventLimit;
  std::size_t parts = 65536;
  // Of the names of parameters outside the fixed table.
  std::size_t parameterNames = 10000;
  // Runs of loop blocks (repeat, while, do) in all.
  std::size_t loopRuns = 10'000'000;
  std::size_t includeDepth = 16;
  // Of blocks, parentheses and other nested parts of statements.
  std::size_t nesting = 256;
  // Of one text, and of the texts, envelopes, wave tables and object
  // constants a reading makes in all.
  std::size_t textBytes = std::size_t{1} << 20;
  std::size_t valueBytes = std::size_t{256} << 20;
  // Of print statements written (more are dropped, the reading goes on).
  std::size_t printLines = 1000;
};

}  // namespace ns
