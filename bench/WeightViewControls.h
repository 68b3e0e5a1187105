#pragma once
// The optional controls of a weight plot, made and set for a picture: line
// width, circle radius, grid, mean line, lines or splines, and the boil-down
// choice. They must outlive every drawing of the view they are given to.

#include <QCheckBox>
#include <QLineEdit>
#include <cstdint>

#include "Frameworks/Ombrette/WeightView.h"

struct WeightViewControls {
  // A curve draws its lines as splines with grid and mean line; otherwise
  // only the circles (or the field) are drawn.
  WeightViewControls(const char* lineWidth, const char* circleRadius, bool curve,
                     std::int64_t boilDown)
      : width(lineWidth), radius(circleRadius) {
    for (QCheckBox* b : {&splines, &grid, &mean, &lines}) b->setChecked(curve);
    popUp->addItem("choice", "", boilDown);
    popUp->selectItemAtIndex(0);
  }
  void attachTo(WeightView& view) {
    view.setLineWidthField(&width);
    view.setRadiusField(&radius);
    view.setGridMeshField(&mesh);
    view.setGridOriginField(&origin);
    view.setDrawSplinesSwitch(&splines);
    view.setGridSwitch(&grid);
    view.setMeanLevelSwitch(&mean);
    view.setDrawLinesSwitch(&lines);
    view.setBoildDownPopUp(popUp.get());
  }

  QLineEdit width, radius, mesh{"2"}, origin{"0"};
  QCheckBox splines, grid, mean, lines;
  ns::Ref<ns::PopUpButton> popUp = ns::make<ns::PopUpButton>();
};
