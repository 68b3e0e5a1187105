#pragma once
// Titles of a functions x tonalities matrix in a titled scroll view from a
// harmonic space: its "Functions" name the rows, its "Tonalities" the
// columns, each only when the space has it.

#include "Platform/AppKit/Matrix.h"
#include "Platform/Foundation/Dictionary.h"

void setFunctionAndTonalityTitles(const ns::Matrix& matrix, const ns::Dictionary* space);
