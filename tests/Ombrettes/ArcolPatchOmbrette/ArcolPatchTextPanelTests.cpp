// The text results panel: the texts of its show actions on a calculated
// analysis, its format tables, the reduced complex in order, the homology
// texts of the in-process engine and of an outside program, motifs as
// positions with and without their melody's number, and the switch that a
// JVX formatting turns off for its duration.
#include "Figurel/FormatTable.h"
#include "Figurel/GesamtAnalyse.h"
#include "Figurel/LispConvenience.h"
#include "Platform/AppKit/ActionFunnel.h"
#include "Platform/Foundation/Exception.h"
#include "tests/Ombrettes/ArcolPatchOmbrette/ArcolPatchFixture.h"

namespace {

using ns::Object;
using ns::Ref;

// Seven tones as onset,pitch pairs whose pitches rise, fall and rise again, so that 60 62 64
// occurs twice.
constexpr const char* Tune = "0,60 1,62 2,64 3,62 4,60 5,62 6,64";

// Works on the loaded plug-in with an empty analysis; each test types melodies and calculates as
// far as it needs.
class ArcolPatchTextPanel : public ArcolPatchFixture {
 protected:
  void SetUp() override {
    ArcolPatchFixture::SetUp();
    ASSERT_NE(loadArcolPatch(), nullptr);
  }
  GesamtAnalyse& gesamt() const { return *ns::as<GesamtAnalyse>(analysis()); }
  // Hands the motif directly to the method that the orbit texts use as their formatter, so its
  // result can be checked without calculating orbits.
  Ref<Object> motifPositions(const char* tones) const {
    auto m = ns::make<Melodie>();
    m->initWithStringToneSeparationValueSeparation(tones, " ", ",");
    return panel->perform("ehToArrayForMotif:", {Ref<Object>(m)});
  }
};

TEST_F(ArcolPatchTextPanel, EveryShowActionWritesItsResult) {
  melody(1, Tune);
  calculateAll();
  ASSERT_TRUE(panels.alerts.empty()) << panels.alerts.front().message;
  PMA* pma = gesamt().pma();
  KomponentenAnalyse* complex = pma->komponentenAnalyse();
  // The expected texts are taken from the model right after the calculation, before any action
  // runs, so an action that altered the results would show up as a difference.
  const struct {
    const char* action;
    std::string text;
  } cases[] = {
      {"showComponents:", complex->komponenten()->description()},
      {"showAlleMotivBahnenDictionaries:",
       figurel::descriptionWithLocale(
           pma->alleMotivBahnenDictionaries(),
           ns::as<ns::Dictionary>(
               panel->classObject().performClassOperation("shortRelationLocale").get()))},
      {"showAlleSelbstTransformationen:",
       figurel::descriptionWithLocale(
           pma->alleSelbstTransformationen(),
           ns::as<ns::Dictionary>(
               panel->classObject().performClassOperation("shortNoRelationLocale").get()))},
      {"showHomologyInput:", complex->reduzierterKomplexAsHomologyProgramInput()->str()},
      {"showHomologyOutput:", complex->homologyProgramOutput()->str()},
      {"showHomologyFacesAndHomologies:", controller->perform("polynomTableString")->description()},
      {"showAlleMotivBahnen:",
       pma->alleMotivBahnenArraysFormatWithFormatterSelector(panel.get(), "ehToArrayForMotif:")
           ->description()},
  };
  for (const auto& c : cases) EXPECT_EQ(show(c.action), c.text) << c.action;

  // Motifs through the short format: "e-h" tones, "bild --> urbild code factor".
  const std::string motifs = show("showMotivs:");
  EXPECT_NE(motifs.find("0-60"), std::string::npos) << motifs;
  EXPECT_NE(motifs.find(" --> "), std::string::npos) << motifs;
  EXPECT_EQ(motifs.find("e="), std::string::npos) << motifs;
  // The Lisp switch stays on from here to the end of the test.
  textControl("lispSwitch")->setState(1);
  EXPECT_EQ(show("showMotivs:"), figurel::lispDescriptionEvaluable(*gesamt().motiveListe(), false));
  // Melodies as key-value texts, and as a model.
  const std::string melodies = show("showMelodies:");
  EXPECT_EQ(melodies.front(), '(');
  EXPECT_NE(melodies.find("Melodie"), std::string::npos) << melodies;
  // Both switches are on now, and the model is what the panel shows: for melodies JVX goes before
  // Lisp.
  textControl("jvxSwitch")->setState(1);
  EXPECT_EQ(show("showMelodies:"),
            panel->perform("jvxFormatter")->perform("jvxStringForAllMelodies")->description());
}

TEST_F(ArcolPatchTextPanel, WithoutResultsTheTextsAreEmptyLists) {
  for (const char* action : {"showComponents:", "showMotivs:", "showAlleMotivBahnen:"})
    EXPECT_EQ(show(action), "()") << action;
  // The reduced complex has its own layout with one facet to a line, so its empty form keeps the
  // line break between the brackets.
  EXPECT_EQ(show("showReducedComplex:"), "(\n)");
  EXPECT_EQ(show("showHomologyOutput:"),
            "Error: Could not run homology. Maybe hostname is not set?");
}

TEST_F(ArcolPatchTextPanel, TheShortFormatTablesAreMadeAnew) {
  const auto table = [&](const char* name) {
    return panel->classObject().performClassOperation(name);
  };
  const Ref<Object> relation = table("shortRelationLocale");
  // The first table is still held here, so the second cannot reuse its address and different
  // pointers do mean different objects.
  EXPECT_NE(relation.get(), table("shortRelationLocale").get());
  auto* r = ns::as<ns::Dictionary>(relation.get());
  EXPECT_EQ(r->objectForKey("EHTon")->description(), "%d-%d%*");
  EXPECT_EQ(r->objectForKey("Melodie")->description(), "%@");
  EXPECT_EQ(r->objectForKey("MotivRelation")->description(), "%@ --> %@ %@ %f");
  const Ref<Object> plain = table("shortNoRelationLocale");
  // Both relation formats have four places. The two %* stand where the other table prints the
  // motifs on either side of the arrow, so only the last two values are written.
  EXPECT_EQ(ns::as<ns::Dictionary>(plain.get())->objectForKey("MotivRelation")->description(),
            "%*%*%@ %f");
  EXPECT_EQ(ns::as<ns::Dictionary>(plain.get())->objectForKey("EHTon")->description(), "%d-%d%*");
}

TEST_F(ArcolPatchTextPanel, TheReducedComplexListsEachFacetInOrder) {
  melody(1, Tune);
  // Calculating first gives the analysis a PMA, whose complex is then replaced below by one with
  // known facets.
  click(control("calculateComplexButton"));
  auto complex = ns::make<KomponentenAnalyse>();
  auto facets = ns::Array::mutableArray();
  // The numbers go in unsorted and into sets, which keep no order, so the ascending output has to
  // come from the writer. The facets themselves keep their order in the array.
  for (auto members : {std::initializer_list<int>{3, 1, 2}, std::initializer_list<int>{5, 4}}) {
    auto facet = ns::Set::mutableSet();
    for (int m : members) facet->addObject(ns::Number::withInt(m).get());
    facets->addObject(facet.get());
  }
  complex->setSimplizialProKomplex(facets.get());
  gesamt().pma()->setKomponentenAnalyse(complex.get());
  EXPECT_EQ(show("showReducedComplex:"), "(\n  (1, 2, 3),\n  (4, 5)\n)");
  // The window's button shows it in the panel.
  panel->perform("showComponents:", {Ref<Object>()});
  click(control("showReducedComplexButton"));
  EXPECT_EQ(textControl<ns::TextView>("textView")->string(), "(\n  (1, 2, 3),\n  (4, 5)\n)");
  EXPECT_TRUE(control<ns::Window>("textResultsPanel")->isVisible());
}

TEST_F(ArcolPatchTextPanel, HomologyTextsOfTheEngineAndOfTheOutsideProgram) {
  melody(1, Tune);
  calculateAll();
  // In process: the polynomial table of its results.
  EXPECT_EQ(show("showHomologyFacesAndHomologies:"),
            controller->perform("polynomTableString")->description());
  // An outside program, read once the fields reach a new complex.
  type(textControl("homologyProgramExecutableField"), HOMOLOGY_STAND_IN);
  // The field is handed over when a complex is made, so typing a path changes nothing until the
  // next calculation.
  click(control("calculateComplexButton"));
  KomponentenAnalyse* complex = gesamt().pma()->komponentenAnalyse();
  const std::string text = show("showHomologyFacesAndHomologies:");
  EXPECT_EQ(complex->homologyProgramExecutable()->str(), HOMOLOGY_STAND_IN);
  EXPECT_EQ(text, "faces:" + complex->homologyProgramFaces()->description() +
                      "\nhomologies:" + complex->homologyProgramHomologies()->description());
  // The dictionary of in-process results stays null when an outside program did the work, so the
  // two sources cannot be mixed up.
  EXPECT_EQ(complex->subKomplexAnalysisDictionary(), nullptr);
  EXPECT_NE(show("showHomologyOutput:").find("Dimension"), std::string::npos);

  // A program that cannot run shows the error text and logs why.
  type(textControl("homologyProgramExecutableField"), "/nonexistent/homology");
  click(control("calculateComplexButton"));
  // Cleared so that the first message below is the one about the failed run.
  logged.clear();
  for (const char* action : {"showHomologyOutput:", "showHomologyFacesAndHomologies:"})
    EXPECT_EQ(show(action), "Error: Could not run homology. Maybe hostname is not set?");
  // Guards the front() on the next line, which is undefined on an empty vector.
  ASSERT_FALSE(logged.empty());
  EXPECT_NE(logged.front().find("/nonexistent/homology"), std::string::npos) << logged.front();
  EXPECT_TRUE(panels.alerts.empty());
  // A host takes plain program paths only.
  type(textControl("homologyProgramHostField"), "compute.example");
  // The semicolon makes this more than a plain path. With a host set it is refused, and the panel
  // shows the same general error text as before, while the log gives the actual reason.
  type(textControl("homologyProgramExecutableField"), "/bin/homology;reboot");
  click(control("calculateComplexButton"));
  logged.clear();
  EXPECT_EQ(show("showHomologyOutput:"),
            "Error: Could not run homology. Maybe hostname is not set?");
  ASSERT_FALSE(logged.empty());
  EXPECT_NE(logged.front().find("not a plain program path"), std::string::npos) << logged.front();
}

TEST_F(ArcolPatchTextPanel, MotifsArePositionsInTheMelodyOfTheirFirstTone) {
  melody(1, "0,60 1,62 2,64");
  melody(2, "5,70 6,72 7,74");
  // Carries the typed tables into the analysis without calculating anything, which is enough to
  // look up positions.
  controller->perform("updateModelFromMelodyTableViews");
  EXPECT_EQ(motifPositions("1,62 2,64")->description(), "(1, 2)");
  // A later tone that the melody lacks becomes -1 in its place: 1,62 is at position 1, 9,64 is
  // nowhere.
  EXPECT_EQ(motifPositions("1,62 9,64")->description(), "(1, -1)");
  // Without a first tone to be found there is no melody to search, so the result is a bare -1
  // instead of a list. The empty motif below ends the same way.
  EXPECT_EQ(motifPositions("9,62")->description(), "-1");
  EXPECT_EQ(motifPositions("")->description(), "-1");
  textControl("cofactorSwitch")->setState(1);
  // With the switch on, the positions are paired with the melody's number, which counts from 0:
  // the melody typed as 1 is number 0, and the one typed as 2 is number 1 below.
  EXPECT_EQ(motifPositions("1,62 2,64")->description(), "(0, (1, 2))");
  // A motif whose first tone lies in melody 2 only.
  EXPECT_EQ(motifPositions("6,72 7,74")->description(), "(1, (1, 2))");
}

TEST_F(ArcolPatchTextPanel, CofactorsInOrbitTextsAndPlainPositionsInModels) {
  melody(1, Tune);
  calculateAll();
  textControl("cofactorSwitch")->setState(1);
  const std::string orbits = show("showAlleMotivBahnen:");
  // Each motif as (melody number, positions).
  EXPECT_NE(orbits.find("(0, ("), std::string::npos) << orbits;
  // The cofactor switch is still on here, so the model can only hold faces if the formatting turns
  // it off for itself. The line after next checks that it was put back.
  textControl("jvxSwitch")->setState(1);
  const std::string model = show("showAlleMotivBahnen:");
  EXPECT_TRUE(textControl("cofactorSwitch")->state());
  // Plain positions made faces; pairs would have been left out.
  EXPECT_NE(model.find("<f>"), std::string::npos) << model;
  textControl("cofactorSwitch")->setState(0);
  // With the switch off by hand the model must be the same text, so the switch has no influence on
  // models at all.
  EXPECT_EQ(show("showAlleMotivBahnen:"), model);
}

TEST_F(ArcolPatchTextPanel, OnlyAModelGoesToTheViewer) {
  melody(1, Tune);
  calculateAll();
  // The first case shows a text with the JVX switch off. The second has it on, but for an action
  // whose text is no model, so the switch alone must not let a text through.
  const std::pair<const char*, bool> shown[] = {{"showMelodies:", false},
                                                {"showComponents:", true}};
  for (auto [action, jvx] : shown) {
    textControl("jvxSwitch")->setState(jvx);
    show(action);
    // Leaves only the alert of the next action to be counted.
    panels.alerts.clear();
    EXPECT_FALSE(ns::sendAction(panel.get(), "showTextInJavaView:", nullptr)) << action;
    ASSERT_EQ(panels.alerts.size(), 1u);
    EXPECT_NE(panels.alerts.front().message.find("no JVX model"), std::string::npos)
        << panels.alerts.front().message;
  }
}

}  // namespace
