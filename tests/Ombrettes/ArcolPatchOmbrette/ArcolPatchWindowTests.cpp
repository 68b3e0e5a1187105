// The patch window through its controls: the analysis following the melody
// tables, onsets from scaled tables in onset order, the polynomial table
// from the distributor field, the weights per tone and the exported weight,
// the transformation choice, the rates, signature and spectrum tables, the
// orbit bounds and the import.
#include <limits>

#include "Figurel/GesamtAnalyse.h"
#include "Platform/AppKit/PopUpButton.h"
#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Exception.h"
#include "tests/Ombrettes/ArcolPatchOmbrette/ArcolPatchFixture.h"

namespace {

using ns::Object;
using ns::Ref;

class ArcolPatchWindow : public ArcolPatchFixture {
 protected:
  void SetUp() override {
    ArcolPatchFixture::SetUp();
    ASSERT_NE(loadArcolPatch(), nullptr);
    // The member first holds the dictionary of outlets and then the one entry the tests use.
    selector = controller->perform("outlets");
    selector = ns::as<ns::Dictionary>(selector.get())->objectForKey("motifTransformationSelector");
  }
  // Asks for the current analysis on each call, since a changed melody 1 replaces it. A pointer
  // kept from an earlier call may belong to the analysis before.
  GesamtAnalyse& gesamt() const { return *ns::as<GesamtAnalyse>(analysis()); }
  ns::PopUpButton& presets() const {
    return *ns::as<ns::PopUpButton>(selector->perform("symmetrieMenu").get());
  }
  // Finds the item by its tag, which is the bit mask of the transformations it stands for, so the
  // tests don't depend on the menu's order. An unknown tag is reported as a failure and the test
  // goes on.
  void choosePreset(std::int64_t tag) const {
    for (std::size_t i = 0; i < presets().numberOfItems(); ++i)
      if (presets().itemAtIndex(i)->tag() == tag) return presets().choose(i);
    ADD_FAILURE() << "no preset " << tag;
  }
  ns::Cell& cell(std::int64_t bit) const {
    return *ns::as<ns::Matrix>(selector->perform("buttonMatrix").get())->cellWithTag(bit);
  }
  // Bit 0 comes first, the reverse of usual binary notation: the mask 15 reads "11110000" and the
  // mask 1 reads "10000000".
  std::string cells() const {
    std::string on;
    for (int bit = 0; bit < 8; ++bit) on += cell(bit).state() ? '1' : '0';
    return on;
  }
  // Rows of E and H texts in a melody table, replacing what it held.
  void rows(const char* view, std::initializer_list<std::pair<const char*, const char*>> eh) const {
    // The texts go in as they are, in the column order E, H, and nothing is calculated. Tests can
    // therefore enter texts that are no numbers at all.
    TQTableData* t = tableOf(view);
    t->removeRowsInRange(0, t->rowCount());
    for (auto [e, h] : eh) t->addRow(*ns::Array::with({ns::String::with(e), ns::String::with(h)}));
  }
  // Has the controller build a melody from the table, with that table's scaling applied, and
  // writes it as "e,h" pairs parted by spaces, such as "2,60 2,62". The pairs come in the melody's
  // order, not the table's.
  std::string onsets(const char* view) const {
    Ref<Object> m =
        controller->perform("melodieFromTableView:", {Ref<Object>(control<ns::TableView>(view))});
    std::string out;
    for (std::int64_t i = 0; i < ns::as<Melodie>(m.get())->count(); ++i)
      out += (i ? " " : "") + std::to_string(ns::as<Melodie>(m.get())->tonAt(i)->e()) + "," +
             std::to_string(ns::as<Melodie>(m.get())->tonAt(i)->h());
    return out;
  }
  std::vector<std::string> polynomTitles() const {
    std::vector<std::string> titles;
    for (const auto& t : *tableOf("polynomTableView")->titles()) titles.push_back(t->description());
    return titles;
  }
  Weight* weight() const { return driver->weight(); }

