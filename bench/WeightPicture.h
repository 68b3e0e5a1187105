#pragma once
// A weight drawn by a weight plot into a picture of the plot's size, after
// configure has set the controls WeightViewControls gave the plot. A
// program including it includes WeightView.h itself too, so that its build
// links the weight views.

#include <QImage>

#include "Frameworks/Ombrette/WeightViews/WeightView.h"
#include "Frameworks/Ombrette/WeightViews/WeightViewControls.h"

template <class Configure>
QImage weightPicture(Weight* weight, int width, int height, Configure configure) {
  auto view = ns::make<WeightView>();
  view->setFrame({0, 0, double(width), double(height)});
  WeightViewControls controls(*view);
  configure(*view);
  view->displayWeight(weight);
  QImage image(width, height, QImage::Format_RGB32);
  view->drawInto(image);  // the grid origin follows the first drawing's range
  view->drawInto(image);
  return image;
}
