#pragma once
// The inner step of the Viterbi recursion for the built-in combinations: for
// every state j the best of prev[k] * a[k*n + j] (or prev[k] + a[k*n + j])
// over the predecessors k, and the first k that reaches it. The answers equal
// a left-to-right scan over k with a strict comparison, NaN and ties
// included; the states j are taken side by side, in wide vector units where
// the processor has them.

#include <cstddef>
#include <cstdint>

namespace viterbi_step {

enum class Combination { multiply, add };

void bestPredecessors(Combination c, const double* prev, const double* a, std::size_t n,
                      double* best, std::int32_t* from);

}  // namespace viterbi_step
