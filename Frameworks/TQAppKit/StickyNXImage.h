#pragma once
// An image that stays alive until it is explicitly freed, whoever releases
// it: every instance is kept on the class-wide list from its allocation.
// reallyFree takes it off the list; it then goes with its last holder.

#include "Platform/AppKit/Image.h"
#include "Platform/Foundation/Array.h"

class StickyNXImage : public ns::Image {
  NS_CLASS(StickyNXImage)
 public:
  static ns::Ref<StickyNXImage> alloc();
  static ns::Array& myInstances();
  static void instanceFreed(StickyNXImage* image);
  void reallyFree();

 private:
  StickyNXImage() = default;
};
