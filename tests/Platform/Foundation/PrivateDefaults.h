#pragma once
// The user defaults of one test, kept in a private folder and forgotten at
// the end, so that no test reads or writes the user's own.

#include "Platform/Foundation/UserDefaults.h"
#include "tests/Platform/Foundation/TemporaryFolder.h"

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
  PrivateDefaults(const PrivateDefaults&) = delete;
  PrivateDefaults& operator=(const PrivateDefaults&) = delete;

 private:
  TemporaryFolder folder_;
};
