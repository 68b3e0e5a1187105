#pragma once
// What every plug-in layout starts with: the plug-in window, whose
// evaluation view is a form that begins with the weight's name field (it
// renames the driver's weight when edited), and the information panel with
// the plug-in's name and version; all become the driver's outlets.

#include <QFormLayout>

#include "Frameworks/Ombrette/OmbretteDriver.h"
#include "Platform/AppKit/NibRegistry.h"

// Answers the evaluation view's form, for the plug-in's own rows.
QFormLayout& addPlugInWindows(OmbretteDriver& driver, ns::NibLoading& nib);
