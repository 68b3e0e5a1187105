#pragma once
// Metric weights of a strictly ascending index list, from the runs of each
// period: a run (a maximal progression of L steps) is found once, tested once
// against the periods d/p for the primes p of d (one of them covers it if any
// proper divisor's meter does) and, when maximal with L >= m, adds L^p to each
// of its L + 1 onsets. Only periods that occur as a difference of two onsets
// are visited, in ascending order, so every onset adds its terms in the order
// of the plain scan over periods and the sums agree bit for bit.

#include <cstddef>
#include <span>

namespace metric {

// The weights of all onsets into out (q.size() values); m >= 1.
void runWeights(std::span<const int> q, int m, double p, double* out);
// The weight of q[i] alone; m >= 1.
double runWeight(std::span<const int> q, std::size_t i, int m, double p);

}  // namespace metric