  Ref<Object> selector;
};

TEST_F(ArcolPatchWindow, TheAnalysisFollowsTheMelodyTables) {
  melody(1, "0,60 1,62 2,64 3,62 4,60");
  EXPECT_EQ(column("melodyTableView1", "H"),
            (std::vector<std::string>{"60", "62", "64", "62", "60"}));
  calculateAll();
  ASSERT_TRUE(panels.alerts.empty()) << panels.alerts.front().message;
  // The reference keeps the first analysis alive, so a new one cannot be given its address and the
  // pointer comparisons below really tell the two apart.
  const Ref<Object> first(analysis());
  // Without melody 2, melody 1 meets itself.
  EXPECT_TRUE(gesamt().sameMelodie());
  EXPECT_EQ(gesamt().originalMelodie()->count(), 5);
  calculateAll();
  // Calculating again with unchanged tones keeps the analysis object.
  EXPECT_EQ(analysis(), first.get());

  // Melody 2, stored once: the same tones again keep its results.
  melody(2, "10,70 11,72 12,74");
  click(control("calculateMotifsButton"));
  EXPECT_EQ(analysis(), first.get());
  EXPECT_FALSE(gesamt().sameMelodie());
  // The number is the index of the melody compared with: 1 is melody 2, and 0 is melody 1 with
  // itself.
  EXPECT_EQ(gesamt().compareMelodieNr(), 1);
  const Ref<Melodie> second(gesamt().originalMelodieAtIndex(1));
  const Ref<ns::Array> lists(gesamt().motiveListe());
  // Writes the table anew with equal tones. The stored melody must stay the same object, which
  // shows that tones are compared by content.
  melody(2, "10,70 11,72 12,74");
  click(control("calculateMotifsButton"));
  EXPECT_EQ(gesamt().originalMelodieAtIndex(1), second.get());
  // The next step runs on the motifs just found and must leave a component analysis behind.
  click(control("calculateComplexButton"));
  ASSERT_NE(gesamt().pma()->komponentenAnalyse(), nullptr);

  // An emptied melody 2 leaves melody 1 with itself, not with the old one.
  melody(2, "");
  calculateAll();
  EXPECT_TRUE(gesamt().sameMelodie());
  EXPECT_EQ(gesamt().compareMelodieNr(), 0);
  // Taking melody 2 away changes the comparison but not the analysis object; that is replaced when
  // melody 1 changes, as the next step shows with 64 becoming 65.
  EXPECT_EQ(analysis(), first.get());

  // One changed tone of melody 1 starts a new analysis.
  melody(1, "0,60 1,62 2,65 3,62 4,60");
  calculateAll();
  EXPECT_NE(analysis(), first.get());
  EXPECT_EQ(gesamt().originalMelodie()->tonAt(2)->h(), 65);
  EXPECT_TRUE(panels.alerts.empty());
}

TEST_F(ArcolPatchWindow, ANewAnalysisShowsTheSettingsItComputesWith) {
  melody(1, "0,60 1,62 2,64 3,62 4,60 5,62");
  // The preset and the orbit minimum are chosen before the first calculation and must hold through
  // it: mask 1 and minimum 4 are still in force afterwards, in the analysis as well as in the
  // controls.
  choosePreset(1);
  type(control("orbitMinTextField"), "4");
  calculateAll();
  EXPECT_EQ(gesamt().intFromOps(), 1);
  EXPECT_EQ(gesamt().pma()->minBahnenLength(), 4);
  EXPECT_EQ(cells(), "10000000");
  EXPECT_EQ(control("orbitMinTextField")->stringValue(), "4");
  // A changed tone: the new analysis starts from the defaults, and so do
  // the cells, the menu and the orbit fields.
  melody(1, "0,60 1,62 2,64 3,62 4,60 5,63");
  calculateAll();
  // 255 has all eight bits set. The typed minimum of 4 gives way to 3 in the field, so the window
  // does not go on showing a setting that the new analysis no longer uses.
  EXPECT_EQ(gesamt().intFromOps(), 255);
  EXPECT_EQ(cells(), "11111111");
  EXPECT_EQ(presets().selectedItem()->tag(), 255);
  EXPECT_EQ(control("orbitMinTextField")->stringValue(), "3");
  EXPECT_EQ(control("orbitMaxTextField")->stringValue(), "8");
}

TEST_F(ArcolPatchWindow, OnsetsAreScaledRoundedAndOrdered) {
  // Each onset is multiplied by the scaling and then rounded, halves upward: 3 times 0.5 is 1.5
  // and becomes 2, and 1.25 times 2 is 2.5 and becomes 3, while 0.2 times 2 is 0.4 and becomes 0.
  // An empty or blank scaling leaves the onset 3 as it is. Equal onsets come out here with the
  // lower H first, which is also their row order.
  struct Case {
    const char* scaling;
    std::initializer_list<std::pair<const char*, const char*>> rows;
    const char* tones;
  } cases[] = {
      {"0.5", {{"3", "60"}, {"4", "62"}}, "2,60 2,62"},
      {"", {{"3", "60"}}, "3,60"},
      {"  ", {{"3", "60"}}, "3,60"},
      {"2", {{"1.25", "60"}, {"0.2", "61"}}, "0,61 3,60"},
      {"1", {{"2", "60"}, {"0", "61"}, {"1", "62"}, {"0", "63"}}, "0,61 0,63 1,62 2,60"},
      {"1", {{"1e12", "60"}, {"-1e12", "61"}}, "-2147483648,61 2147483647,60"},
      {"1e308", {{"1e308", "60"}, {"nan", "61"}}, "0,60 0,61"},
      {"1", {{"x", "y"}, {"1", "1e3"}}, "0,0 1,1"},
  };
  // The last cases are the extremes. Onsets of 1e12 and -1e12 end at the limits of a 32-bit
  // integer; 1e308 times 1e308 overflows to infinity and gives 0, as "nan" does. Texts without a
  // number give 0, and an H of "1e3" gives 1, because it is read as an integer that ends at the
  // "e".
  for (const Case& c : cases) {
    control("eScalingTextField1")->setStringValue(c.scaling);
    rows("melodyTableView1", c.rows);
    EXPECT_EQ(onsets("melodyTableView1"), c.tones) << c.scaling;
  }
  // Table 2 has its own scaling.
  control("eScalingTextField2")->setStringValue("3");
  rows("melodyTableView2", {{"1", "60"}});
  EXPECT_EQ(onsets("melodyTableView2"), "3,60");
  // The result table lists melody 1's rows as the analysis numbers its
  // tones, with their own texts.
  control("eScalingTextField1")->setStringValue("1");
  // The onset 0.4 rounds to 0 and so ties with the row "0", yet the result table must still show
  // "0.4". This proves that it takes the row's own text and not the rounded onset.
  rows("melodyTableView1", {{"2", "64"}, {"0", "60"}, {"1", "62"}, {"0.4", "67"}});
  // Empties table 2, which still holds the row entered above, so melody 1 is analysed with itself.
  rows("melodyTableView2", {});
  calculateAll();
  EXPECT_EQ(column("resultTableView", "E"), (std::vector<std::string>{"0", "0.4", "1", "2"}));
  EXPECT_EQ(column("resultTableView", "H"), (std::vector<std::string>{"60", "67", "62", "64"}));
}

TEST_F(ArcolPatchWindow, ToneWeightsAreTheirStarsSumsAndTheWeightLeavesOutTheRest) {
  // Under the identity alone the last tone lies in no motif.
  choosePreset(1);
  melody(1, "0,60 1,62 2,64 10,61");
  // Gives the value 1 the weight 1 and the value 2 the weight 0.5; a value without a "*" part has
  // weight 1.
  control("weightDistributorTextField")->setStringValue("1,2*0.5");
  calculateAll();
  ASSERT_TRUE(panels.alerts.empty()) << panels.alerts.front().message;
  // The sums are looked up by the number in the "No" column, because the row order of the
  // polynomial table need not be that of the tones.
  std::map<std::string, std::string> sums;
  for (std::size_t r = 0; r < column("polynomTableView", "No").size(); ++r)
    sums[column("polynomTableView", "No")[r]] = column("polynomTableView", "Sum")[r];
  const std::vector<std::string> w = column("resultTableView", "W");
  ASSERT_EQ(w.size(), 4u);
  EXPECT_EQ(w[0], sums["0"]);
  EXPECT_EQ(w[1], sums["1"]);
  EXPECT_EQ(w[2], sums["2"]);
  // A point marks a tone without a weight. The same tone is left out of the exported weight, which
  // therefore has three events for four tones.
  EXPECT_EQ(w[3], ".");
  ASSERT_NE(weight(), nullptr);
  EXPECT_STREQ(weight()->nameString(), "no name");
  EXPECT_STREQ(weight()->ombretteName(), "ArcolPatch");
  EXPECT_EQ(weight()->space(), 3);
  ASSERT_EQ(weight()->count(), 3u);
  for (std::uint32_t i = 0; i < 3; ++i) {
    // Coordinate 0 is the onset and coordinate 1 the pitch: event 2, for instance, is 2 and 60 + 2
    // * 2 = 64.
    EXPECT_EQ(weight()->eventAt(i)->doubleValueAtIndex(0), static_cast<double>(i));
    EXPECT_EQ(weight()->eventAt(i)->doubleValueAtIndex(1), 60.0 + 2 * i);
    // The exported weight must equal the number that the W text states. strtodC reads the text
    // with a decimal point whatever the user's locale is.
    EXPECT_EQ(weight()->weightAt(i), ns::strtodC(w[i].c_str(), nullptr));
  }
  EXPECT_EQ(control("weightNameTextField")->stringValue(), "no name");
  // The weight's name field renames it.
  type(control("weightNameTextField"), "stars");
  EXPECT_STREQ(weight()->nameString(), "stars");
}

TEST_F(ArcolPatchWindow, TheDistributorFieldGivesValuesAndWeights) {
  melody(1, "0,60 1,62 2,64 3,62 4,60");
  calculateAll();
  // Commas part the entries, and "*" puts a weight after a value: "2,3*0.5,1.5" gives the values
  // 2, 3 and 1.5 with the weights 1, 0.5 and 1. An empty field counts as the single value 0 with
  // weight 1. The table has one column per value, titled with it, between "No" and "Sum".
  const struct {
    const char* text;
    const char* values;  // the list texts of both lists
    const char* weights;
    std::vector<std::string> titles;
  } cases[] = {
      {"1,2", "(1, 2)", "(1, 1)", {"No", "1", "2", "Sum", "Polynom"}},
      {"0.5", "(0.5)", "(1)", {"No", "0.5", "Sum", "Polynom"}},
      {"2,3*0.5,1.5", "(2, 3, 1.5)", "(1, 0.5, 1)", {"No", "2", "3", "1.5", "Sum", "Polynom"}},
      {"", "(0)", "(1)", {"No", "0", "Sum", "Polynom"}},
  };
  for (const auto& c : cases) {
    control("weightDistributorTextField")->setStringValue(c.text);
    // Setting the text alone updates nothing here, so the lists and, further down, the table are
    // asked for explicitly.
    const Ref<Object> lists = controller->perform("valuesAndDistributorValues");
    // A plain pointer into the reference above, which must stay in scope while the two lists are
    // read.
    auto* both = ns::as<ns::Array>(lists.get());
    EXPECT_EQ(both->objectAtIndex(0)->description(), c.values) << c.text;
    EXPECT_EQ(both->objectAtIndex(1)->description(), c.weights) << c.text;
    controller->perform("updatePolynomTable");
    EXPECT_EQ(polynomTitles(), c.titles) << c.text;
  }
  // Integer values give integer cells, real ones "%3.5f".
  control("weightDistributorTextField")->setStringValue("1,2");
  controller->perform("updatePolynomTable");
  // The column is found by its title, the value's text. A whole number must show no decimal point.
  const std::string at1 = column("polynomTableView", "1")[1];
  EXPECT_EQ(at1.find('.'), std::string::npos) << at1;
  control("weightDistributorTextField")->setStringValue("0.5");
  controller->perform("updatePolynomTable");
  const std::string atHalf = column("polynomTableView", "0.5")[1];
  ASSERT_NE(atHalf.find('.'), std::string::npos);
  // The decimal point and five digits make six characters.
  EXPECT_EQ(atHalf.size() - atHalf.find('.'), 6u) << atHalf;
  // With the value 0 every polynomial yields its constant coefficient.
  control("weightDistributorTextField")->setStringValue("");
  controller->perform("updatePolynomTable");
  for (const auto& cell : column("polynomTableView", "0")) EXPECT_NE(cell, "") << cell;
}

TEST_F(ArcolPatchWindow, PresetsAndCellsChooseTheTransformations) {
  choosePreset(15);
  EXPECT_EQ(cells(), "11110000");
  EXPECT_EQ(gesamt().intFromOps(), 15);
  // One stretched cell more is a choice of its own.
  click(&cell(4));
  EXPECT_EQ(gesamt().intFromOps(), 31);
  EXPECT_EQ(presets().indexOfSelectedItem(), 0u);
  click(&cell(4));
  EXPECT_EQ(presets().selectedItem()->tag(), 15);
  // The item at index 0 changes nothing.
  presets().choose(0);
  EXPECT_EQ(gesamt().intFromOps(), 15);
  choosePreset(255);
  EXPECT_EQ(cells(), "11111111");
  choosePreset(1);
  EXPECT_EQ(cells(), "10000000");
  EXPECT_EQ(selector->perform("filterBits")->description(), "1");
  // Switching bit 7 adds 128 to the mask 1 that was just chosen, which gives 129.
  selector->perform("switchBit:", {ns::Number::withInt(7)});
  EXPECT_EQ(gesamt().intFromOps(), 129);
  std::vector<std::string> titles;
  for (std::size_t i = 0; i < presets().numberOfItems(); ++i)
    titles.push_back(presets().itemAtIndex(i)->title());
  EXPECT_EQ(titles, (std::vector<std::string>{"Custom", "Identity", "Unstretched (M, MU, K, KU)",
                                              "All eight"}));
}

TEST_F(ArcolPatchWindow, RatesSignatureAndSpectrum) {
  // Stretched copies of a figure give a spectrum.
  melody(1, "0,60 1,62 2,64 4,60 6,62 8,64 9,60 10,62 11,64");
  calculateAll();
  ASSERT_TRUE(panels.alerts.empty()) << panels.alerts.front().message;
  PMA* pma = gesamt().pma();
  // The fields are compared as texts with four decimals, since the rate itself cannot be read back
  // from them exactly.
  EXPECT_EQ(control("symmetrieRateField")->stringValue(), ns::format("%.4f", pma->symmetrieRate()));
  EXPECT_EQ(control("classRateField")->stringValue(),
            ns::format("%.4f", pma->motivicClassRateForToneCount(3)));

  auto* signature = control<ns::TableView>("signatureTableView");
  auto* spectrum = control<ns::TableView>("spectrumTableView");
  ns::Array* entries = pma->komponentenAnalyse()->signature();
  ASSERT_EQ(signature->numberOfRows(), static_cast<std::int64_t>(entries->count()));
  // Asks the controller for a cell as the table would. A new column that carries just the
  // identifier is enough, and the signed row lets the refusals try -1.
  auto value = [&](ns::TableView* view, const char* column, std::int64_t row) {
    auto c = ns::make<ns::TableColumn>(ns::String::with(column).get());
    return controller
        ->perform("tableView:objectValueForTableColumn:row:",
                  {Ref<Object>(view), c, ns::Number::withLongLong(row)})
        ->description();
  };
  for (std::size_t r = 0; r < entries->count(); ++r) {
    // The length is the row's own index, so the list starts at length 0, and "number" shows the
    // signature's entry at that index.
    EXPECT_EQ(value(signature, "length", static_cast<std::int64_t>(r)), std::to_string(r));
    EXPECT_EQ(value(signature, "number", static_cast<std::int64_t>(r)),
              entries->objectAtIndex(r)->description());
  }
  ns::CountedSet* counted = gesamt().streckungsSuche()->spectrum();
  ASSERT_GT(counted->count(), 0u);
  // A counted set's count is the number of distinct members, so the table has one row for each
  // factor however often it occurs.
  ASSERT_EQ(spectrum->numberOfRows(), static_cast<std::int64_t>(counted->count()));
  // Minus infinity lets any first factor pass. The strict comparison that follows demands
  // ascending factors without duplicates.
  double previous = -std::numeric_limits<double>::infinity();
  for (std::int64_t r = 0; r < spectrum->numberOfRows(); ++r) {
    const std::string factor = value(spectrum, "factor", r);
    const double f = ns::strtodC(factor.c_str(), nullptr);
    EXPECT_LT(previous, f);
    previous = f;
    // The factor's text is turned back into a number and looked up in the set. A text that had
    // lost digits would give another key, and the counts would no longer agree.
    EXPECT_EQ(value(spectrum, "count", r),
              std::to_string(counted->countForObject(ns::Number::withDouble(f).get())));
  }
  // Refusals name what they expected.
  const std::pair<std::function<void()>, std::string> refusals[] = {
      {[&] { value(signature, "length", -1); }, "rowIndex >= 0 && rowIndex < [signature count]"},
      {[&] { value(signature, "number", signature->numberOfRows()); },
       "rowIndex >= 0 && rowIndex < [signature count]"},
      {[&] { value(signature, "size", 0); },
       "[[aTableColumn identifier] isEqualToString:@\"number\"]"},
      {[&] { value(spectrum, "factor", spectrum->numberOfRows()); },
       "rowIndex >= 0 && rowIndex < [spectrum count]"},
  };
  for (const auto& [call, condition] : refusals) {
    try {
      call();
      // Reached when the call raised nothing, which would otherwise pass unnoticed.
      ADD_FAILURE() << condition;
    } catch (const ns::Exception& e) {
      EXPECT_EQ(e.reason(), "Invalid parameter not satisfying: " + condition);
    }
  }
  // Any other table shows "?" and has no rows; rows are chosen only within
  // the list, columns never.
  auto* other = control<ns::TableView>("resultTableView");
  EXPECT_EQ(value(other, "E", 0), "?");
  EXPECT_EQ(controller->perform("numberOfRowsInTableView:", {Ref<Object>(other)})->description(),
            "0");
  // Unwraps the number that the controller returns for a row of the signature table, so the checks
  // below read as plain truth values.
  const auto selectable = [&](std::int64_t row) {
    return ns::as<ns::Number>(controller
                                  ->perform("tableView:shouldSelectRow:",
                                            {Ref<Object>(signature), ns::Number::withLongLong(row)})
                                  .get())
        ->boolValue();
  };
  EXPECT_TRUE(selectable(0));
  EXPECT_FALSE(selectable(signature->numberOfRows()));
  // The answer is no even when the column handed over is null.
  EXPECT_FALSE(ns::as<ns::Number>(controller
                                      ->perform("tableView:shouldSelectTableColumn:",
                                                {Ref<Object>(signature), Ref<Object>()})
                                      .get())
                   ->boolValue());
}

TEST_F(ArcolPatchWindow, OrbitBoundsComeFromTheirFieldsOnly) {
  melody(1, "0,60 1,62 2,64");
  calculateAll();
  type(control("orbitMinTextField"), "2");
  // The blank in front and the word behind are passed over, and the 5 between them is used.
  type(control("orbitMaxTextField"), " 5 tones");
  EXPECT_EQ(gesamt().pma()->minBahnenLength(), 2);
  EXPECT_EQ(gesamt().pma()->maxBahnenLength(), 5);
  try {
    // The method tells the two bounds apart by the sending field, so another field must raise an
    // exception. Its reason is just the method's name.
    controller->perform("setOrbitConstraint:", {Ref<Object>(control("eScalingTextField1"))});
    ADD_FAILURE();
  } catch (const ns::Exception& e) {
    EXPECT_EQ(e.reason(), "setOrbitConstraint");
  }
}

TEST_F(ArcolPatchWindow, AMelodyTwoOfOtherTonesGivesAWeightOfMelodyOnesTones) {
  melody(1, "0,60 1,62 2,64 3,66");
  melody(2, "10,70 11,72 12,74");
  calculateAll();
  ASSERT_TRUE(panels.alerts.empty()) << panels.alerts.front().message;
  // The tones of melody 2 are one vertex, 4, whose row weighs no tone.
  const std::vector<std::string> numbers = column("polynomTableView", "No");
  EXPECT_NE(std::find(numbers.begin(), numbers.end(), "4"), numbers.end());
  // The result table still has one row for each tone of melody 1, and none for melody 2.
  EXPECT_EQ(column("resultTableView", "W").size(), 4u);
  ASSERT_NE(weight(), nullptr);
  EXPECT_GT(weight()->count(), 0u);
  // The exported weight holds at most one event per tone of melody 1, so four is its upper limit.
  EXPECT_LE(weight()->count(), 4u);
}

TEST_F(ArcolPatchWindow, AMelodyWithoutMotifsGivesAnEmptyWeight) {
  choosePreset(1);
  // The steps between the tones are (1, 1), (2, 4) and (3, 5), all different, so under the
  // identity no part of the melody repeats another.
  melody(1, "0,60 1,61 3,65");
  calculateAll();
  EXPECT_TRUE(panels.alerts.empty()) << panels.alerts.front().message;
  EXPECT_EQ(column("resultTableView", "W"), (std::vector<std::string>{".", ".", "."}));
  // The weight is made all the same and has no events; code that uses it must expect a count of 0
  // and not a null weight.
  ASSERT_NE(weight(), nullptr);
  EXPECT_EQ(weight()->count(), 0u);
}

TEST_F(ArcolPatchWindow, ImportedRowsGoToTheTableTheSwitchNamesAndTextsBack) {
  // A table with no "H" column: the row is still taken, and its H is left as an empty text.
  auto imported = ns::make<TQTableData>(*ns::Array::with({ns::String::with("E")}));
  imported->addRow(*ns::Array::with({ns::String::with("1.5")}));
  controller->perform("importTableData:", {imported});
  EXPECT_EQ(column("melodyTableView1", "E"), (std::vector<std::string>{"1.5"}));
  EXPECT_EQ(column("melodyTableView1", "H"), (std::vector<std::string>{""}));
  click(control("importAsMelodyTableDataSwitch2"));
  // The columns stand in the order H, E, so this shows that they are matched by title. By
  // position, 60 would have become an onset.
  auto both =
      ns::make<TQTableData>(*ns::Array::with({ns::String::with("H"), ns::String::with("E")}));
  both->addRow(*ns::Array::with({ns::String::with("60"), ns::String::with("0")}));
  both->addRow(*ns::Array::with({ns::String::with("62"), ns::String::with("1")}));
  controller->perform("importTableData:", {both});
  EXPECT_EQ(column("melodyTableView2", "E"), (std::vector<std::string>{"0", "1"}));
  // The import into table 2 must leave the earlier row of table 1 alone.
  EXPECT_EQ(column("melodyTableView1", "E"), (std::vector<std::string>{"1.5"}));
  melody(1, "0,60 2,64");
  // One call writes both tables into their text fields, and it needs no sender. Table 2 comes out
  // as E before H, although it was imported the other way round.
  controller->perform("setMelodieTextFieldsFromTableViews:", {Ref<Object>()});
  // Each row ends with the separator, as the table writes its text.
  EXPECT_EQ(control("melodyTextField1")->stringValue(), "0,60 2,64 ");
  EXPECT_EQ(control("melodyTextField2")->stringValue(), "0,60 1,62 ");
}

}  // namespace
