/*
 * Fills a score from a score file, a text or MIDI bytes. Each public reader hands its work to
 * readWith as a function that returns a complete ScoreContents, and readWith stores the result and
 * logs failures. Both kinds of MIDI input end in midiContents. The two switches are plain globals,
 * so a change to one reaches all scores.
 */
#include "Platform/MusicNotation/MusicScore.h"

#include "Platform/Foundation/AtomicFile.h"
#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Log.h"
#include "Platform/MusicNotation/MidiSequenceScore.h"
#include "Platform/MusicNotation/ScorefileInterpreter.h"
#include "Platform/MusicSequence/MusicSequence.h"

namespace ns {

namespace {

bool printing = true;
bool tempoEvaluation = true;

ScoreContents midiContents(std::span<const std::uint8_t> bytes, const ScorefileLimits& limits) {
  MusicSequence sequence;
  // Set before loading, so that the limit holds for the events of this load; the limit for notes
  // serves as the one for events.
  sequence.setEventLimit(limits.notes);
  sequence.loadSMFData(bytes);
  return MidiSequenceScore::contentsOf(sequence, tempoEvaluation);
}

}  // namespace

void MusicScore::setErrorPrinting(bool on) { printing = on; }
bool MusicScore::errorPrinting() { return printing; }
void MusicScore::setMidiTempoEvaluation(bool on) { tempoEvaluation = on; }
bool MusicScore::midiTempoEvaluation() { return tempoEvaluation; }

template <class Read>
void MusicScore::readWith(Read&& read) {
  try {
    // read() finishes before the assignment begins, so a failed reading leaves contents_
    // untouched.
    contents_ = read();
  } catch (const Exception& e) {
    // The framework's own printing, which the program switches off.
    if (printing) log::error("score: " + e.reason());
    // Logging does not settle the failure: the caller still gets the same exception.
    throw;
  }
}

void MusicScore::readScorefile(const std::filesystem::path& path) {
  readWith([&] { return ScorefileInterpreter(limits_, printing).read(path); });
}

void MusicScore::readScorefileText(std::string text, const std::filesystem::path& folder) {
  readWith([&] { return ScorefileInterpreter(limits_, printing).read(std::move(text), folder); });
}

void MusicScore::readMidifile(const std::filesystem::path& path) {
  readWith([&] {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    // Checked before the file is loaded into memory. When the size cannot be found, the check is
    // skipped and reading goes on.
    if (!error && size > limits_.fileBytes)
      Exception::raiseAt(ParseErrorException, limits_.fileBytes,
                         format("the file is larger than %zu bytes", limits_.fileBytes));
    const std::string text = AtomicFile::contentsOf(path.string());
    // The span only views text, which has to live until midiContents returns.
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                              text.size());
    return midiContents(bytes, limits_);
  });
}

void MusicScore::readMidiData(std::span<const std::uint8_t> bytes) {
  readWith([&] { return midiContents(bytes, limits_); });
}

}  // namespace ns
