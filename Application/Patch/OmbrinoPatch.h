#pragma once
// The program's companion, loaded at start-up from the built-in plug-ins
// folder (or beside the program's bundle): it brings in the performance
// scores, which the program does not link, so that scripts and plug-ins
// find their classes, dialogs and inspectors by name. Its principal class
// has nothing else to do.

#include "Platform/Foundation/Class.h"

class OmbrinoPatch : public ns::Object {
  NS_CLASS(OmbrinoPatch)
};
