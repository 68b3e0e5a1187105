/*
 * Runs the analysis window: it brings the melody tables into the document's analysis, starts the
 * calculation asked for and shows what came of it. The analysis is reached through the document on
 * each call, and gesamtAnalyse(), pma() and signature() give null when a link on that path is
 * absent. A changed melody 1 replaces the analysis, so pointers into it must not be kept across
 * updateModelFromMelodyTableViews(), with which the calculations begin. Table data is found
 * through the controllers made in windowDidLoad(), so before that call the tables count as absent.
 */
#include "Ombrettes/ArcolPatchOmbrette/FigurelWindowController.h"

#include "Figurel/Coordinates.h"
#include "Ombrettes/ArcolPatchOmbrette/ArcolPatchDocument.h"
#include "Ombrettes/ArcolPatchOmbrette/ArcolPatchOmbretteDriver.h"
#include "Ombrettes/ArcolPatchOmbrette/MotifTransformationsSelector.h"
#include "Ombrettes/ArcolPatchOmbrette/TextResultsPanelController.h"
#include "Platform/AppKit/TableView.h"
#include "Platform/Foundation/Binding.h"

using ns::Object;
using ns::Ref;
using Controller = FigurelWindowController;

NS_REGISTER_CLASS_WITH(FigurelWindowController, ns::WindowController, 0, [](ns::Class& c) {
  NS_OPERATION(c, "outlets", &Controller::outlets);
  NS_OPERATION(c, "calculateAll:", &Controller::calculateAll);
  NS_OPERATION(c, "calculateMotifs:", &Controller::calculateMotifs);
  NS_OPERATION(c, "calculateComplex:", &Controller::calculateComplex);
  NS_OPERATION(c, "calculateBahnen:", &Controller::calculateBahnen);
  NS_OPERATION(c, "calculateWeight:", &Controller::calculateWeight);
  NS_OPERATION(c, "setOrbitConstraint:", &Controller::setOrbitConstraint);
  NS_OPERATION(c, "setMelodie:", &Controller::setMelodie);
  NS_OPERATION(
      c, "setMelodieTextFieldsFromTableViews:", &Controller::setMelodieTextFieldsFromTableViews);
  NS_OPERATION(c, "gesamtAnalyse", &Controller::gesamtAnalyse);
  NS_OPERATION(c, "pma", &Controller::pma);
  NS_OPERATION(c, "signature", &Controller::signature);
  NS_OPERATION(c, "spectrum", &Controller::spectrum);
  NS_OPERATION(c, "countedSpectrum", &Controller::countedSpectrum);
  NS_OPERATION(c, "updateModelFromMelodyTableViews", &Controller::updateModelFromMelodyTableViews);
  NS_OPERATION(c, "updateMelodie:atIndex:", &Controller::updateMelodieAtIndex);
  NS_OPERATION(c, "showPMAResults", &Controller::showPMAResults);
  NS_OPERATION(c, "melodieFromTableView:", &Controller::melodieFromTableView);
  NS_OPERATION(c, "setTableView:withMelody:", &Controller::setTableViewWithMelody);
  NS_OPERATION(c, "importTableData:", &Controller::importTableData);
  NS_OPERATION(c, "valuesAndDistributorValues", &Controller::valuesAndDistributorValues);
  NS_OPERATION(c, "polynomTableString", &Controller::polynomTableString);
  NS_OPERATION(c, "updatePolynomTable", &Controller::updatePolynomTable);
  NS_OPERATION(c, "weightValuesWithCount:", &Controller::weightValuesWithCount);
  NS_OPERATION(c, "loadResultTable", &Controller::loadResultTable);
  NS_OPERATION(c, "exportWeight", &Controller::exportWeight);
  NS_OPERATION(c, "numberOfRowsInTableView:", &Controller::numberOfRowsInTableView);
  NS_OPERATION(c, "tableView:objectValueForTableColumn:row:",
               &Controller::tableViewObjectValueForTableColumnRow);
  NS_OPERATION(c, "tableView:shouldSelectRow:", &Controller::tableViewShouldSelectRow);
  NS_OPERATION(c,
               "tableView:shouldSelectTableColumn:", &Controller::tableViewShouldSelectTableColumn);
  NS_OPERATION(c, "setOmbretteDriver:", &Controller::setOmbretteDriver);
  NS_OPERATION(c, "ombretteDriver", &Controller::ombretteDriver);
  NS_OPERATION(c, "weightNameTextField", &Controller::weightNameTextField);
  NS_OPERATION(c, "tableController:", &Controller::tableController);
})

