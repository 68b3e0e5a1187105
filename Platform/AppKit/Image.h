#pragma once
// An image (NSImage) of a size in points, held as one cached pixel
// representation that views render into and draw from.

#include <memory>

#include "Platform/AppKit/Geometry.h"
#include "Platform/Foundation/Class.h"

class QPixmap;

namespace ns {

class Image : public Object {
  NS_CLASS(Image)
 public:
  Image();
  explicit Image(Size size);  // transparent
  ~Image() override;

  Size size() const;
  QPixmap& pixmap() const;
  void setPixmap(const QPixmap& pixmap);

 private:
  std::unique_ptr<QPixmap> pixmap_;
};

}  // namespace ns
