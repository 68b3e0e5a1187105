#pragma once
// Sets a weight plot's own graphic controls (those its layout or
// WeightViewControls gave it) for a picture: line width, circle radius,
// the splines, grid, mean-line and event-line switches, and the boil-down
// choice by its tag.

#include <QAbstractButton>
#include <cstdint>

#include "Frameworks/Ombrette/WeightViews/WeightyView.h"

// False when the view lacks one of the controls or the pop-up that tag.
inline bool setPlotControls(const WeightyView& view, const char* lineWidth, const char* radius,
                            bool switchesOn, std::int64_t boilDownTag) {
  ns::PopUpButton* boilDown = view.boildDownPopUp();
  if (!view.lineWidthField() || !view.radiusField() || !boilDown) return false;
  view.lineWidthField()->setText(lineWidth);
  view.radiusField()->setText(radius);
  for (QAbstractButton* b :
       {view.splinesSwitch(), view.gridSwitch(), view.meanLevelSwitch(), view.linesSwitch()}) {
    if (!b) return false;
    b->setChecked(switchesOn);
  }
  const ns::Menu& menu = *boilDown->menu();
  const std::uint64_t i = menu.indexOfItem(menu.itemWithTag(boilDownTag));
  if (i == ns::NotFound) return false;
  boilDown->selectItemAtIndex(i);
  return true;
}
