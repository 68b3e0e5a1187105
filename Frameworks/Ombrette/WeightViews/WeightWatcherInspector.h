#pragma once
// The panel of a performance operator's weight watcher: its weights in a
// browser, the settings of the selected entry, plots of the selected weight
// and of the combined value, and actions that add the weight selected in a
// weight list manager, remove an entry (after asking) and change every
// setting. The owner hears "setLGEdited:" after each edit. The watcher is
// held weakly: an inspector whose watcher went shows nothing.

#include <cstdint>
#include <limits>
#include <optional>

#include "Frameworks/Ombrette/WeightViews/WeightListManager.h"
#include "Frameworks/Ombrette/WeightViews/WeightView.h"
#include "Frameworks/Ombrette/WeightViews/WeightWatcherView.h"
#include "Platform/AppKit/Matrix.h"

class WeightWatcherInspector : public ns::Object {
  NS_CLASS(WeightWatcherInspector)
 public:
  // The controls are cells over Qt controls; the views' panels are made here.
  struct Controls {
    ns::Ref<ns::Cell> name, baryWeight, deformation, tolerance, lowNorm, highNorm;
    ns::Ref<ns::Cell> invert, product;
    ns::Ref<ns::Cell> min, max, mean, normMean;
  };

  WeightWatcherInspector();
  ~WeightWatcherInspector() override;

  // Builds the three panels with their controls and connects the actions.
  void makeInterface();
  ns::Window* inspectorPanel() const { return myInspectorPanel.get(); }
  ns::Window* weightViewPanel() const { return myWeightViewPanel.get(); }
  ns::Window* weightSumViewPanel() const { return myWeightSumViewPanel.get(); }
  WeightView* weightView() const { return myWeightView.get(); }
  WeightWatcherView* weightSumView() const { return myWeightSumView.get(); }
  ns::Browser* browser() const { return myBrowser.get(); }
  const Controls& controls() const { return c_; }

  ns::Object* owner() const { return owner_.get(); }
  void setOwner(ns::Object* owner) { owner_ = owner; }
  void setWeightListManager(WeightListManager* m) { myWeightListManager = m; }
  WeightWatcher* weightWatcher();

  void awakeFromNib();
  bool windowShouldClose(ns::Object* sender);
  void setWeightWatcher(ns::Object* watcher);
  void takeWeightWatcherFrom(ns::Object* sender);
  void setSelectedCell(ns::Object* sender);
  void takeNameFrom(ns::Object* sender);
  void takeBaryWeightFrom(ns::Object* sender);
  void takeDeformationFrom(ns::Object* sender);
  void takeToleranceFrom(ns::Object* sender);
  void takeLowNormFrom(ns::Object* sender);
  void takeHighNormFrom(ns::Object* sender);
  void takeInversionFrom(ns::Object* sender);
  void takeProductFrom(ns::Object* sender);
  void setWeight(ns::Object* sender);
  void removeWeight(ns::Object* sender);
  void displayWeightWatcher(ns::Object* sender);

  std::int32_t browserNumberOfRowsInColumn(ns::Browser* sender, std::int32_t column);
  void browserWillDisplayCellAtRowColumn(ns::Browser* sender, ns::BrowserCell* cell,
                                         std::int32_t row, std::int32_t column);
  bool browserIsColumnValid(ns::Browser* sender, std::int32_t column);

 private:
  // The selected row as the watcher's 32-bit index: past the end with none.
  std::int32_t row() const;
  Weight* selectedWeight();
  void edited();
  void revalidate();
  // A setter of the watcher at the selected row, given the sender's value;
  // without one nothing happens.
  template <class Value, class Set>
  void take(std::optional<Value> value, Set set);

  ns::Weak<ns::Object> owner_;
  ns::Weak<WeightWatcher> myWeightWatcher;
  bool watching_ = false;  // whether a watcher was given
  ns::Weak<WeightListManager> myWeightListManager;
  ns::Ref<ns::Window> myInspectorPanel, myWeightViewPanel, myWeightSumViewPanel;
  ns::Ref<WeightView> myWeightView;
  ns::Ref<WeightWatcherView> myWeightSumView;
  Controls c_;
  ns::Ref<ns::Browser> myBrowser;
  std::int64_t selIndex = WeightListManager::noSelection;
  bool browserValid = false;
};
