#pragma once
// A panel service that answers with scripted choices and records what it
// was asked: alerts answer their default button once the script is used up,
// open and save panels cancel.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "Platform/AppKit/Panels.h"

class ScriptedPanels : public ns::PanelService {
 public:
  std::deque<std::size_t> alertAnswers;
  std::deque<std::optional<std::string>> openAnswers;
  std::deque<std::optional<std::string>> saveAnswers;
  std::vector<ns::AlertRequest> alerts;
  std::vector<ns::OpenPanelRequest> opens;
  std::vector<ns::SavePanelRequest> saves;

  std::size_t runAlert(const ns::AlertRequest& r) override {
    alerts.push_back(r);
    if (alertAnswers.empty()) return 0;
    auto a = alertAnswers.front();
    alertAnswers.pop_front();
    return a;
  }
  std::optional<std::string> runOpenPanel(const ns::OpenPanelRequest& r) override {
    opens.push_back(r);
    return next(openAnswers);
  }
  std::optional<std::string> runSavePanel(const ns::SavePanelRequest& r) override {
    saves.push_back(r);
    return next(saveAnswers);
  }

 private:
  // The next scripted choice; cancel once the script is used up.
  static std::optional<std::string> next(std::deque<std::optional<std::string>>& answers) {
    if (answers.empty()) return std::nullopt;
    auto a = answers.front();
    answers.pop_front();
    return a;
  }
};
