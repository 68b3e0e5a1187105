#pragma once
// Every control cell answers its numeric value by reading its text as a
// decimal number in the C locale: "2.5" is 2.5, text without a leading
// number is 0.

#include "Platform/AppKit/Matrix.h"

double doubleValue(const ns::Cell& cell);
float floatValue(const ns::Cell& cell);
