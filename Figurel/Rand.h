#pragma once
// A record of two frames (r, s) and (u, v) with two values and two indices.

#include <cstdint>

#include "Platform/Foundation/Class.h"

class Rand : public ns::Object {
  NS_CLASS(Rand)
 public:
  Rand* initWithRSUVVal1Val2JK(std::int32_t r, std::int32_t s, std::int32_t u, std::int32_t v,
                               std::int64_t val1, std::int64_t val2, std::int32_t j,
                               std::int32_t k);
  static ns::Ref<Rand> randWithRSUVVal1Val2JK(std::int32_t r, std::int32_t s, std::int32_t u,
                                              std::int32_t v, std::int64_t val1, std::int64_t val2,
                                              std::int32_t j, std::int32_t k);

  std::int32_t r = 0, s = 0, u = 0, v = 0, val1 = 0, val2 = 0, j = 0, k = 0;
};
