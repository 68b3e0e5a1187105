#pragma once
// The harmonic plug-in loaded as a built-in for a document of its own.

#include "tests/Frameworks/Ombrette/PlugInFixture.h"

class TonvelFixture : public PlugInFixture {
 protected:
  OmbretteDriver* loadTonvel() { return loadPlugIn("Tonvel"); }
};
