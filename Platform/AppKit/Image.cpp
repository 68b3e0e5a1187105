#include "Platform/AppKit/Image.h"

#include <QPixmap>
#include <map>

namespace ns {

NS_REGISTER_CLASS_FULL(Image, "NSImage", Object, 0, NS_FACTORY(Image), NS_NO_SETUP)

Image::Image() : pixmap_(std::make_unique<QPixmap>()) {}

Image::Image(Size size)
    : pixmap_(
          std::make_unique<QPixmap>(static_cast<int>(size.width), static_cast<int>(size.height))) {
  pixmap_->fill(Qt::transparent);
}

Image::~Image() = default;

namespace {

std::map<std::string, Ref<Image>, std::less<>>& registry() {
  static auto* images = new std::map<std::string, Ref<Image>, std::less<>>;
  return *images;
}

}  // namespace

Image* Image::imageNamed(std::string_view name) {
  auto it = registry().find(name);
  return it == registry().end() ? nullptr : it->second.get();
}

void Image::setImageNamed(Image* image, const std::string& name) {
  if (image)
    registry()[name] = image;
  else
    registry().erase(name);
}

Size Image::size() const {
  return {static_cast<double>(pixmap_->width()), static_cast<double>(pixmap_->height())};
}

QPixmap& Image::pixmap() const { return *pixmap_; }
void Image::setPixmap(const QPixmap& pixmap) { *pixmap_ = pixmap; }

}  // namespace ns
