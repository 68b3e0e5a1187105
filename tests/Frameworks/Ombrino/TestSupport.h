#pragma once
// What the coordinator tests share: a panel service that answers with
// scripted choices, and a guard that makes a coordinator the application's
// delegate for one test.

#include <deque>
#include <optional>
#include <string>

#include "Frameworks/Ombrino/Distributor.h"
#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/Panels.h"

class ScriptedPanels : public ns::PanelService {
 public:
  std::deque<std::size_t> alertAnswers;
  std::deque<std::optional<std::string>> openAnswers;
  std::vector<ns::AlertRequest> alerts;
  std::vector<ns::OpenPanelRequest> opens;

  std::size_t runAlert(const ns::AlertRequest& r) override {
    alerts.push_back(r);
    if (alertAnswers.empty()) return 0;
    auto a = alertAnswers.front();
    alertAnswers.pop_front();
    return a;
  }
  std::optional<std::string> runOpenPanel(const ns::OpenPanelRequest& r) override {
    opens.push_back(r);
    if (openAnswers.empty()) return std::nullopt;
    auto a = openAnswers.front();
    openAnswers.pop_front();
    return a;
  }
  std::optional<std::string> runSavePanel(const ns::SavePanelRequest&) override {
    return std::nullopt;
  }
};

class GlobalDistributorScope {
 public:
  explicit GlobalDistributorScope(ns::Object* d) { ns::Application::shared().setDelegate(d); }
  ~GlobalDistributorScope() { ns::Application::shared().setDelegate(nullptr); }
};
