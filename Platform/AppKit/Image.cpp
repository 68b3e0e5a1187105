/*
 * Wraps a QPixmap as an image and keeps a registry of images by name. imageNamed answers from the
 * registry first and otherwise loads a PNG from the main bundle and registers it, so later calls
 * share one Image.
 */
#include "Platform/AppKit/Image.h"

#include <QGuiApplication>
#include <QPixmap>
#include <map>
#include <set>

#include "Platform/Foundation/Bundle.h"

namespace ns {

NS_REGISTER_CLASS_FULL(Image, "NSImage", Object, 0, NS_FACTORY(Image), NS_NO_SETUP)

Image::Image() : pixmap_(std::make_unique<QPixmap>()) {}

// Fractions of a point are cut off: a width of 10.7 gives 10 pixels.
Image::Image(Size size)
    : pixmap_(
          std::make_unique<QPixmap>(static_cast<int>(size.width), static_cast<int>(size.height))) {
  // A new QPixmap's contents are undefined until filled.
  pixmap_->fill(Qt::transparent);
}

// Defined here because the header only declares QPixmap, and unique_ptr needs the full type to
// delete it.
Image::~Image() = default;

namespace {

std::map<std::string, Ref<Image>, std::less<>>& registry() {
  // Left allocated at exit, so its pixmaps are not destroyed after the Qt application is gone.
  static auto* images = new std::map<std::string, Ref<Image>, std::less<>>;
  return *images;
}

}  // namespace

Image* Image::imageNamed(std::string_view name) {
  if (auto it = registry().find(name); it != registry().end()) return it->second.get();
  // A resource is looked for once; one that is missing stays missing.
  static auto* missing = new std::set<std::string, std::less<>>;
  // QPixmap needs a running QGuiApplication. A call made before there is one does not mark the
  // name as missing, so it can still load later.
  if (missing->count(name) || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    return nullptr;
  const std::string path = Bundle::mainBundle().pathForResource(name, "png");
  QPixmap pixmap;
  if (path.empty() || !pixmap.load(QString::fromStdString(path))) {
    missing->emplace(name);
    return nullptr;
  }
  auto image = make<Image>();
  image->setPixmap(pixmap);
  setImageNamed(image.get(), std::string(name));
  return image.get();
}

// The registry holds a reference to the image; null removes the name. A name already noted as
// missing can still be registered, because imageNamed looks here first.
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
