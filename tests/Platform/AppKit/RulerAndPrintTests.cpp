// Rulers and their units, a scroll view's rulers and scrollers, and printing
// through the panel service: a PDF of one page, a cancel, a failure said.
#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "Platform/AppKit/CustomView.h"
#include "Platform/AppKit/PrintOperation.h"
#include "Platform/AppKit/RulerView.h"
#include "Platform/AppKit/ScrollView.h"
#include "tests/Platform/AppKit/ScriptedPanels.h"
#include "tests/Platform/Foundation/TemporaryFolder.h"

using namespace ns;

namespace {

// Paints its whole bounds in one colour, giving the rulers a client to measure and the printer
// something to draw.
class Filled : public CustomView {
 public:
  void drawRect(const Rect&) override {
    const Rect b = bounds();
    painter()->fillRect(QRectF(b.x, b.y, b.width, b.height), Qt::darkGreen);
  }
};

// Binary mode keeps the PDF's bytes unchanged where text mode would translate line ends.
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST(RulerView, MarksStayAPixelApartAndChoosingThemEndsForAnyCycle) {
  struct Case {
    // How many bounds units fit in one frame pixel: at 1e6 a unit is a millionth of a pixel, at
    // 1e-6 it covers a million pixels.
    double boundsPerFrame;
    std::vector<double> up, down;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // The first three cases have usable cycles at normal and extreme scales. The last two cannot
  // lead to a good step: up factors that never grow, down factors that never shrink, or no factors
  // at all. Marks must still come out finite, positive and at least a pixel apart.
  for (const Case& c : {Case{1, {2, 5}, {0.5}}, Case{1e6, {2}, {0.5}}, Case{1e-6, {2}, {0.5}},
                        Case{1e6, {1, 0.5, 0}, {1, 3, inf}}, Case{1e-6, {}, {}}}) {
    // Registering under the same name again replaces the unit, so each pass measures with its own
    // cycles.
    RulerView::registerUnitWithNameAbbreviationUnitToPointsConversionFactorStepUpCycleStepDownCycle(
        "Test", "t", 1, c.up, c.down);
    Filled client;
    client.setFrame({0, 0, 100, 100});
    // The frame stays 100 wide while the bounds take the scale: at 1e6 they are 1e8 wide.
    client.setBoundsSize({100 * c.boundsPerFrame, 100 * c.boundsPerFrame});
    RulerView ruler;
    ruler.setClientView(&client);
    ruler.setMeasurementUnits("Test");
    const RulerView::Marks m = ruler.marks();
    EXPECT_GE(m.pixels, 1) << c.boundsPerFrame;
    EXPECT_TRUE(std::isfinite(m.units) && m.units > 0) << c.boundsPerFrame;
    ruler.setFrame({0, 0, 300, RulerView::thickness});
    QImage image(300, int(RulerView::thickness), QImage::Format_RGB32);
    ruler.drawInto(image);  // ends
  }
  RulerView ruler;
  // An unknown unit name leaves the ruler measuring in points.
  ruler.setMeasurementUnits("No such unit");
  EXPECT_EQ(ruler.measurementUnits(), "Points");
  EXPECT_EQ(RulerView::unitNamed("Inches")->pointsPerUnit, 72);
}

TEST(ScrollView, RulersShowAlongTheViewportAndMeasureTheDocument) {
  ScrollView scroll;
  scroll.widget()->resize(300, 200);
  auto doc = make<Filled>();
  doc->setFrame({0, 0, 600, 400});
  scroll.setDocumentView(doc.get());
  EXPECT_EQ(scroll.horizontalRulerView(), nullptr);
  scroll.setHasHorizontalRuler(true);
  scroll.setHasVerticalRuler(true);
  scroll.setRulersVisible(true);
  // Turning off one scroller must leave the other as it was.
  scroll.setHasVerticalScroller(false);
  EXPECT_FALSE(scroll.hasVerticalScroller());
  EXPECT_TRUE(scroll.hasHorizontalScroller());
  ASSERT_NE(scroll.horizontalRulerView(), nullptr);
  EXPECT_EQ(scroll.horizontalRulerView()->clientView(), doc.get());
  EXPECT_EQ(scroll.horizontalRulerView()->frame().height, RulerView::thickness);
  EXPECT_EQ(scroll.verticalRulerView()->frame().x, 0);
  // The ruler takes its room from the viewport, which starts one ruler thickness down and returns
  // to 0 when the rulers are hidden.
  EXPECT_EQ(scroll.scrollArea()->viewport()->geometry().top(), int(RulerView::thickness));
  scroll.setRulersVisible(false);
  EXPECT_EQ(scroll.scrollArea()->viewport()->geometry().top(), 0);
}

TEST(PrintOperation, APdfOfOnePageACancelAndAFailureSaid) {
  TemporaryFolder folder;
  ScriptedPanels panels;
  // Sends panel requests to the scripted panels while in scope, so that no dialog opens and waits
  // for a person.
  ScopedPanelService scoped(panels);
  Filled view;
  view.setFrame({0, 0, 200, 100});
  const std::string pdf = folder / "view.pdf";
  // One answer for each print below, in order: a path that can be written, a cancel, and a path
  // whose folder does not exist.
  panels.saveAnswers = {pdf, std::nullopt, folder / "missing/folder/view.pdf"};
  EXPECT_TRUE(printView(view, "Plot"));
  const std::string bytes = contents(pdf);
  EXPECT_EQ(bytes.substr(0, 4), "%PDF");
  // A PDF's page tree gives its number of pages as /Count.
  EXPECT_NE(bytes.find("/Count 1"), std::string::npos);
  EXPECT_EQ(panels.saves.at(0).requiredFileType, "pdf");
  EXPECT_EQ(panels.saves.at(0).fileName, "Plot.pdf");

  EXPECT_FALSE(printView(view, "Plot"));  // cancelled
  EXPECT_TRUE(panels.alerts.empty());
  EXPECT_FALSE(printView(view, "Plot"));  // cannot write
  // Still a single alert after all three prints: the cancel passed silently and only the failed
  // write was reported.
  ASSERT_EQ(panels.alerts.size(), 1u);
  EXPECT_NE(panels.alerts[0].message.find("could not be printed"), std::string::npos);
}
