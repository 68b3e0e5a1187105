// The melodic plug-in as the program's built-in: its descriptions and menu,
// the road from found notes to the weight through its buttons, the browser
// of layers and motifs, the motif cache, the refused settings, the stored
// data and the two views.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "Frameworks/Ombrette/FindPredicatesWindowController.h"
#include "Frameworks/Ombrette/WeightViews/WeightyView.h"
#include "Frameworks/Predicates/TQPredicateConverter.h"
#include "Frameworks/TQFoundation/TQLisp2PropertyList.h"
#include "Frameworks/TQFoundation/TQPropertyList2Lisp.h"
#include "Platform/AppKit/KeyDownPoll.h"
#include "Platform/Foundation/Log.h"
#include "tests/Ombrettes/ArcolOmbrette/ArcolFixture.h"

namespace {

using ns::Ref;
using Melody = std::vector<std::pair<double, double>>;

// Onset and pitch of three notes. They lie within a span of 10, so each subset counts as a motif:
// 3 single notes, 3 pairs and 1 triple. The layer titles in the tests below rest on these numbers.
const Melody rising = {{0, 60}, {1, 62}, {2, 64}};

std::vector<std::string> titlesOf(const ns::Menu& menu) {
  std::vector<std::string> titles;
  for (std::size_t i = 0; i < menu.numberOfItems(); ++i)
    titles.push_back(menu.itemAtIndex(i)->title());
  return titles;
}

// The menu item's target is the panel itself, so a panel is found without a name for it in the
// driver. A title that is not in the menu gives null.
ns::Window* panelOf(const OmbretteDriver& driver, const std::string& title) {
  ns::MenuItem* item = driver.ombretteMenu()->itemWithTitle(title);
  return item ? ns::as<ns::Window>(item->target()) : nullptr;
}

class ArcolBundle : public ArcolFixture {
 protected:
  // An ASSERT leaves just the function it stands in, but googletest skips the test body after a
  // fatal failure in SetUp, so the tests can use the driver unchecked.
  void SetUp() override {
    ArcolFixture::SetUp();
    ASSERT_NE(loadArcol(), nullptr);
  }
  // The rows of browser column 1 as it reads them, column 0's first row
  // selected so that it opens.
  std::vector<std::string> layerRows() {
    // Reading the rows reloads the browser and selects in column 0, so a selection made earlier is
    // lost. Select a layer after this call, not before it.
    ns::Browser* b = browser();
    b->loadColumnZero();
    if (b->numberOfRowsInColumn(0) == 0) return {};
    b->userSelectsRowInColumn(0, 0);
    std::vector<std::string> rows;
    for (int i = 0; i < b->numberOfRowsInColumn(1); ++i)
      rows.push_back(b->loadedCellAtRowColumn(i, 1)->stringValue());
    return rows;
  }
  std::string lastLayerRow() {
    const std::vector<std::string> rows = layerRows();
    return rows.empty() ? "<none>" : rows.back();
  }
  QLineEdit* motifField(const char* name) const {
    return panelOf(*driver, "Melodic Motifs")->contentView()->findChild<QLineEdit*>(name);
  }
  // Shows motif i of layer k in the motif view, through the browser.
  void selectMotif(int k, int i) {
    // Called for its effect and not its result: it opens column 1. Layers start at 0, so row k is
    // layer k. Motif rows count from 0 too, while their titles count from 1.
    layerRows();
    browser()->userSelectsRowInColumn(k, 1);
    browser()->userSelectsRowInColumn(i, 2);
  }
};

TEST_F(ArcolBundle, LoadsWithItsDescriptionsAndItsMenuItemsInOrder) {
  EXPECT_TRUE(panels.alerts.empty());
  EXPECT_EQ(driver->className(), "ArcolOmbretteDriver");
  EXPECT_EQ(driver->nibFileName(), "ArcolOmbrette.nib");
  EXPECT_STREQ(driver->ombretteName(), "Arcol");
  EXPECT_STREQ(driver->ombretteVersion(), "1.01 Beta");
  EXPECT_EQ(driver->ombretteSpace(), 3);
  EXPECT_EQ(titlesOf(*driver->ombretteMenu()),
            (std::vector<std::string>{"Info", "Help", "Weight Function", "Weight View",
                                      "Load Weight", "Save Weight As", "Melodic Motifs",
                                      "Graphic Preferences", "Show", "Hide", "Close"}));
  // These items lead straight to their panels and have no key equivalent; the two items checked
  // after them act on the driver instead.
  for (const char* title :
       {"Weight Function", "Weight View", "Melodic Motifs", "Graphic Preferences"}) {
    ns::Window* panel = panelOf(*driver, title);
    ASSERT_NE(panel, nullptr) << title;
    EXPECT_EQ(panel->title(), title);
    EXPECT_TRUE(driver->ombretteMenu()->itemWithTitle(title)->keyEquivalent().empty());
  }
  for (const char* title : {"Load Weight", "Save Weight As"})
    EXPECT_EQ(driver->ombretteMenu()->itemWithTitle(title)->target(), driver) << title;
  // One set of graphic controls per view.
  EXPECT_EQ(
      panelOf(*driver, "Graphic Preferences")->contentView()->findChildren<QLineEdit*>().size(),
      2 * panelOf(*driver, "Weight View")->contentView()->findChildren<QLineEdit*>().size() + 8);
}

TEST_F(ArcolBundle, TheWeightStepWithoutMotifsGivesEveryDistinctPointZero) {
  // A predicate without "H" leaves the found list; the one after it stays.
  auto found = listPredicate("Note");
  found->addValue(note(0, 60).get());
  found->addValue(listPredicate("Rest", {valuePredicate("E", 1).get()}).get());
  found->addValue(note(2, 64).get());
  found->addValue(note(3, 65).get());
  found->addValue(note(3, 65).get());
  driver->setFoundPredicates(found.get());
  press("doCalculateWeight:");
  // Five entries went in. Rest is taken out of the list itself, while the repeated (3, 65) stays
  // in it but shares one weight point: four entries, three weights.
  EXPECT_EQ(found->count(), 4u);
  EXPECT_EQ(weights(), (std::vector<double>{0, 0, 0}));
  // One header line, then a line for each point with onset, pitch and weight, separated by tabs
  // and written with five decimals.
  EXPECT_EQ(weightText(),
            "Para 1\tPara 2\tWeight\n0.00000\t60.00000\t0.00000\n"
            "2.00000\t64.00000\t0.00000\n3.00000\t65.00000\t0.00000\n");
  EXPECT_STREQ(driver->weight()->ombretteName(), "Arcol");
  EXPECT_EQ(driver->weight()->space(), 3);
}

TEST_F(ArcolBundle, TheThreeButtonsGiveTheMelodicWeightsAndNameTheirSettings) {
  // The settings are neighbourhood, span, cardinality, symmetry group and gestalt paradigm. The
  // last two count from 1, so 1 stands for "Identity" and 3 for "Rigid".
  run(rising, {"0.001", "10", "3", 1, 3});
  EXPECT_TRUE(panels.alerts.empty());
  EXPECT_EQ(weights(), (std::vector<double>{11, 15.5, 11}));
  EXPECT_EQ(weightText(),
            "Para 1\tPara 2\tWeight\n0.00000\t60.00000\t11.00000\n"
            "1.00000\t62.00000\t15.50000\n2.00000\t64.00000\t11.00000\n");
  Weight* w = driver->weight();
  // 0.001 has no exact binary form, so both sides are narrowed to float and agree whether the
  // parameter was kept in single or double precision. 10 and 3 are exact either way.
  EXPECT_EQ(float(w->doubleValueOfParameter("Neighbourhood")), 0.001f);
  EXPECT_EQ(w->doubleValueOfParameter("Motif length"), 10);
  EXPECT_EQ(w->intValueOfParameter("Motif cardinality"), 3);
  EXPECT_STREQ(w->stringValueOfParameter("Symmetry group"), "Identity");
  EXPECT_STREQ(w->stringValueOfParameter("Gestalt paradigm"), "Rigid");
  // The weight names what the motifs were weighed with, not what the
  // fields say since.
  set({"0.5", "1", "2", 4, 1});
  // This is the last of the three steps alone. The motifs are neither made nor weighed again, so
  // the settings of the earlier run are still the ones in force.
  press("doCalculateWeight:");
  EXPECT_STREQ(driver->weight()->stringValueOfParameter("Gestalt paradigm"), "Rigid");
  EXPECT_EQ(driver->weight()->doubleValueOfParameter("Motif length"), 10);

  // With K = 1 no motif is weighed.
  run(rising, {"0.001", "10", "1", 1, 3});
  // The notes still have their points in the weight; just the values are zero.
  EXPECT_EQ(weights(), (std::vector<double>{0, 0, 0}));
}

TEST_F(ArcolBundle, TheBrowserListsLayersAndTheirMotifsAndShowsTheSelectedOne) {
  run(rising, {"0.001", "10", "3", 1, 3});
  // The titles give the number of notes in a motif and, in brackets, how many motifs the layer
  // holds.
  EXPECT_EQ(layerRows(), (std::vector<std::string>{"0-Motifs [0]", "1-Motifs [3]", "2-Motifs [3]",
                                                   "3-Motifs [1]"}));
  // Layer 0 has no motifs to open, so its row is a leaf, while the others lead on to column 2.
  EXPECT_TRUE(browser()->loadedCellAtRowColumn(0, 1)->isLeaf());
  EXPECT_FALSE(browser()->loadedCellAtRowColumn(3, 1)->isLeaf());
  browser()->userSelectsRowInColumn(2, 1);
  ASSERT_EQ(browser()->numberOfRowsInColumn(2), 3);
  EXPECT_EQ(browser()->loadedCellAtRowColumn(2, 2)->stringValue(), "Motif 3");
  EXPECT_TRUE(browser()->loadedCellAtRowColumn(2, 2)->isLeaf());
  selectMotif(3, 0);
  EXPECT_EQ(motifField("onset")->text(), "0");
  // Checked before the product: an empty text converts to 0, and three empty fields would pass the
  // next comparison as 0 = 0 * 0.
  EXPECT_NE(motifField("weight")->text(), "");
  EXPECT_EQ(motifField("weight")->text().toDouble(),
            motifField("presence")->text().toDouble() * motifField("content")->text().toDouble());
}

TEST_F(ArcolBundle, LayersStayCachedUnderTheirSpanAndARemadeSpanStartsAgain) {
  run(rising, {"0.001", "10", "2", 1, 3});
  selectMotif(2, 0);
  // Copied now because the field changes with the next selection. The check that it is not zero
  // gives the later "0" its meaning.
  const QString weighed = motifField("presence")->text();
  EXPECT_NE(weighed.toDouble(), 0);
  // A larger K keeps the weighed layers and adds the next.
  field("cardinality")->setText("3");
  // This button makes motifs but does not weigh them, so a presence still found in layer 2
  // afterwards can only have come from the cache.
  press("doMakeAllMotifs:");
  EXPECT_EQ(lastLayerRow(), "3-Motifs [1]");
  selectMotif(2, 0);
  EXPECT_EQ(motifField("presence")->text(), weighed);
  // A new span makes every layer again, unweighed.
  field("span")->setText("20");
  // All three notes already fit a span of 10, so 20 yields the same motifs; the presence of 0
  // shows that the cache goes by the span and not by the content.
  press("doMakeAllMotifs:");
  selectMotif(2, 0);
  EXPECT_EQ(motifField("presence")->text(), "0");
  // A smaller K drops the layers above it.
  field("cardinality")->setText("1");
  press("doMakeAllMotifs:");
  EXPECT_EQ(layerRows(), (std::vector<std::string>{"0-Motifs [0]", "1-Motifs [3]"}));
}

TEST_F(ArcolBundle, ASearchEmptiesTheLayersAndTheirCache) {
  run(rising, {"0.001", "10", "2", 1, 3});
  selectMotif(2, 0);
  EXPECT_NE(motifField("presence")->text(), "0");
  // The find panel's Search (not New): the weighed layers of the same notes
  // and span do not come back.
  driver->findPredicatesWindowController()->doSearch(nullptr);
  find(rising);
  // Again made without weighing. Had layer 2 survived the search, its earlier presence would show
  // here, as it does when only K grows.
  press("doMakeAllMotifs:");
  selectMotif(2, 0);
  EXPECT_EQ(motifField("presence")->text(), "0");
}

TEST_F(ArcolBundle, RefusedSettingsAreAlertedAndLeaveTheListAsItWas) {
  run(rising, {"0.001", "10", "3", 1, 3});
  Melody many;
  // The onsets run from 0 to 199, inside the span of 1000 used below, so any three notes form a
  // motif: 200 * 199 * 198 / 6 = 1313400, the number in the last alert.
  for (int i = 0; i < 200; ++i) many.push_back({double(i), double(60 + i % 12)});
  // One setting is wrong in each of the first four cases: a cardinality just above the range or
  // below it, and the texts "inf" and "nan", which convert to doubles that are not finite. Both
  // the making and the weighing button have to refuse.
  struct Case {
    Melody melody;
    Settings settings;
    const char* button;
    const char* alert;
  } cases[] = {
      {rising, {"0.001", "10", "65", 1, 3}, "doMakeAllMotifs:", "between 0 and 64"},
      {rising, {"0.001", "10", "-1", 1, 3}, "doCalculateMotifWeights:", "between 0 and 64"},
      {rising, {"0.001", "inf", "3", 1, 3}, "doMakeAllMotifs:", "finite"},
      {rising, {"nan", "10", "3", 1, 3}, "doCalculateMotifWeights:", "finite"},
      {many,
       {"0.001", "1000", "12", 1, 3},
       "doMakeAllMotifs:",
       "Layer 3 would hold 1313400 motifs: the motif list is limited to 10000000"},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so that the size of 1 below counts this case's alert alone.
    panels.alerts.clear();
    find(c.melody);
    set(c.settings);
    press(c.button);
    ASSERT_EQ(panels.alerts.size(), 1u) << c.alert;
    EXPECT_NE(panels.alerts[0].message.find(c.alert), std::string::npos)
        << panels.alerts[0].message;
    // The layers of the first run are still listed, although the settings and, in the last case,
    // the found notes have changed since.
    EXPECT_EQ(lastLayerRow(), "3-Motifs [1]") << c.alert;
  }
}

TEST_F(ArcolBundle, AStopLeavesTheListAsItWas) {
  Melody many;
  for (int i = 0; i < 40; ++i) many.push_back({double(i), double(60 + i % 7)});
  // Gives the browser a known list first, so that an untouched list can be told from one that was
  // emptied or half built.
  run(rising, {"0.001", "10", "3", 1, 3});
  find(many);
  set({"0.5", "30", "3", 4, 1});
  // The request is made before the button is pressed, so the calculation finds it waiting and the
  // test needs no timing or second thread.
  ns::requestCalculationStop();
  press("doMakeAllMotifs:");
  // A stop is no error and raises no alert, unlike the refused settings.
  EXPECT_TRUE(panels.alerts.empty());
  EXPECT_EQ(layerRows(), (std::vector<std::string>{"0-Motifs [0]", "1-Motifs [3]", "2-Motifs [3]",
                                                   "3-Motifs [1]"}));
  // The same press now goes through, so the stop request was used up by the calculation it ended.
  press("doMakeAllMotifs:");
  EXPECT_NE(lastLayerRow(), "3-Motifs [1]");
}

TEST_F(ArcolBundle, StoredDataRestoreFieldsAndListsAndDamagedLayersAreDropped) {
  // Symmetry group 4 and gestalt paradigm 3 are counted from 1, so the boxes show the indexes 3
  // and 2 when checked below.
  run(rising, {"0.001", "10", "3", 4, 3});
  // The fields are changed between writing and reading. Without that, the checks would pass even
  // if reading restored nothing.
  driver->writeOmbretteData();
  set({"0.5", "2", "1", 1, 1});
  driver->readOmbretteData();
  EXPECT_EQ(field("neighbourhood")->text(), "0.001");
  EXPECT_EQ(field("span")->text(), "10");
  EXPECT_EQ(field("cardinality")->text(), "3");
  EXPECT_EQ(named<QComboBox>("symmetryGroup")->currentIndex(), 3);
  EXPECT_EQ(named<QComboBox>("gestaltParadigm")->currentIndex(), 2);
  EXPECT_EQ(lastLayerRow(), "3-Motifs [1]");
  // No button has been pressed since the data were read, so the weights of the motifs must have
  // come back with the layers.
  selectMotif(2, 1);
  EXPECT_NE(motifField("weight")->text().toDouble(), 0);

  // As Lisp text, the form the fuzz target reads, the data give the same
  // tree (TQ_ARCOL_SEEDS names a folder for the text as a seed).
  const std::string lisp = TQPropertyList2Lisp::macroStringForArraysOf(
      TQPredicateConverter::listForPredicateUseNames(driver->ombretteData(), true).get());
  auto reader = ns::make<TQLisp2PropertyList>();
  reader->setDecodeCyclicMacro(true);
  const Ref<GenericPredicate> back =
      TQPredicateConverter::predicateForList(reader->plistForLispString(lisp).get());
  ASSERT_NE(back, nullptr);
  // Layers 0 to 3 make four, and the weight list has one entry for each of the three notes.
  EXPECT_EQ(back->getFirstPredicateOfNameString("ML Layer")->count(), 4u);
  EXPECT_EQ(back->getFirstPredicateOfNameString("ArcolWeight List")->count(), 3u);
  const char* seeds = std::getenv("TQ_ARCOL_SEEDS");
  // Written only when the variable is set, so an ordinary run leaves no files behind.
  if (seeds) std::ofstream(std::string(seeds) + "/rising.lisp") << lisp;

  // Layer 2 loses a point: it and layer 3 go, with a word in the log.
  auto* layers =
      ns::as<CompoundPredicate>(driver->ombretteData()->getFirstPredicateOfNameString("ML Layer"));
  // Layers are stored from 0, so entry 2 is layer 2. Entry 1 within it is its second motif, which
  // the log message, counting from 1, calls motif 2.
  auto* layer2 = ns::as<CompoundPredicate>(layers->getValueAt(2));
  auto* points =
      ns::as<CompoundPredicate>(ns::as<CompoundPredicate>(layer2->getValueAt(1))
                                    ->getFirstPredicateOfNameString("Melodic Point List"));
  // This changes the tree held by the driver and not a copy, so the next read meets a motif of
  // layer 2 with one point.
  points->values()->removeLastObject();
  if (seeds)
    std::ofstream(std::string(seeds) + "/damaged.lisp")
        << TQPropertyList2Lisp::macroStringForArraysOf(
               TQPredicateConverter::listForPredicateUseNames(driver->ombretteData(), true).get());
  std::vector<std::string> logged;
  {
    // The sink lives just for this block, so the messages collected are those of the one read.
    ns::log::ScopedSink sink([&](ns::log::Level, std::string_view m) { logged.emplace_back(m); });
    driver->readCustomData();
  }
  // Layer 3 is undamaged itself but goes as well, since layers are kept without gaps from 0
  // upwards. The cardinality field follows down to 1, the highest layer left.
  EXPECT_EQ(layerRows(), (std::vector<std::string>{"0-Motifs [0]", "1-Motifs [3]"}));
  EXPECT_EQ(field("cardinality")->text(), "1");
  ASSERT_FALSE(logged.empty());
  EXPECT_NE(logged[0].find("layer 2 and those above are dropped: motif 2 has not 2 points"),
            std::string::npos)
      << logged[0];
}

TEST_F(ArcolBundle, TheViewsDrawCopiesOfWhatTheyShow) {
  // The same three-note shape twice, at onsets 0 and 4. The span of 3 limits which notes can form
  // a motif together.
  run({{0, 60}, {1, 62}, {2, 64}, {4, 60}, {5, 62}, {6, 64}}, {"0.001", "3", "3", 1, 3});
  auto* weightView = ns::as<WeightyView>(driver->perform("weightView").get());
  auto* motifView = ns::as<WeightyView>(driver->perform("motifView").get());
  ASSERT_TRUE(weightView && motifView);
  for (WeightyView* v : {weightView, motifView}) {
    // A small radius, no line width and no splines leave little but the circles in the picture, so
    // the pixel at a note's centre shows the colour of its circle.
    v->radiusField()->setText("4");
    v->lineWidthField()->setText("0");
    v->splinesSwitch()->setChecked(false);
    v->widget()->resize(400, 200);
  }
  // The list goes before the view draws: the view has its own copy. An
  // empty list has no text and draws nothing.
  run({}, {"0.001", "3", "3", 1, 3});
  // An empty list gives an empty text, without even the header line.
  EXPECT_EQ(weightText(), "");
  QImage none(400, 200, QImage::Format_RGB32);
  weightView->drawInto(none);
  run({{0, 60}, {1, 62}, {2, 64}, {4, 60}, {5, 62}, {6, 64}}, {"0.001", "3", "3", 1, 3});
  QImage image(400, 200, QImage::Format_RGB32);
  weightView->drawInto(image);
  // Width 6 + 6/6, height 64 * 1.1; the heaviest point in the fill colour.
  const std::vector<double> w = weights();
  const double heaviest = *std::max_element(w.begin(), w.end());
  // Guards the division by the heaviest weight in the loop below.
  ASSERT_GT(heaviest, 0);
  // Scales to the image and turns the height over, as image rows count downwards; the results are
  // cut to whole pixels. Note (4, 60) in a field 7 wide and 70.4 high lands at x = 1600 / 7 = 228
  // and y = 200 - 170.45 = 29.
  auto pixel = [](double x, double y, double width, double height) {
    return QPoint(int(x * 400 / width), int(200 - y * 200 / height));
  };
  for (std::size_t i = 0; i < w.size(); ++i) {
    const MatrixEvent* e = std::as_const(*driver->weight()).eventAt(std::uint32_t(i));
    const QPoint p = pixel(e->doubleValueAtIndex(0), e->doubleValueAtIndex(1), 7, 64 * 1.1);
    // The last argument is the share of the background: 0 for the heaviest note, which gets the
    // full fill colour, and 0.5 for one half as heavy.
    const QColor expected = blendedColor(WeightyView::circleFillColor(),
                                         WeightyView::backgroundColor(), 1 - w[i] / heaviest);
    EXPECT_EQ(image.pixelColor(p).rgb(), expected.rgb()) << i;
    // The image drawn from the empty list must still be plain background where the notes are now.
    EXPECT_EQ(none.pixelColor(p).rgb(), WeightyView::backgroundColor().rgb()) << i;
  }

  // The motif view: a span of 4 wide, 128 pitches high from 0, drawn from
  // the motif's first onset.
  selectMotif(3, 3);  // (4, 60) (5, 62) (6, 64)
  QImage motif(400, 200, QImage::Format_RGB32);
  motifView->drawInto(motif);
  for (auto [x, h] : {std::pair{0.0, 60.0}, {1.0, 62.0}, {2.0, 64.0}})
    EXPECT_EQ(motif.pixelColor(pixel(x, h, 4, 128)).rgb(), WeightyView::circleColor().rgb()) << x;
  // A place without a note has to stay background; otherwise a view painted in one colour would
  // pass the checks above.
  EXPECT_EQ(motif.pixelColor(pixel(3, 66, 4, 128)).rgb(), WeightyView::backgroundColor().rgb());
}

}  // namespace
