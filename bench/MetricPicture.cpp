// Draws the picture of the metric weights for the documentation: the note
// onsets of a MIDI file quantised on the grid of a quarter beat, weighted with
// minimum length 2 and power 2, shown as a weight over onset in the weight
// plot and written as a PNG file.
//
//   metric_picture score.mid picture.png

#include <QApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Frameworks/Ombrette/WeightViews/WeightView.h"
#include "Frameworks/OmbrinoAnalysis/MetricOwners.h"
#include "Platform/MusicSequence/MusicSequence.h"
#include "bench/PlotControlSettings.h"
#include "bench/WeightPicture.h"

namespace {

constexpr int W = 1200, H = 260;

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "metric_picture: %s\n", message.c_str());
  std::exit(1);
}

std::vector<_Fract> noteOnsets(const char* path) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
  if (!file || bytes.empty()) fail(std::string("could not read ") + path);
  ns::MusicSequence sequence;
  sequence.loadSMFData(bytes);
  std::vector<_Fract> onsets;
  for (std::size_t t = 0; t < sequence.trackCount(); ++t)
    for (const ns::MusicEvent& event : sequence.track(t)->events())
      if (event.as<ns::MIDINoteMessage>()) onsets.push_back({event.timeStamp, 1, false});
  if (onsets.empty()) fail(std::string("no notes in ") + path);
  return onsets;
}

ns::Ref<Weight> weightOf(const ScaledWeightList& list) {
  auto w = ns::make<Weight>();
  w->setSpaceTo(1);
  for (std::uint64_t j = 0; j < list.count; ++j) {
    auto e = MatrixEvent::newFromPointerWithSpace(&list.points[j].E, 1);
    e->setDoubleValue(list.points[j].weight);
    w->addEvent(e.get());
  }
  w->sort();
  return w;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s score.mid picture.png\n", argv[0]);
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  const std::vector<_Fract> onsets = noteOnsets(argv[1]);
  const QuantListOwner list(makequantList(onsets.data(), onsets.size(), false, 0, {1, 4, true}));
  const ScaledWeightListOwner weights(makescaList(2, 1, 2, list.get()));

  const QImage image = weightPicture(weightOf(weights.get()).get(), W, H, [](WeightView& view) {
    if (!setPlotControls(view, "1", "3", true, 0)) fail("the weight plot lacks its controls");
    view.splinesSwitch()->setChecked(false);  // weights belong to onsets, not between them
    view.gridMeshField()->setText("3");       // a bar of the minuet
  });
  if (!image.save(argv[2], "PNG")) fail(std::string("could not write ") + argv[2]);
  std::printf("%llu onsets, %llu grid indices\n", static_cast<unsigned long long>(onsets.size()),
              static_cast<unsigned long long>(list->count));
  return 0;
}
