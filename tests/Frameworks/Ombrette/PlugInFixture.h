#pragma once
// A document whose own coordinator loads a plug-in from the program's
// built-in PlugIns folder (the build's stage), with private user defaults
// and scripted panels.

#include <gtest/gtest.h>

#include "Frameworks/Ombrette/OmbretteDriver.h"
#include "Frameworks/Ombrino/Distributor.h"
#include "Frameworks/Predicates/PrediBaseDocument.h"
#include "tests/Platform/AppKit/ScriptedPanels.h"
#include "tests/Platform/Foundation/PrivateDefaults.h"

class PlugInFixture : public ::testing::Test {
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
  // The first driver of the bundle ("Name.ombrette" gives "Name_1").
  OmbretteDriver* loadPlugIn(const std::string& name) {
    tools = coordinator->newToolsFromLoadingBuiltIn(name + ".ombrette");
    return ns::as<OmbretteDriver>(tools->objectForKey(name + "_1"));
  }

  PrivateDefaults defaults;
  ScriptedPanels panels;
  ns::ScopedPanelService scope{panels};
  ns::Ref<PrediBaseDocument> document;
  Distributor* coordinator = nullptr;
  ns::Ref<ns::Dictionary> tools;
};
