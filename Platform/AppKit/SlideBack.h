#pragma once
// The slide-back of a refused drag: the dragged image glides from where the
// drag ended back to where it started, then goes. Qt's drag and drop ends a
// refused drag without it.

#include "Platform/AppKit/Geometry.h"
#include "Platform/AppKit/Image.h"

namespace ns {

// Points are on the screen; the image's top-left corner moves.
void slideImageBack(const Image& image, Point from, Point to);

}  // namespace ns
