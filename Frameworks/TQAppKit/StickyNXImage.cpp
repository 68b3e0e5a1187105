/*
 * Images enter the class-wide list in alloc and leave it through instanceFreed, which reallyFree
 * calls while holding its own reference.
 */
#include "Frameworks/TQAppKit/StickyNXImage.h"

NS_REGISTER_CLASS_FULL(
    StickyNXImage, "StickyNXImage", ns::Image, 0,
    [] { return ns::Ref<ns::Object>(StickyNXImage::alloc()); }, NS_NO_SETUP)

ns::Ref<StickyNXImage> StickyNXImage::alloc() {
  auto image = ns::Ref<StickyNXImage>::adopt(new StickyNXImage);
  myInstances().addObject(image.get());
  return image;
}

ns::Array& StickyNXImage::myInstances() {
  // Leaked on purpose, so the list is not torn down with the other statics at exit.
  static ns::Array* instances = ns::Array::mutableArray().leak();
  return *instances;
}

void StickyNXImage::instanceFreed(StickyNXImage* image) {
  const auto i = myInstances().indexOfObjectIdenticalTo(image);
  // An image no longer listed is ignored.
  if (i != ns::NotFound) myInstances().removeObjectAtIndex(static_cast<std::size_t>(i));
}

void StickyNXImage::reallyFree() {
  ns::Ref<StickyNXImage> keep(this);  // a caller holding only a plain pointer stays valid
  instanceFreed(this);
}
