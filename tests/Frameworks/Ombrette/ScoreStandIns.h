#pragma once
// Stand-ins of the score classes the weight lists reach by name: a
// "LocalGestura" with daughters and a "PerformanceOperator" holding a
// weight watcher; an owner whose coordinator's global inspector records the
// object it is given, which hears "setLGEdited:" and keeps what layouts
// connect; user defaults of a test's own.

#include <vector>

#include "Frameworks/Ombrette/Weight/WeightWatcher.h"
#include "Platform/Foundation/UserDefaults.h"
#include "tests/Platform/Foundation/TemporaryFolder.h"

class LocalGestura : public ns::Object {
  NS_CLASS(LocalGestura)
 public:
  std::int64_t daughterCount() const { return static_cast<std::int64_t>(daughters.size()); }
  ns::Object* daughterAt(std::int64_t i) const { return daughters.at(std::size_t(i)).get(); }
  std::string nameString() const { return name; }
  std::vector<ns::Ref<ns::Object>> daughters;
  std::string name = "score";
};

class PerformanceOperator : public LocalGestura {
  NS_CLASS(PerformanceOperator)
 public:
  PerformanceOperator() : watcher(ns::make<WeightWatcher>()) {}
  WeightWatcher* weightWatcher() const { return watcher.get(); }
  ns::Ref<WeightWatcher> watcher;
};

class StandInInspector : public ns::Object {
  NS_CLASS(StandInInspector)
 public:
  void setSelectedObject(ns::Object* o) {
    shown = o;
    ++times;
  }
  ns::Ref<ns::Object> shown;
  int times = 0;
};

class StandInCoordinator : public ns::Object {
  NS_CLASS(StandInCoordinator)
 public:
  StandInCoordinator() : inspector(ns::make<StandInInspector>()) {}
  StandInInspector* globalInspector() const { return inspector.get(); }
  ns::Ref<StandInInspector> inspector;
};

class StandInOwner : public ns::Object {
  NS_CLASS(StandInOwner)
 public:
  StandInOwner() : coordinator(ns::make<StandInCoordinator>()) {}
  StandInCoordinator* distributor() const { return coordinator.get(); }
  void setLGEdited(bool edited) { edits += edited; }
  std::int32_t answer() const { return 42; }
  // Outlets the layouts connect.
  void setObjectInspector(ns::Object* o) { inspector = o; }
  void setWeightWatcherInspector(ns::Object* o) { watcherInspector = o; }
  void setWeightListManager(ns::Object* o) { listManager = o; }
  ns::Ref<StandInCoordinator> coordinator;
  ns::Ref<ns::Object> inspector, watcherInspector, listManager;
  int edits = 0;
};

// While it lives, the user defaults are kept in a folder of their own.
class PrivateDefaults {
 public:
  PrivateDefaults() {
    ns::UserDefaults::setConfigurationFolder(folder_.path().string());
    ns::UserDefaults::resetStandardUserDefaults();
  }
  ~PrivateDefaults() {
    ns::UserDefaults::resetStandardUserDefaults();
    ns::UserDefaults::setConfigurationFolder("");
  }

 private:
  TemporaryFolder folder_;
};
