#pragma once
// Panels for programs that run without a person: an alert is written to the
// standard error stream and stops the program, open and save panels are
// cancelled.

#include <cstdio>
#include <cstdlib>

#include "Platform/AppKit/Panels.h"

class Unattended : public ns::PanelService {
 public:
  std::size_t runAlert(const ns::AlertRequest& r) override {
    std::fprintf(stderr, "alert: %s\n", r.message.c_str());
    std::abort();
  }
  std::optional<std::string> runOpenPanel(const ns::OpenPanelRequest&) override { return {}; }
  std::optional<std::string> runSavePanel(const ns::SavePanelRequest&) override { return {}; }
};
