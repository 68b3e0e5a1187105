#pragma once
// The example score opened as documents, each with a coordinator of its
// own, the program's built-in plug-ins taken from the build's stage, with
// private user defaults and scripted panels.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Application/VudeDocument.h"
#include "Frameworks/Ombrette/OmbretteDriver.h"
#include "Frameworks/Ombrino/Distributor.h"
#include "tests/Application/PlugInRuns.h"
#include "tests/Platform/AppKit/ScriptedPanels.h"
#include "tests/Platform/Foundation/PrivateDefaults.h"

class ExampleScoreFixture : public ::testing::Test {
 protected:
  void SetUp() override { ns::Bundle::setMainBundle(ns::Bundle::bundleWithPath(TQ_STAGE)); }
  void TearDown() override {
    for (auto& d : documents) d->close();
    ns::Bundle::setMainBundle(nullptr);
  }
  VudeDocument& open() {
    auto doc = ns::make<VudeDocument>();
    EXPECT_TRUE(doc->initWithContentsOfFileOfType(example(), "Midi"));
    ns::as<Distributor>(doc->distributor())->setPrediBase(doc.get());
    documents.push_back(doc);
    return *doc;
  }
  // The driver signed in under key with the document's coordinator.
  static OmbretteDriver* driverOf(VudeDocument& doc, const char* key) {
    return ns::as<OmbretteDriver>(ns::as<Distributor>(doc.distributor())->toolForKey(key));
  }

  PrivateDefaults defaults;
  ScriptedPanels panels;
  ns::ScopedPanelService scope{panels};
  std::vector<ns::Ref<VudeDocument>> documents;
};
