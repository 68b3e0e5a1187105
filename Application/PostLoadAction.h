#pragma once
// What one entry of "VudeDocument/ombretteLoadActions" asks of the drivers
// its bundle signs in: a script (any non-empty text not opening with a
// digit), else a step count (a number, or a text's leading decimal number,
// held to the 32-bit range), else nothing.

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/Foundation/Object.h"

struct PostLoadAction {
  std::optional<std::string> script;
  std::optional<std::int32_t> steps;

  static PostLoadAction forValue(const ns::Object* value);
  bool isNone() const { return !script && !steps; }
};
