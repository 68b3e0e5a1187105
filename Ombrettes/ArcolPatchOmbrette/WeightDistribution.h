#pragma once
// The values at which the face polynomials are evaluated and the weight of
// each, read from the text of the weight-distributor field: pieces between
// "," are "value" or "value*weight". A value is an integer number when its
// double equals its integer value, else a double number; a piece without a
// weight takes the double 1.0 (one number shared by all such pieces). So
// "2,3*0.5,1.5" gives 2, 3 and 1.5 weighted 1, 0.5 and 1, and the empty text
// the single value 0. Numbers read in the C locale.

#include <string_view>

#include "Platform/Foundation/Array.h"

struct WeightDistribution {
  ns::Ref<ns::Array> values;
  ns::Ref<ns::Array> distributorValues;  // as many as values
};

WeightDistribution valuesAndDistributorValues(std::string_view text);
