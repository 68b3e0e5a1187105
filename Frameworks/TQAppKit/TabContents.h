#pragma once
// What the controllers of the scroll-view panel's tabs share: a layout whose
// loading builds its owner's interface, and numbers written with a C format.

#include <cstdio>
#include <string>

#include "Platform/AppKit/NibRegistry.h"

// Builds the interface of the layout's owner, a T, and wakes it.
template <class T>
bool loadOwnInterface(ns::NibLoading& nib) {
  auto* owner = ns::as<T>(nib.owner());
  if (!owner) return false;
  owner->makeInterface();
  owner->awakeFromNib();
  return true;
}

inline std::string formattedNumber(const char* format, double v) {
  char text[64];
  std::snprintf(text, sizeof text, format, v);
  return text;
}
