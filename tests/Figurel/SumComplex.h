#pragma once
// Sum complexes: vertices 0..n-1 (the integers mod n) and as facets every
// k-subset whose sum mod n lies in a given set. Their homology is known to be
// rich in torsion, which makes them good engine workloads and test cases.

#include <algorithm>
#include <set>
#include <vector>

namespace homology_test {

using Facet = std::vector<int>;

inline std::vector<Facet> sumComplex(int n, int k, const std::set<int>& sums) {
  std::vector<Facet> facets;
  std::vector<bool> chosen(n, false);
  std::fill(chosen.begin(), chosen.begin() + k, true);
  do {
    Facet facet;
    int sum = 0;
    for (int v = 0; v < n; ++v)
      if (chosen[v]) {
        facet.push_back(v);
        sum += v;
      }
    if (sums.count(sum % n)) facets.push_back(facet);
  } while (std::prev_permutation(chosen.begin(), chosen.end()));
  return facets;
}

}  // namespace homology_test
