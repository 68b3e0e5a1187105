#pragma once
// The graphic controls of a weight plot, as a panel's content of labelled
// rows: line width, circle radius, grid mesh and origin, the boil-down
// pop-up and the switches for splines, grid, mean level and event lines.
// Made for a view, they become its outlets and redisplay it when changed.
// They start where a plot is seen: line width 1, radius 3, mesh 1 from the
// origin 0, splines on, the weight plotted as it is (no boil-down).

#include <QWidget>

#include "Frameworks/Ombrette/WeightViews/WeightyView.h"

class WeightViewControls : public QWidget {
 public:
  explicit WeightViewControls(WeightyView& view, QWidget* parent = nullptr);

 private:
  ns::Ref<ns::PopUpButton> boilDown_;
};
