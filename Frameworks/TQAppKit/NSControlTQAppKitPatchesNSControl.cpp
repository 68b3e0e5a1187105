#include "Frameworks/TQAppKit/NSControlTQAppKitPatchesNSControl.h"

#include "Platform/Foundation/CLocale.h"

double doubleValue(const ns::Cell& cell) {
  const std::string text = cell.stringValue();
  return ns::strtodC(text.c_str(), nullptr);
}

float floatValue(const ns::Cell& cell) { return static_cast<float>(doubleValue(cell)); }
