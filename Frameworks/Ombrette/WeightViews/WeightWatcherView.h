#pragma once
// The plot of a weight watcher's combined value: ranges and mean gathered
// from the watched weights with their entries' factors and norms, by sum or
// by product as the watcher combines. A watcher without weights draws only
// its background. The view holds its watcher weakly: one that went draws
// empty.

#include "Frameworks/Ombrette/Weight/WeightWatcher.h"
#include "Frameworks/Ombrette/WeightViews/WeightyView.h"

class WeightWatcherView : public WeightyView {
  NS_CLASS(WeightWatcherView)
 public:
  void displayWeightWatcher(WeightWatcher* watcher);
  WeightWatcher* weightWatcher() const { return myWeightWatcher.get(); }

  void drawRect(const ns::Rect& dirty) override;
  void setCustomValues() override;
  double weightValueAtEvent(MatrixEvent* event) override;
  void customDrawDim1() override;
  void customDrawDim2() override;

 private:
  ns::Weak<WeightWatcher> myWeightWatcher;
};
