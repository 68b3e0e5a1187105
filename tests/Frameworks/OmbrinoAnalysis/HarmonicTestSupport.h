#pragma once
// Helpers shared by the analysis tests.

#include <functional>
#include <string>

#include "Platform/Foundation/Exception.h"

// The reason of the ns::Exception the call raises, or "" when it raises none.
inline std::string reasonOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const ns::Exception& e) {
    return e.reason();
  }
  return "";
}
