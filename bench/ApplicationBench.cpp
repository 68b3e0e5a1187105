// Opening a MIDI file as the command line does, whole: the file read, the
// import, the score appended to "Scores", the post-load chain started and
// the document's windows shown (offscreen), for files of 10^3 to 10^5 notes
// in the two hands of a keyboard piece. The document is closed outside the
// time.
//
// Counters: ms_per_file and us_per_note of our open; smf_ms is libsmf's
// read and parse of the same file (best of five, in the same run), and
// vs_smf its time over ours (above 1 means faster than libsmf).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Application/VudeDocument.h"
#include "Platform/AppKit/DocumentController.h"
#include "Platform/AppKit/Panels.h"
#include "bench/OffscreenApplication.h"
#include "bench/SmfPeer.h"
#include "bench/Unattended.h"

namespace {

// Eighths in the right hand over quarters in the left, the right hand
// ending its notes with a release velocity, the left with running status.
smf::Bytes pieceOf(int notes) {
  smf::Track right, left;
  right.meta(0, 0x03, {'R'});
  left.meta(0, 0x03, {'L'});
  const int leftNotes = notes / 3;
  for (int i = 0; i < notes - leftNotes; ++i) {
    const auto key = std::uint8_t(67 + (i * 5) % 17);
    right.event(0, {0x90, key, std::uint8_t(50 + i % 40)}).event(240, {0x80, key, 30});
  }
  for (int i = 0; i < leftNotes; ++i) {
    const auto key = std::uint8_t(43 + (i * 7) % 12);
    left.event(0, {0x91, key, 60}).event(480, {key, 0});
  }
  smf::Track conductor;
  conductor.tempo(0, 500000).meta(0, 0x58, {3, 2, 24, 8});
  return smf::file(1, 480, {conductor.end(), right.end(), left.end()});
}

double smfReadAndParseSeconds(const std::string& path) {
  double best = 1e300;
  for (int i = 0; i < 5; ++i) {
    const auto start = std::chrono::steady_clock::now();
    std::ifstream in(path, std::ios::binary);
    const smf::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const SmfHandle parsed = smfParse(bytes);
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

void BM_OpenMidiFile(benchmark::State& state) {
  offscreenApplication();
  // Opening asks the class registry; this links the program's document class.
  benchmark::DoNotOptimize(&VudeDocument::staticClass());
  Unattended panels;
  ns::ScopedPanelService answering(panels);
  const auto notes = static_cast<int>(state.range(0));
  const std::string path =
      (std::filesystem::temp_directory_path() / ("bench-open-" + std::to_string(notes) + ".mid"))
          .string();
  {
    const smf::Bytes bytes = pieceOf(notes);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  ns::DocumentController& documents = ns::DocumentController::shared();
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    ns::Document* opened = documents.openDocumentWithContentsOfFile(path, true);
    QApplication::processEvents();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    if (!opened) state.SkipWithError("the file did not open");
    for (const auto& d : std::vector(documents.documents())) d->close();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  const double perFile = seconds / static_cast<double>(state.iterations());
  state.counters["ms_per_file"] = perFile * 1e3;
  state.counters["us_per_note"] = perFile * 1e6 / notes;
  const double smf = smfReadAndParseSeconds(path);
  state.counters["smf_ms"] = smf * 1e3;
  state.counters["vs_smf"] = smf / perFile;
  std::filesystem::remove(path);
}

BENCHMARK(BM_OpenMidiFile)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
