#pragma once
// An image (NSImage) of a size in points, held as one cached pixel
// representation that views render into and draw from.

#include <memory>
#include <string>
#include <string_view>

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

  // The image registered under the name, else the program's resource
  // "<name>.png", registered once read; null when there is neither.
  static Image* imageNamed(std::string_view name);
  // Registers the image under the name (a later one replaces it).
  static void setImageNamed(Image* image, const std::string& name);

  Size size() const;
  QPixmap& pixmap() const;
  void setPixmap(const QPixmap& pixmap);

 private:
  std::unique_ptr<QPixmap> pixmap_;
};

}  // namespace ns