FigurelWindowController::FigurelWindowController() = default;
// Defined here, where ArcolPatchOmbretteDriver is a complete type; the header only
// forward-declares it for the weak reference.
FigurelWindowController::~FigurelWindowController() = default;

Ref<ns::Dictionary> FigurelWindowController::outlets() const {
  const Controls& c = controls_;
  // The list is kept by hand: a control added to Controls can be found by name only once it is
  // entered here too.
  const std::pair<const char*, Object*> named[] = {
      {"motifTransformationSelector", c.motifTransformationSelector.get()},
      {"textResultsPanelController", c.textResultsPanelController.get()},
      {"melodyTextField1", c.melodyTextField1.get()},
      {"melodyTextField2", c.melodyTextField2.get()},
      {"signaturesField", c.signaturesField.get()},
      {"spectrumField", c.spectrumField.get()},
      {"symmetrieRateField", c.symmetrieRateField.get()},
      {"classRateField", c.classRateField.get()},
      {"orbitMinTextField", c.orbitMinTextField.get()},
      {"orbitMaxTextField", c.orbitMaxTextField.get()},
      {"motifFilterPanelButton", c.motifFilterPanelButton.get()},
      {"calculateButton", c.calculateButton.get()},
      {"calculateMotifsButton", c.calculateMotifsButton.get()},
      {"calculateComplexButton", c.calculateComplexButton.get()},
      {"calculateBahnenButton", c.calculateBahnenButton.get()},
      {"detailsButton", c.detailsButton.get()},
      {"showReducedComplexButton", c.showReducedComplexButton.get()},
      {"showOrbitsButton", c.showOrbitsButton.get()},
      {"motifFilterPanel", c.motifFilterPanel.get()},
      {"textResultsPanel", c.textResultsPanel.get()},
      {"spectrumTableView", c.spectrumTableView.get()},
      {"signatureTableView", c.signatureTableView.get()},
      {"melodyTableView1", c.melodyTableView1.get()},
      {"melodyTableView2", c.melodyTableView2.get()},
      {"resultTableView", c.resultTableView.get()},
      {"polynomTableView", c.polynomTableView.get()},
      {"eScalingTextField1", c.eScalingTextField1.get()},
      {"eScalingTextField2", c.eScalingTextField2.get()},
      {"weightDistributorTextField", c.weightDistributorTextField.get()},
      {"weightNameTextField", c.weightNameTextField.get()},
      {"importAsMelodyTableDataSwitch2", c.importAsMelodyTableDataSwitch2.get()},
  };
  auto outlets = ns::Dictionary::mutableDictionary();
  // Unconnected controls are left out, so a missing key means that the layout did not supply the
  // control.
  for (const auto& [name, object] : named)
    if (object) outlets->setObjectForKey(object, name);
  return outlets;
}

// ---- set-up

void FigurelWindowController::windowDidLoad() {
  // The orbit fields start with the bounds the analysis already holds, so window and model agree
  // before the first edit.
  if (PMA* p = pma()) {
    if (controls_.orbitMinTextField)
      controls_.orbitMinTextField->setStringValue(std::to_string(p->minBahnenLength()));
    if (controls_.orbitMaxTextField)
      controls_.orbitMaxTextField->setStringValue(std::to_string(p->maxBahnenLength()));
  }
  if (controls_.motifTransformationSelector) controls_.motifTransformationSelector->update();
  // Each view is paired with the address of the member that keeps its controller, so the loop
  // below stores into the members themselves. A view that is not connected leaves its member null.
  const std::pair<ns::TableView*, Ref<TQTableDataViewController>*> tables[] = {
      {controls_.melodyTableView1.get(), &melody1Controller_},
      {controls_.melodyTableView2.get(), &melody2Controller_},
      {controls_.resultTableView.get(), &resultController_},
      {controls_.polynomTableView.get(), &polynomController_},
  };
  for (auto [view, controller] : tables) {
    if (!view) continue;
    *controller = TQTableDataViewController::controllerWithTableView(view);
    view->setDelegate(controller->get());
  }
  // The document is told last, when the table controllers are in place and tableData() can find
  // the tables.
  if (ArcolPatchDocument* patch = patchDocument()) patch->windowControllerDidLoadNib(this);
}

