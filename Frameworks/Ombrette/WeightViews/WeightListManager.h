#pragma once
// The weights gathered from a tree of performance scores, listed once each
// in a one-column browser panel; the selected one goes to the global
// inspector of the owner's coordinator. Gathering runs depth first through
// the scores' daughters and visits each score once, so a tree with cycles
// ends. Messages the manager does not answer go to its owner.

#include <cstdint>
#include <limits>
#include <unordered_set>

#include "Frameworks/Ombrette/Weight/Weight.h"
#include "Platform/AppKit/Browser.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Foundation/Array.h"

class WeightListManager : public ns::Object {
  NS_CLASS(WeightListManager)
 public:
  static constexpr std::int64_t noSelection = std::numeric_limits<std::int64_t>::max();

  WeightListManager();
  ~WeightListManager() override;

  // Outlets of the layout.
  ns::Object* owner() const { return owner_.get(); }
  void setOwner(ns::Object* owner) { owner_ = owner; }
  void setInspectorPanel(ns::Window* panel) { myInspectorPanel = panel; }
  ns::Window* inspectorPanel() const { return myInspectorPanel.get(); }
  void setBrowser(ns::Browser* browser) { myBrowser = browser; }
  ns::Browser* browser() const { return myBrowser.get(); }
  void setWeightWatcherInspector(ns::Object* inspector) { myWeightWatcherInspector = inspector; }

  void setWeightList(ns::Array* weights);
  void appendList(ns::Array* weights);
  void addWeight(ns::Object* weight);
  void updateWeightListFromLG(ns::Object* score);
  ns::Array* weightList() const { return myWeightList.get(); }
  std::uint64_t count() const { return myWeightList->count(); }
  Weight* selected() const;

  void setSelectedCell(ns::Object* sender);
  std::int32_t browserNumberOfRowsInColumn(ns::Browser* sender, std::int32_t column);
  void browserWillDisplayCellAtRowColumn(ns::Browser* sender, ns::BrowserCell* cell,
                                         std::int32_t row, std::int32_t column);
  bool browserIsColumnValid(ns::Browser* sender, std::int32_t column);
  void awakeFromNib();
  bool windowShouldClose(ns::Object* sender);

  ns::Ref<ns::Object> forwardInvocation(std::string_view selector, ns::Args args) override;

 private:
  void gather(ns::Object* score, std::unordered_set<const ns::Object*>& visited);
  void revalidate();

  ns::Weak<ns::Object> owner_;
  ns::Ref<ns::Array> myWeightList;
  ns::Ref<ns::Window> myInspectorPanel;
  ns::Weak<ns::Object> myWeightWatcherInspector;
  ns::Ref<ns::Browser> myBrowser;
  std::int64_t selIndex = noSelection;
  bool browserValid = false;
};

// The row title of a weight: its creator, ": " and its name.
std::string weightRowTitle(const Weight& weight);
// The row selected in the last column of a browser sender, else noSelection.
std::int64_t browserSelection(ns::Object* sender);
