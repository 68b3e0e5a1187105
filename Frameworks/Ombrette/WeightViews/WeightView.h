#pragma once
// The plot of one weight: a curve over one dimension or a shaded field over
// two, optionally boiled down (by the pop-up), inverted and deformed; what
// the plot changes it changes on a copy, never on the displayed weight.
// Without deformation the curve is drawn exactly from the events.

#include "Frameworks/Ombrette/Weight/Weight.h"
#include "Frameworks/Ombrette/WeightViews/WeightyView.h"

class WeightView : public WeightyView {
  NS_CLASS(WeightView)
 public:
  void displayWeight(Weight* weight);
  void displayWeightWithInversionAndDeformation(Weight* weight, bool inverted, double deformation);
  Weight* displayedWeight() const { return myWeight.get(); }

  void setCustomValues() override;
  double weightValueAtEvent(MatrixEvent* event) override;
  void drawDim1() override;
  void drawDim1NoDeformation();
  void customDrawDim1() override;
  void customDrawDim2() override;

  bool invertWeight = false;
  double deformationFactor = 0;

 private:
  Weight* plottedWeight() const { return ns::as<Weight>(plotted()); }
  // The plotted weight's value at event i in plot units.
  double levelAt(std::uint32_t i) const;

  ns::Ref<Weight> myWeight;
};