ArcolPatchDocument* FigurelWindowController::patchDocument() const {
  return ns::as<ArcolPatchDocument>(document());
}

// Finds the controller by the view it was made for. A null view, or one that got no controller in
// windowDidLoad(), gives null, and tableData() passes that on, so callers treat such a view as
// having no table.
TQTableDataViewController* FigurelWindowController::tableController(ns::TableView* view) const {
  if (!view) return nullptr;
  for (const auto* controller :
       {&melody1Controller_, &melody2Controller_, &resultController_, &polynomController_})
    if (*controller && (*controller)->tableView() == view) return controller->get();
  return nullptr;
}

TQTableData* FigurelWindowController::tableData(ns::TableView* view) const {
  TQTableDataViewController* controller = tableController(view);
  return controller ? controller->tableData() : nullptr;
}

void FigurelWindowController::redraw(ns::TableView* view) {
  if (view) view->reloadData();
}

void FigurelWindowController::setOmbretteDriver(ArcolPatchOmbretteDriver* driver) {
  // Held weakly: the driver owns the document this controller belongs to, and a strong reference
  // back could keep them all alive.
  ombretteDriver_ = driver;
}

ArcolPatchOmbretteDriver* FigurelWindowController::ombretteDriver() const {
  return ombretteDriver_.get();
}

// ---- the analysis

GesamtAnalyse* FigurelWindowController::gesamtAnalyse() const {
  ArcolPatchDocument* document = patchDocument();
  return document ? document->gesamtAnalyse() : nullptr;
}

PMA* FigurelWindowController::pma() const {
  GesamtAnalyse* analyse = gesamtAnalyse();
  return analyse ? analyse->pma() : nullptr;
}

ns::Array* FigurelWindowController::signature() const {
  PMA* p = pma();
  KomponentenAnalyse* complex = p ? p->komponentenAnalyse() : nullptr;
  return complex ? complex->signature() : nullptr;
}

ns::CountedSet* FigurelWindowController::countedSpectrum() const {
  GesamtAnalyse* analyse = gesamtAnalyse();
  return analyse ? analyse->streckungsSuche()->spectrum() : nullptr;
}

// Needs a melody, possibly empty but not null, and an existing analysis. Index 0 is melody 1,
// whose change replaces the whole analysis; index 1 is melody 2, which is set within the current
// analysis and also decides what melody 1 is compared with.
void FigurelWindowController::updateMelodieAtIndex(Melodie* melodie, std::int32_t index) {
  NS_PARAMETER_ASSERT(melodie && (index == 0 || index == 1));
  GesamtAnalyse* analyse = gesamtAnalyse();
  NS_PARAMETER_ASSERT(analyse);
  Melodie* held = analyse->originalMelodieAtIndex(index);
  if (index == 0) {
    // An equal melody 1 returns before anything is touched, which keeps the results already
    // calculated.
    if (held && held->isEqual(melodie)) return;
    // Only a melody 1 that replaces another needs a new analysis; the first one goes into the
    // analysis already there. After newGesamtAnalyse() the local pointer refers to the old
    // analysis, so it is fetched again before the melody is stored.
    if (held) {
      patchDocument()->newGesamtAnalyse();
      analyse = gesamtAnalyse();
    }
    analyse->setOriginalMelodieAtIndex(melodie, 0);
    return;
  }
  // A table 2 without rows arrives here as an empty melody, since melodieFromTableView() does not
  // return null.
  if (melodie->count() == 0) {
    // Melody 1 against itself, with no trace of an earlier melody 2.
    analyse->setCompareMelodieNr(0);
    analyse->setSameMelodie(true);
    return;
  }
  // An equal melody stored again would drop every result.
  if (!(held && held->isEqual(melodie))) analyse->setOriginalMelodieAtIndex(melodie, 1);
  // Set even when melody 2 is unchanged, because an emptied table 2 may have switched the
  // comparison to melody 1 in the meantime.
  analyse->setCompareMelodieNr(1);
  analyse->setSameMelodie(false);
}

