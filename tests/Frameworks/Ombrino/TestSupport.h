#pragma once
// What the coordinator tests share: scripted panels, and a guard that makes
// a coordinator the application's delegate for one test.

#include "Frameworks/Ombrino/Distributor.h"
#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/Panels.h"
#include "tests/Platform/AppKit/ScriptedPanels.h"

class GlobalDistributorScope {
 public:
  explicit GlobalDistributorScope(ns::Object* d) { ns::Application::shared().setDelegate(d); }
  ~GlobalDistributorScope() { ns::Application::shared().setDelegate(nullptr); }
};
