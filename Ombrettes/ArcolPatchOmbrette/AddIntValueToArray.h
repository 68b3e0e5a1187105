#pragma once
// NSObject(AddIntValueToArray): an object appends its integer or its double
// value to a list as a number. Texts read as the platform's texts do (the
// leading number, 0 without one; C locale), numbers as they are; anything
// else has no value and raises. Bound by name on every object.

#include "Platform/Foundation/Array.h"

void addIntValueToArray(const ns::Object& receiver, ns::Array& array);
void addDoubleValueToArray(const ns::Object& receiver, ns::Array& array);
