// Draws the pictures of the performance scores for the documentation,
// offscreen: the example opened with the harmonic plug-in's weight made, a
// root over its notes, an operator directed along the onsets watching the
// weight (its flags of onset and pitch cleared) and a field operator on it,
// the leaves performed; then each note's onset against its performed onset,
// and the field operator's inspector after the run on its page of results,
// written as two PNG files.
//
//   performance_pictures score.mid onsets.png inspector.png

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Frameworks/Gestura/GenericFieldOperator.h"
#include "Frameworks/Ombrino/GlobalInspectorHolder.h"
#include "Frameworks/Ombrino/LayoutLoading.h"
#include "Frameworks/Ombrino/ObjectInspectorDriver.h"
#include "Platform/AppKit/QtApplication.h"
#include "bench/Unattended.h"
#include "tests/Application/HarmonicExample.h"
#include "tests/Platform/Foundation/PrivateDefaults.h"

namespace {

constexpr std::uint8_t E = 1;
constexpr int W = 800, Hgt = 520, Margin = 56;

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "performance_pictures: %s\n", message.c_str());
  std::exit(1);
}

void save(const QImage& image, const char* path) {
  if (!image.save(path, "PNG")) fail(std::string("could not write ") + path);
}

// Onsets along x, performed onsets along y, on one scale, with the diagonal
// where a note keeps its onset.
QImage onsetPlot(GenericFieldOperator& field) {
  std::vector<std::pair<double, double>> points;
  double top = 0;
  for (std::uint64_t i = 0; i < field.kernel()->count(); ++i) {
    auto* note = static_cast<MatrixEvent*>(field.kernel()->objectAt(i));
    const double performed = field.performedEventAt(note)->doubleValueAtIndex(0);
    points.emplace_back(note->doubleValueAtIndex(0), performed);
    top = std::max({top, note->doubleValueAtIndex(0), performed});
  }
  QImage image(W, Hgt, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const double sx = (W - 2 * Margin) / top, sy = (Hgt - 2 * Margin) / top;
  auto at = [&](double x, double y) { return QPointF(Margin + x * sx, Hgt - Margin - y * sy); };
  p.setPen(QPen(Qt::gray, 1, Qt::DashLine));
  p.drawLine(at(0, 0), at(top, top));
  p.setPen(Qt::black);
  p.drawLine(at(0, 0), at(top, 0));
  p.drawLine(at(0, 0), at(0, top));
  for (int tick = 0; tick <= int(top); tick += std::max(1, int(top) / 8)) {
    p.drawText(at(tick, 0) + QPointF(-8, 18), QString::number(tick));
    p.drawText(at(0, tick) + QPointF(-32, 4), QString::number(tick));
  }
  p.drawText(QRectF(0, Hgt - 24, W, 20), Qt::AlignCenter, "onset of the note (beats)");
  p.save();
  p.translate(14, Hgt / 2.0);
  p.rotate(-90);
  p.drawText(QRectF(-Hgt / 2.0, -10, Hgt, 20), Qt::AlignCenter, "performed onset");
  p.restore();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(30, 80, 160));
  for (auto [x, y] : points) p.drawEllipse(at(x, y), 3, 3);
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s score.mid onsets.png inspector.png\n", argv[0]);
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ns::QtApplication app(argc, argv);
  PrivateDefaults defaults;
  Unattended answers;
  ns::ScopedPanelService answering(answers);
  HarmonicExample example(argv[1]);
  if (!example.failure().empty()) fail(example.failure());

  auto root = ns::make<LocalGestura>();
  root->setKernel(example.noteEvents().get());
  root->setPerformanceDepth(-1);
  auto* op = ns::as<PerformanceOperator>(
      root->makeDaughterWithOperator(&PerformanceOperator::staticClass()));
  op->setSpaceTo(E);
  op->weightWatcher()->addWeightObject(example.driver().weight());
  op->setHierarchyAtTo(0, false);
  op->setHierarchyAtTo(1, false);
  GenericFieldOperator::applyTo(GenericFieldOperator::staticClass(), nullptr, op);
  auto* field = ns::as<GenericFieldOperator>(op->daughterAt(0));
  if (!field) fail("the field operator was not made");
  field->setAbsIntegrationError(1e-8)->setCmax(1000000);
  root->makePerformedLGList();
  if (!field->isCalculated()) fail("the field operator was not performed");
  save(onsetPlot(*field), argv[2]);

  auto holder = ns::make<GlobalInspectorHolder>();
  loadLayoutFromBundle("InspectorDriver.nib", ns::Bundle::mainBundle(), holder.get());
  const ns::Ref<ns::Object> held(holder->globalInspector());
  auto* inspector = ns::as<ObjectInspectorDriver>(held.get());
  if (!inspector) fail("the inspector did not load");
  inspector->perform("setSelectedObject:", {ns::Ref<ns::Object>(field)});
  inspector->showInspectorPanel(nullptr);
  QWidget* panel = inspector->inspectorPanel() ? inspector->inspectorPanel()->widget() : nullptr;
  if (!panel) fail("the inspector panel did not show");
  QComboBox* pages = nullptr;
  for (auto* box : panel->findChildren<QComboBox*>())
    if (box->findText("Last Run") >= 0) pages = box;
  if (!pages) fail("the field operator's inspector has no page \"Last Run\"");
  pages->setCurrentIndex(pages->findText("Last Run"));
  emit pages->activated(pages->currentIndex());
  QApplication::processEvents();
  save(panel->grab().toImage(), argv[3]);
  std::printf("%llu notes performed, %u aborted\n",
              static_cast<unsigned long long>(field->kernel()->count()),
              static_cast<unsigned>(field->abortedKernel()->count()));
  return 0;
}
