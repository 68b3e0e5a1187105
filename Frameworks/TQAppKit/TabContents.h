#pragma once
// What the controllers of the scroll-view panel's tabs share: a layout whose
// loading builds its owner's interface.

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
