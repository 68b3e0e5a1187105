/*
 * Fills the eight public fields of a Rand, in place through the initialiser or in a new object
 * through the factory, which hands its arguments on to that initialiser.
 */
#include "Figurel/Rand.h"

NS_REGISTER_CLASS(Rand, ns::Object, 0)

Rand* Rand::initWithRSUVVal1Val2JK(std::int32_t r0, std::int32_t s0, std::int32_t u0,
                                   std::int32_t v0, std::int64_t value1, std::int64_t value2,
                                   std::int32_t j0, std::int32_t k0) {
  r = r0;
  s = s0;
  u = u0;
  v = v0;
  // The values are kept at the record's width.
  val1 = static_cast<std::int32_t>(value1);
  // Narrowing keeps the low 32 bits, so 4294967301 (2^32 + 5) is stored as 5.
  val2 = static_cast<std::int32_t>(value2);
  j = j0;
  k = k0;
  return this;
}

ns::Ref<Rand> Rand::randWithRSUVVal1Val2JK(std::int32_t r, std::int32_t s, std::int32_t u,
                                           std::int32_t v, std::int64_t val1, std::int64_t val2,
                                           std::int32_t j, std::int32_t k) {
  auto rand = ns::make<Rand>();
  rand->initWithRSUVVal1Val2JK(r, s, u, v, val1, val2, j, k);
  return rand;
}
