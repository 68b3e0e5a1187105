#pragma once
// A document whose own coordinator loads the harmonic plug-in from the
// program's built-in PlugIns folder (the build's stage), with private user
// defaults and scripted panels.

#include <gtest/gtest.h>

#include "Frameworks/Ombrette/OmbretteDriver.h"
#include "Frameworks/Ombrino/Distributor.h"
#include "Frameworks/Predicates/PrediBaseDocument.h"
#include "tests/Platform/AppKit/ScriptedPanels.h"
#include "tests/Platform/Foundation/PrivateDefaults.h"

class TonvelFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ns::Bundle::setMainBundle(ns::Bundle::bundleWithPath(TQ_STAGE));
    document = ns::make<PrediBaseDocument>();
    coordinator = ns::as<Distributor>(document->distributor());
    coordinator->setPrediBase(document.get());
  }
  void TearDown() override {
    document->close();
    ns::Bundle::setMainBundle(nullptr);
  }
  OmbretteDriver* loadTonvel() {
    tools = coordinator->newToolsFromLoadingBuiltIn("Tonvel.ombrette");
    return ns::as<OmbretteDriver>(tools->objectForKey("Tonvel_1"));
  }

  PrivateDefaults defaults;
  ScriptedPanels panels;
  ns::ScopedPanelService scope{panels};
  ns::Ref<PrediBaseDocument> document;
  Distributor* coordinator = nullptr;
  ns::Ref<ns::Dictionary> tools;
};
