#pragma once
// The patch plug-in's window: melody tables 1 and 2 (columns "E" and "H")
// with their text fields and onset scalings, the result table ("E", "H",
// "W"), the polynomial table, the symmetry and class rates, the signature
// and spectrum tables, the orbit bounds and the weight-distributor field.
// Every calculation first brings the document's analysis up to the tables
// (a changed melody 1 starts a new analysis) and ends showing what the
// analysis computed with, and with what it computed; calculating all or the
// weight turns the face polynomials of the tones' stars into the driver's
// weight over E and H.
//
// A table's tones go by onset (stably), as the analyses expect, and so do
// the result table's rows: row i is tone i of melody 1. An onset is
// floor(E * s + 0.5) for the table's scaling s (an empty field is 1), 0 when
// that is not finite, clamped to 32 bits.
//
// Groups and their sources: set-up, model, calculations and import here;
// melody tables and texts in FigurelWindowControllerMelodies.cpp; results,
// the signature and spectrum tables, the polynomial and result tables and
// the weight in FigurelWindowControllerResults.cpp.

#include <cstdint>
#include <vector>

#include "Figurel/GesamtAnalyse.h"
#include "Frameworks/TQAppKit/TQTableDataViewController.h"
#include "Ombrettes/ArcolPatchOmbrette/MotifTransformationsSelector.h"
#include "Ombrettes/ArcolPatchOmbrette/TextResultsPanelController.h"
#include "Platform/AppKit/Matrix.h"
#include "Platform/AppKit/WindowController.h"
#include "Platform/Foundation/CountedSet.h"

class ArcolPatchDocument;
class ArcolPatchOmbretteDriver;

class FigurelWindowController : public ns::WindowController {
  NS_CLASS(FigurelWindowController)
 public:
  // What the layout connects, by the names of the model's fields.
  struct Controls {
    ns::Ref<MotifTransformationsSelector> motifTransformationSelector;
    ns::Ref<TextResultsPanelController> textResultsPanelController;
    ns::Ref<ns::Cell> melodyTextField1, melodyTextField2, signaturesField, spectrumField,
        symmetrieRateField, classRateField, orbitMinTextField, orbitMaxTextField;
    ns::Ref<ns::Cell> motifFilterPanelButton, calculateButton, calculateMotifsButton,
        calculateComplexButton, calculateBahnenButton, detailsButton, showReducedComplexButton,
        showOrbitsButton;
    ns::Ref<ns::Window> motifFilterPanel, textResultsPanel;
    ns::Ref<ns::TableView> spectrumTableView, signatureTableView, melodyTableView1,
        melodyTableView2, resultTableView, polynomTableView;
    ns::Ref<ns::Cell> eScalingTextField1, eScalingTextField2, weightDistributorTextField,
        weightNameTextField, importAsMelodyTableDataSwitch2;
  };

  FigurelWindowController();
  ~FigurelWindowController() override;

  void setControls(Controls controls) { controls_ = std::move(controls); }
  const Controls& controls() const { return controls_; }
  // The controls by field name, for scripts and tests.
  ns::Ref<ns::Dictionary> outlets() const;

  // --- actions (sender ignored unless said) --------------------------------
  void calculateAll(ns::Object* sender);
  void calculateMotifs(ns::Object* sender);
  void calculateComplex(ns::Object* sender);
  void calculateBahnen(ns::Object* sender);
  // Motifs, complex, polynomial and result tables and the weight; no orbits.
  void calculateWeight(ns::Object* sender);
  // sender: an orbit field, or a matrix whose selected cell is one.
  void setOrbitConstraint(ns::Object* sender);
  // sender: a melody text field; its melody fills its table.
  void setMelodie(ns::Object* sender);
  void setMelodieTextFieldsFromTableViews(ns::Object* sender);

  // --- the analysis ------------------------------------------------------
  GesamtAnalyse* gesamtAnalyse() const;
  PMA* pma() const;
  ns::Array* signature() const;
  ns::Array* spectrum() const { return sortedSpectrum_.get(); }
  ns::CountedSet* countedSpectrum() const;
  void updateModelFromMelodyTableViews();
  void updateMelodieAtIndex(Melodie* melodie, std::int32_t index);
  void showPMAResults();

  // --- melody tables (FigurelWindowControllerMelodies.cpp) ----------------
  ns::Ref<Melodie> melodieFromTableView(ns::TableView* view) const;
  void setTableViewWithMelody(ns::TableView* view, Melodie* melodie);
  // The rows of the view's table in the order of their tones' onsets.
  std::vector<std::int32_t> rowsByOnset(ns::TableView* view) const;
  void importTableData(TQTableData* table);

  // --- polynomial, result table, weight (FigurelWindowControllerResults.cpp)
  // The values and their distributor values, from the distributor field.
  ns::Ref<ns::Array> valuesAndDistributorValues() const;
  ns::Ref<ns::String> polynomTableString() const;
  void updatePolynomTable();
  // For tone numbers 0 to n - 1, the "Sum" of the tone's star, or ".".
  ns::Ref<ns::Array> weightValuesWithCount(std::int64_t n) const;
  void loadResultTable();
  void exportWeight();

  // The signature and spectrum tables' data source and delegate.
  std::int64_t numberOfRowsInTableView(ns::TableView* view) const;
  ns::Ref<ns::Object> tableViewObjectValueForTableColumnRow(ns::TableView* view,
                                                            ns::TableColumn* column,
                                                            std::int64_t row) const;
  bool tableViewShouldSelectRow(ns::TableView* view, std::int64_t row) const;
  bool tableViewShouldSelectTableColumn(ns::TableView* view, ns::TableColumn* column) const;

  // --- the driver and its weight-name field -------------------------------
  void setOmbretteDriver(ArcolPatchOmbretteDriver* driver);
  ArcolPatchOmbretteDriver* ombretteDriver() const;
  ns::Cell* weightNameTextField() const { return controls_.weightNameTextField.get(); }
  // The table controller of melody table 1 or 2, the result or the
  // polynomial table (the views' delegates).
  TQTableDataViewController* tableController(ns::TableView* view) const;

 protected:
  void windowDidLoad() override;

 private:
  ArcolPatchDocument* patchDocument() const;
  TQTableData* tableData(ns::TableView* view) const;
  double scalingFor(ns::TableView* view) const;
  // The transformation cells, the menu and the orbit fields as the analysis
  // holds them.
  void showSettings();
  void redraw(ns::TableView* view);

  Controls controls_;
  ns::Ref<ns::Array> sortedSpectrum_;
  ns::Ref<TQTableDataViewController> melody1Controller_, melody2Controller_, resultController_,
      polynomController_;
  ns::Weak<ArcolPatchOmbretteDriver> ombretteDriver_;
};
