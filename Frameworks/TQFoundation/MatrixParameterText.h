#pragma once
// The text form in which preferences and weights keep a matrix parameter:
// "{a, b, ..., }" with the entries row by row. A matrix of numbers (the class
// named "MathMatrix", reached by its operations) gives its numbers written
// "%.15g"; a matrix of cells gives "TRUE"/"FALSE" for a button cell and the
// text of any other cell.

#include <optional>
#include <string>

#include "Platform/Foundation/Object.h"

// The text of a matrix; nothing for an object that is no matrix.
std::optional<std::string> matrixParameterText(ns::Object* matrix);

// Fills a matrix from such a text, entry by entry; a missing entry reads as
// 0, off or the empty text. Nothing happens for an object that is no matrix.
void setMatrixFromParameterText(ns::Object* matrix, const char* text);
