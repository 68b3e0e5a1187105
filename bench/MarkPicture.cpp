// Draws the picture of the mark-shaping weights for the documentation: the
// example score opened as a document, the marks of the README's command
// added to its "Part 2", the plug-in loaded from the stage and its three mark
// buttons pressed; each weight drawn by the weight plot, one below the other.
//
//   mark_picture score.mid picture.png

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Application/VudeDocument.h"
#include "Frameworks/Ombrette/OmbretteDriver.h"
#include "Frameworks/Ombrette/WeightViews/WeightView.h"
#include "Frameworks/Ombrino/Distributor.h"
#include "bench/PlotControlSettings.h"
#include "bench/StagedRun.h"
#include "bench/WeightPicture.h"
#include "tests/Frameworks/Predicates/PredicateTrees.h"

namespace {

constexpr int W = 1000, H = 200;

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "mark_picture: %s\n", message.c_str());
  std::exit(1);
}

void press(OmbretteDriver& driver, const char* title) {
  for (auto* b : driver.myWindow()->widget()->findChildren<QAbstractButton*>())
    if (b->text() == title) return b->click();
  fail(std::string("the plug-in has no button ") + title);
}

QImage plot(Weight& weight) {
  return weightPicture(&weight, W, H, [](WeightView& view) {
    if (!setPlotControls(view, "1", "3", true, 0)) fail("the weight plot lacks its controls");
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s score.mid picture.png\n", argv[0]);
    return 2;
  }
  StagedRun run(argc, argv);

  auto document = ns::make<VudeDocument>();
  if (!document->initWithContentsOfFileOfType(argv[1], "Midi"))
    fail(std::string("could not open ") + argv[1]);
  auto* part =
      ns::as<CompoundPredicate>(document->predicateList()->getFirstPredicateOfNameString("Part 2"));
  if (!part) fail("the score has no \"Part 2\"");
  // The README's marks: p at 0, f at 24, a crescendo over bars 3 to 8, a
  // ritardando over the last two bars, the first note staccato.
  const auto mark = [&](const char* name, double e, double d) {
    auto m = listPredicate(name, {valuePredicate("E", e).get()});
    if (d > 0) m->addValue(valuePredicate("D", d).get());
    part->addValue(m.get());
  };
  mark("p", 0, 0);
  mark("f", 24, 0);
  mark("crescendo", 6, 18);
  mark("ritardando", 42, 6);
  auto* first = ns::as<CompoundPredicate>(part->getFirstPredicateOfNameString("Note"));
  if (!first) fail("\"Part 2\" has no notes");
  first->addValue(textPredicate("Art", "staccato").get());

  auto* coordinator = ns::as<Distributor>(document->distributor());
  coordinator->setPrediBase(document.get());
  coordinator->newToolsFromLoadingBuiltIn("Aspexa.ombrette");
  auto* driver = ns::as<OmbretteDriver>(coordinator->toolForKey("Aspexa_1"));
  if (!driver) fail("the plug-in Aspexa.ombrette did not load");
  std::vector<QImage> plots;
  for (const char* button : {"Dynamics", "Tempo", "Articulation"}) {
    press(*driver, button);
    if (!driver->weight()) fail(std::string(button) + " made no weight");
    std::printf("%s: %llu points\n", driver->weight()->nameString(),
                static_cast<unsigned long long>(driver->weight()->count()));
    plots.push_back(plot(*driver->weight()));
  }
  QImage picture(W, int(plots.size()) * (H + 8) - 8, QImage::Format_RGB32);
  picture.fill(Qt::lightGray);
  QPainter painter(&picture);
  for (std::size_t i = 0; i < plots.size(); ++i) painter.drawImage(0, int(i) * (H + 8), plots[i]);
  painter.end();
  if (!picture.save(argv[2], "PNG")) fail(std::string("could not write ") + argv[2]);
  document->close();
  return 0;
}
