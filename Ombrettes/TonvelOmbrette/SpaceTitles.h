#pragma once
// Titles of a functions x tonalities matrix in a titled scroll view: from a
// harmonic space, its "Functions" name the rows, its "Tonalities" the
// columns, each only when the space has it; before any space, the chord
// sequence's functions and tonalities by their names (T, D, S... and C, C#,
// D...).

#include "Platform/AppKit/Matrix.h"
#include "Platform/Foundation/Dictionary.h"

class ChordSequence;

void setFunctionAndTonalityTitles(const ns::Matrix& matrix, const ns::Dictionary* space);
// The names of 0 .. count - 1, as titles.
ns::Ref<ns::Array> titlesNamed(int count, const char* (*name)(int));
void setDefaultFunctionAndTonalityTitles(const ns::Matrix& matrix, const ChordSequence& sequence);
