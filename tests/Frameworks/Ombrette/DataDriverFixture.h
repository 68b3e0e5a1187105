#pragma once
// A driver without a layout of its own, bound by hand to real documents
// with a real coordinator, for the data, weight and search groups; it
// records when its custom data are read and written and in which document.

#include <QLineEdit>
#include <memory>
#include <string>
#include <vector>

#include "Frameworks/Ombrette/FindPredicatesWindowController.h"
#include "Frameworks/Ombrette/OmbretteDriver.h"
#include "Frameworks/Ombrino/Distributor.h"
#include "Frameworks/Predicates/PrediBaseDocument.h"
#include "Platform/AppKit/Window.h"

class DataDriver : public OmbretteDriver {
  NS_CLASS(DataDriver)
 public:
  static const char* classOmbretteName() { return "DataOmbrette"; }
  using NibDrivenOmbretteDriver::setOwner;

  // "read <document>" and "write <document>" for each custom-data hook.
  std::vector<std::string> events;

  void readCustomData() override {
    record("read");
    OmbretteDriver::readCustomData();
  }
  void writeCustomData() override {
    record("write");
    OmbretteDriver::writeCustomData();
  }

 private:
  void record(const char* what) {
    auto* document = ns::as<ns::Document>(prediBase());
    events.push_back(std::string(what) + " " + (document ? document->displayName() : "-"));
  }
};

// A driver with a window and a name field, keyed as a signed-in one.
struct DriverOnDocuments {
  ns::Ref<Distributor> coordinator = ns::make<Distributor>();
  ns::Ref<DataDriver> driver = ns::make<DataDriver>();
  ns::Ref<ns::Window> window = ns::make<ns::Window>(false);
  std::unique_ptr<QLineEdit> nameField = std::make_unique<QLineEdit>();

  DriverOnDocuments() {
    driver->setOwner(coordinator.get());
    driver->setOmbretteKey("DataOmbrette_1");
    window->setTitle("DataOmbrette_1");
    driver->setMyWindow(window.get());
    driver->setWeightName(nameField.get());
  }
  ~DriverOnDocuments() { driver->setPrediBase(nullptr); }

  static ns::Ref<PrediBaseDocument> document(const std::string& name) {
    auto d = ns::make<PrediBaseDocument>();
    d->setFileName("/tmp/" + name);
    return d;
  }
  FindPredicatesWindowController& panel() const {
    return *driver->findPredicatesWindowController();
  }
};

// The names of a list's children in order.
inline std::string names(const GenericPredicate* list) {
  if (!list) return "<none>";
  std::string out;
  for (std::uint32_t i = 0; i < list->count(); ++i) {
    auto* p = ns::as<GenericPredicate>(list->getValueAt(i));
    out += (out.empty() ? "" : " ") + (p ? p->name()->str() : std::string("?"));
  }
  return out;
}
