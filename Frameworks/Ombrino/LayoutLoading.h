#pragma once
// Loading a window layout by name from a bundle with an owner. A plug-in
// bundle's layouts are registered under the bundle's name; the program's own
// bundle holds the layouts of its libraries and of the program itself.

#include <string>

#include "Platform/Foundation/Bundle.h"

// A name that is a path counts by its last component. False when the bundle
// holds no such layout or the layout fails to load.
bool loadLayoutFromBundle(const std::string& name, ns::Bundle& bundle, ns::Object* owner);
