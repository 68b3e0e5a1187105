#pragma once
// What the plug-ins' picture programs share: a failure that ends the
// program with its name, the example opened as a MIDI document with a
// built-in plug-in loaded and run through its first steps, a plug-in panel
// brought up at a size, a plot grabbed and a PNG written.

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "Application/VudeDocument.h"
#include "Frameworks/Ombrette/OmbretteDriver.h"
#include "Frameworks/Ombrino/Distributor.h"

class PlugInPicture {
 public:
  explicit PlugInPicture(const char* program) : program_(program) {}

  [[noreturn]] void fail(const std::string& message) const {
    std::fprintf(stderr, "%s: %s\n", program_, message.c_str());
    std::exit(1);
  }

  // The score's document with the bundle's first driver run through steps
  // 1 to `steps`.
  OmbretteDriver& open(const char* score, const std::string& plugIn, int steps) {
    document_ = ns::make<VudeDocument>();
    if (!document_->initWithContentsOfFileOfType(score, "Midi"))
      fail(std::string("could not open ") + score);
    auto* coordinator = ns::as<Distributor>(document_->distributor());
    coordinator->setPrediBase(document_.get());
    coordinator->newToolsFromLoadingBuiltIn(plugIn + ".ombrette");
    auto* driver = ns::as<OmbretteDriver>(coordinator->toolForKey(plugIn + "_1"));
    if (!driver) fail("the plug-in " + plugIn + ".ombrette did not load");
    std::optional<StepsReport> report;
    driver->performStepsUntil(steps);
    driver->afterSteps([&](const StepsReport& r) { report = r; });
    QElapsedTimer clock;
    clock.start();
    while (!report && clock.elapsed() < 120000) QApplication::processEvents();
    if (!report || report->done != steps || report->failed) fail("the calculation did not end");
    return *driver;
  }
  void close() {
    if (document_) document_->close();
    document_ = nullptr;
  }

  // The plug-in panel the menu item of that title brings up, brought up at
  // that size.
  QWidget* panelContent(const OmbretteDriver& driver, const std::string& title, QSize size) const {
    ns::Menu* menu = driver.ombretteMenu();
    for (std::size_t i = 0; menu && i < menu->numberOfItems(); ++i)
      if (menu->itemAtIndex(i)->title() == title)
        if (auto* panel = ns::as<ns::Window>(menu->itemAtIndex(i)->target())) {
          panel->orderFront();
          panel->contentView()->resize(size);
          QApplication::processEvents();
          return panel->contentView();
        }
    fail("the plug-in has no panel \"" + title + "\"");
  }

  // The grid origin follows the range of the drawing before.
  static QImage plot(QWidget& view) {
    view.grab();
    return view.grab().toImage();
  }

  void save(const QImage& image, const char* path) const {
    if (!image.save(path, "PNG")) fail(std::string("could not write ") + path);
  }

 private:
  const char* program_;
  ns::Ref<VudeDocument> document_;
};
