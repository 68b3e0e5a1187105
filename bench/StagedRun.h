#pragma once
// What a picture program drawing the program's own windows stands on, for
// as long as it lives: the toolkit offscreen, user defaults of its own,
// panels no one answers (an alert stops the program), and the stage as the
// program's bundle, with its built-in plug-ins.

#include <cstdlib>

#include "Platform/AppKit/QtApplication.h"
#include "Platform/Foundation/Bundle.h"
#include "bench/Unattended.h"
#include "tests/Platform/Foundation/PrivateDefaults.h"

class StagedRun {
 public:
  StagedRun(int& argc, char** argv) : app_(argc, argv) {
    ns::Bundle::setMainBundle(ns::Bundle::bundleWithPath(TQ_STAGE));
  }
  ~StagedRun() { ns::Bundle::setMainBundle(nullptr); }
  StagedRun(const StagedRun&) = delete;
  StagedRun& operator=(const StagedRun&) = delete;

 private:
  // Before the toolkit starts.
  struct Offscreen {
    Offscreen() { setenv("QT_QPA_PLATFORM", "offscreen", 0); }
  } offscreen_;
  ns::QtApplication app_;
  PrivateDefaults defaults_;
  Unattended answers_;
  ns::ScopedPanelService answering_{answers_};
};
