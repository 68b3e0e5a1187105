#pragma once
// A score opened as the program opens a MIDI file, with the harmonic
// plug-in loaded for its document as a built-in of the stage and run
// through its calculation, as the document's post-load step 2 runs it. The
// stage is the main bundle while the example lives.

#include <QApplication>
#include <QElapsedTimer>
#include <optional>
#include <string>

#include "Application/VudeDocument.h"
#include "Frameworks/Ombrette/OmbretteDriver.h"
#include "Frameworks/Ombrette/Weight/MatrixEvent.h"
#include "Frameworks/Ombrino/Distributor.h"
#include "Frameworks/Predicates/CompoundPredicate.h"
#include "Frameworks/Predicates/GenericPredicate.h"
#include "Platform/Foundation/Bundle.h"

class HarmonicExample {
 public:
  explicit HarmonicExample(const std::string& score) {
    ns::Bundle::setMainBundle(ns::Bundle::bundleWithPath(TQ_STAGE));
    document_ = ns::make<VudeDocument>();
    if (!document_->initWithContentsOfFileOfType(score, "Midi")) {
      failure_ = "could not open " + score;
      return;
    }
    coordinator_ = ns::as<Distributor>(document_->distributor());
    coordinator_->setPrediBase(document_.get());
    coordinator_->newToolsFromLoadingBuiltIn("Tonvel.ombrette");
    driver_ = ns::as<OmbretteDriver>(coordinator_->toolForKey("Tonvel_1"));
    if (!driver_) {
      failure_ = "the plug-in Tonvel.ombrette did not load";
      return;
    }
    std::optional<StepsReport> report;
    driver_->performStepsUntil(2);
    driver_->afterSteps([&](const StepsReport& r) { report = r; });
    QElapsedTimer clock;
    clock.start();
    while (!report && clock.elapsed() < 120000) QApplication::processEvents();
    if (!report || report->done != 2 || report->failed || !driver_->weight())
      failure_ = "the harmonic calculation did not end with a weight";
  }
  ~HarmonicExample() {
    if (document_) document_->close();
    ns::Bundle::setMainBundle(nullptr);
  }
  HarmonicExample(const HarmonicExample&) = delete;
  HarmonicExample& operator=(const HarmonicExample&) = delete;

  // Empty when the calculation ended with a weight.
  const std::string& failure() const { return failure_; }
  VudeDocument& document() const { return *document_; }
  Distributor& coordinator() const { return *coordinator_; }
  OmbretteDriver& driver() const { return *driver_; }
  // The notes the plug-in found as events of onset, pitch, velocity and
  // duration, values 0.
  ns::Ref<ns::Array> noteEvents() const {
    auto events = ns::Array::mutableArray();
    CompoundPredicate* found = driver_->foundPredicates();
    for (std::uint32_t i = 0; found && i < found->count(); ++i) {
      auto* note = ns::as<GenericPredicate>(found->getValueAt(i));
      const double x[4] = {note->doubleValueOf("E"), note->doubleValueOf("H"),
                           note->doubleValueOf("L"), note->doubleValueOf("D")};
      events->addObject(MatrixEvent::newFromPointerWithSpace(x, 15).get());
    }
    return events;
  }

 private:
  ns::Ref<VudeDocument> document_;
  Distributor* coordinator_ = nullptr;
  OmbretteDriver* driver_ = nullptr;
  std::string failure_;
};
