#include "Platform/AppKit/Image.h"

#include <QPixmap>

namespace ns {

NS_REGISTER_CLASS_FULL(Image, "NSImage", Object, 0, NS_FACTORY(Image), NS_NO_SETUP)

Image::Image() : pixmap_(std::make_unique<QPixmap>()) {}

Image::Image(Size size)
    : pixmap_(
          std::make_unique<QPixmap>(static_cast<int>(size.width), static_cast<int>(size.height))) {
  pixmap_->fill(Qt::transparent);
}

Image::~Image() = default;

Size Image::size() const {
  return {static_cast<double>(pixmap_->width()), static_cast<double>(pixmap_->height())};
}

QPixmap& Image::pixmap() const { return *pixmap_; }
void Image::setPixmap(const QPixmap& pixmap) { *pixmap_ = pixmap; }

}  // namespace ns