// Melody 1 must go first: if it changed, the analysis is replaced, and melody 2 then has to be
// stored in the new one. In the other order it would go into the analysis about to be dropped.
void FigurelWindowController::updateModelFromMelodyTableViews() {
  updateMelodieAtIndex(melodieFromTableView(controls_.melodyTableView1.get()).get(), 0);
  updateMelodieAtIndex(melodieFromTableView(controls_.melodyTableView2.get()).get(), 1);
}

// Called after a calculation because the update before it may have put a new analysis in place,
// whose settings can differ from those on display.
void FigurelWindowController::showSettings() {
  if (controls_.motifTransformationSelector) controls_.motifTransformationSelector->update();
  PMA* p = pma();
  if (!p) return;
  if (controls_.orbitMinTextField)
    controls_.orbitMinTextField->setStringValue(std::to_string(p->minBahnenLength()));
  if (controls_.orbitMaxTextField)
    controls_.orbitMaxTextField->setStringValue(std::to_string(p->maxBahnenLength()));
}

// ---- calculations

void FigurelWindowController::calculateAll(Object*) {
  updateModelFromMelodyTableViews();
  // The analysis is fetched only after the update, which may have replaced it.
  gesamtAnalyse()->calculateAll();
  showSettings();
  showPMAResults();
  updatePolynomTable();
  loadResultTable();
  // Comes last because the weight is made from the result table that loadResultTable() has just
  // filled.
  exportWeight();
}

// Shows the settings only; the calls that show results are left to the actions that calculate the
// complex or the orbits.
void FigurelWindowController::calculateMotifs(Object*) {
  updateModelFromMelodyTableViews();
  gesamtAnalyse()->calculateMotifs();
  showSettings();
}

void FigurelWindowController::calculateComplex(Object*) {
  updateModelFromMelodyTableViews();
  gesamtAnalyse()->calculateComplex();
  showSettings();
  showPMAResults();
}

void FigurelWindowController::calculateBahnen(Object*) {
  updateModelFromMelodyTableViews();
  // Goes straight to the PMA, which is likewise fetched after the update.
  pma()->calculateAlleMotivBahnen();
  showSettings();
  showPMAResults();
}

// Both actions called here update the model. The second update finds melodies equal to those held
// and stores neither again, so the motifs calculated by the first action remain available to the
// second.
void FigurelWindowController::calculateWeight(Object* sender) {
  calculateMotifs(sender);
  calculateComplex(sender);
  updatePolynomTable();
  loadResultTable();
  exportWeight();
}

// Stores the new bound in the PMA and calculates nothing; the bound is there for a later
// calculation.
void FigurelWindowController::setOrbitConstraint(Object* sender) {
  auto* cell = ns::as<ns::Cell>(sender);
  // A matrix stands for its selected cell, so the comparisons below see the field itself.
  if (auto* matrix = ns::as<ns::Matrix>(sender)) cell = matrix->selectedCell();
  PMA* p = pma();
  // Reads through cell without a check, so it may be called only in the branches that have found
  // cell to be non-null.
  const auto bound = [cell] {
    return static_cast<std::int32_t>(figurel::leadingInteger(cell->stringValue()));
  };
  // The fields are told apart by identity. The test of cell comes first because an unconnected
  // field is null as well and would otherwise equal a null cell.
  if (cell && cell == controls_.orbitMinTextField.get()) {
    if (p) p->setMinBahnenLength(bound());
  } else if (cell && cell == controls_.orbitMaxTextField.get()) {
    if (p) p->setMaxBahnenLength(bound());
  } else {
    // A sender that is neither orbit field raises, whereas a valid field without a PMA is silently
    // ignored.
    ns::Exception::raise(ns::InternalInconsistencyException, "setOrbitConstraint");
  }
}
