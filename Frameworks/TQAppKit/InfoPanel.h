#pragma once
// An information panel ("About"): the name in bold with its version, a
// sentence on what it is for, and OK; OK and Escape close it. It is wide
// enough for its texts, which wrap rather than run out of it.

#include <string>

#include "Platform/AppKit/Window.h"

ns::Ref<ns::Window> makeInfoPanel(const std::string& title, const std::string& name,
                                  const std::string& version, const std::string& about);
