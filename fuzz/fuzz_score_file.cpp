// Feeds arbitrary bytes to the score-file importer, from the framework's
// reader to the predicate tree: an even first byte makes the rest a score
// file's text, an odd one the bytes of a MIDI file. Each must be refused with
// an error or make a score, never crash, leak, read out of bounds or take
// more than the limits allow. The limits are lower than the program's, so
// that a loop cannot fill the fuzzer's memory cap with notes. A text is also
// read word by word, which must make the same score or the same refusal.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "Application/ScoreFileReader.h"
#include "Frameworks/Predicates/CompoundPredicate.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Log.h"
#include "Platform/MusicNotation/MusicScore.h"
#include "tests/Platform/MusicNotation/ContentsText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ns::log::ScopedSink quiet([](ns::log::Level, std::string_view) {});
  if (size == 0) return 0;
  ns::ScorefileLimits limits;
  limits.notes = 100'000;
  limits.loopRuns = 100'000;  // an input's runs, read three times, stay inside its time limit
  limits.valueBytes = std::size_t{64} << 20;
  ns::MusicScore score;
  score.setLimits(limits);
  const std::span<const std::uint8_t> rest(data + 1, size - 1);
  if (data[0] % 2 == 0) {
    const std::string text(rest.begin(), rest.end());
    using Reading = ns::ScorefileInterpreter::Reading;
    if (contents_text::ofReading(text, {}, limits, Reading::Plain) !=
        contents_text::ofReading(text, {}, limits, Reading::WordByWord))
      std::abort();
  }
  try {
    if (data[0] % 2 == 0)
      score.readScorefileText(std::string(rest.begin(), rest.end()));
    else
      score.readMidiData(rest);
  } catch (const ns::Exception&) {
    return 0;  // a refusal is the answer for most inputs
  }
  ScoreFileReader().makePredFromScoreWithName(score, nullptr);
  return 0;
}
