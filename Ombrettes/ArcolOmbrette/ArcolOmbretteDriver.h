#pragma once
// The melodic plug-in's driver: it turns the note predicates a search found
// into a point list, makes its motif layers and weighs them when its buttons
// ask, and turns the melodic weight list into a weight over onset and pitch.
// It owns the point, motif and weight lists and the plug-in's panels, which
// its layout "ArcolOmbrette" makes; the lists are stored in the plug-in data.

#include <QLineEdit>
#include <QPointer>
#include <cstdint>
#include <limits>
#include <optional>

#include "Frameworks/Ombrette/OmbretteDriver.h"
#include "Frameworks/OmbrinoAnalysis/MelodicOwners.h"
#include "Ombrettes/ArcolOmbrette/ArcolViews.h"
#include "Platform/AppKit/Browser.h"
#include "Platform/AppKit/PopUpButton.h"
#include "Platform/AppKit/TextView.h"

class ArcolOmbretteDriver : public OmbretteDriver {
  NS_CLASS(ArcolOmbretteDriver)
 public:
  // The panels the layout gives, in the order they close.
  enum Panel { WeightFunction, WeightViewPanel, MotifViewPanel, GraphicPrefs, PanelCount };

  ~ArcolOmbretteDriver() override;

  static std::string classNibFileName() { return "ArcolOmbrette.nib"; }
  static const char* classOmbretteName() { return "Arcol"; }
  static const char* classOmbretteVersion() { return "1.01 Beta"; }
  static int classOmbretteSpace() { return 3; }

  static constexpr std::int64_t notFound = std::numeric_limits<std::int64_t>::max();

  // --- framework hooks ---------------------------------------------------
  void insertCustomMenuCells() override;
  void closeOmbretteWindows() override;
  void customAwakeFromNib() override;
  void readCustomData() override;
  void writeCustomData() override;
  void readWeight() override;
  ns::Object* loadWeight(ns::Object* sender) override;
  void readWeightParameters() override;
  void writeWeightParameters() override;
  // A search, New or Search, empties the motif layers and their cache.
  void initSearchWithFindPredicateSpecification(FindPredicateSpecification* specification) override;
  void doSearchWithFindPredicateSpecification(FindPredicateSpecification* specification) override;
  void showWindow(ns::Object* sender) override;
  void hideWindow(ns::Object* sender) override;

  // Fills the fields and selects the pop-up items of these tags (scripts).
  void setNeighbourhoodSpanCardinalityGroupParadigm(double epsilon, double span, int card,
                                                    int group, int paradigm);

  // --- the road (ArcolOmbretteSteps.cpp) ---------------------------------
  // The point list afresh from the found predicates.
  void makePredList();
  // Layers 1 to K of the fields' span; refused settings raise, and Cancel or
  // Ctrl+period stops, leaving the list as it was.
  void doMakeAllMotifs(ns::Object* sender);
  void makeMotifList();
  // Presence, content and weight of the motifs under the fields' paradigm,
  // group, K and neighbourhood; refused and stopped as above.
  void doCalculateMotifWeights(ns::Object* sender);
  void calculateMotifListWeights();
  // The weight list and a new weight from the current motif list.
  void doCalculateWeight(ns::Object* sender);
  void calculateWeight();
  // "Para 1\tPara 2\tWeight" and one line per weight-list entry.
  void showWeightText();
  // The weight list from the current weight's events.
  void makeWeightList();
  void readMotifList();
  void writeMotifList();
  void readWeightList();
  void writeWeightList();

  // --- the browser -------------------------------------------------------
  // Columns: the found predicates, the layers ("k-Motifs [n]"), the motifs of
  // the selected layer.
  void setSelectedCell(ns::Object* sender) { updateFieldsWithBrowser(sender); }
  void updateFieldsWithBrowser(ns::Object* sender);
  void setSelectedMotif(ns::Object* sender);
  std::int64_t browserNumberOfRowsInColumn(ns::Browser* browser, std::int64_t column);
  void browserWillDisplayCellAtRowColumn(ns::Browser* browser, ns::BrowserCell* cell,
                                         std::int64_t row, std::int64_t column);
  bool browserIsColumnValid(ns::Browser* browser, std::int64_t column) const;
  std::int64_t selectedPredicateIndex() const { return selPredIndex; }

  // --- lists, for the views and tests ------------------------------------
  const M2DMotif& pointList() const { return arcolList.get(); }
  const M2DMotifList& motifList() const { return myMotifList.get(); }
  const M2DWeightList& weightList() const { return myWeightList.get(); }
  std::string weightTextString() const {
    return myArcolWeightText ? myArcolWeightText->string() : "";
  }

  // --- layout outlets ----------------------------------------------------
  struct Controls {
    QPointer<QLineEdit> neighbourhood, span, card;
    ns::Ref<ns::PopUpButton> symmetry, paradigm;
    ns::Ref<ns::Browser> browser;
  };
  void setControls(Controls controls) { controls_ = std::move(controls); }
  const Controls& controls() const { return controls_; }
  ns::Window* panel(Panel which) const { return panels_[which].get(); }
  void setPanel(Panel which, ns::Window* window) { panels_[which] = window; }
  void setViews(ArcolWeightView* weightView, ArcolMotifView* motifView, ns::TextView* text);
  ArcolWeightView* weightView() const { return myWeightView.get(); }
  ArcolMotifView* motifView() const { return myMotifView.get(); }
  ns::Browser* browser() const { return controls_.browser.get(); }

 private:
  // What the fields and pop-ups say now.
  struct Settings {
    double epsilon = 0, span = 0;
    int card = 0, group = 0, paradigm = 0;
  };
  Settings fieldSettings() const;
  // The settings the motif list was made and weighed with since the search,
  // the fields' for what no step has set.
  Settings weightSettings() const;
  void closeOmbretteWindows1();
  void revalidateBrowser();
  void showWeightList();
  // The plug-in data's "Results", or the data itself without one.
  CompoundPredicate* results() const;

  ns::Ref<ns::Window> panels_[PanelCount];
  ns::Ref<ArcolWeightView> myWeightView;
  ns::Ref<ArcolMotifView> myMotifView;
  ns::Ref<ns::TextView> myArcolWeightText;
  Controls controls_;
  std::int64_t selPredIndex = notFound;
  bool browserValid = true;
  M2DMotifOwner arcolList;
  M2DWeightListOwner myWeightList;
  M2DMotifListOwner myMotifList;
  // Set by the motif steps, cleared by a search.
  std::optional<double> madeSpan_;
  std::optional<int> madeCard_;
  std::optional<Settings> weighedWith_;
};
