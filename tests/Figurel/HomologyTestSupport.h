/*
 * Two separate paths lead from the same vertex lists to a Groups value, so that a test can compare
 * them with ==. runEngine translates the facets into the engine's zero-terminated faces, captures
 * the protocol in memory and copies the results into an EngineRun, whose groups() drops the entry
 * for dimension -1. denseGroups lists every subset of each facet, builds the boundary matrices and
 * has denseSmith reduce them. The engine's stream is a global that runEngine swaps and restores,
 * so runs must not overlap.
 */
#pragma once
// Runs the homology engine on facets given as vertex lists and keeps what it
// answers, including the protocol; and a slow dense Smith normal form that
// serves as the oracle of the engine's groups.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Figurel/HomologyEngine.h"
#include "tests/Figurel/SumComplex.h"

namespace homology_test {

using Torsion = std::vector<std::pair<int, int>>;  // (divisor, multiplicity)

// Per dimension 0, 1, ... of the complex.
struct Groups {
  // Index d is dimension d here, while the engine keeps the same number in entry d + 1.
  std::vector<int> faces;
  std::vector<int> betti;
  std::vector<Torsion> torsion;
  bool operator==(const Groups&) const = default;
};

struct EngineRun {
  int status = -1;
  int largest = -1;
  // Entry k counts the faces with k vertices. The arrays have no values until runEngine fills
  // them.
  int faceCount[MaxN + 1];
  int betti[MaxN + 1];
  std::vector<Torsion> torsion;  // by engine entry
  std::string protocol;
  Groups groups() const {
    Groups g;
    for (int k = 1; k <= largest; ++k) {
      g.faces.push_back(faceCount[k]);
      g.betti.push_back(betti[k]);
      g.torsion.push_back(torsion[k]);
    }
    return g;
  }
};

// Vertices are shifted by one: the engine's vertices start at 1.
inline EngineRun runEngine(const std::vector<Facet>& facets, int lo = 0, int hi = 0) {
  Faces input;
  NewFaces(&input, static_cast<int>(facets.size()));
  for (std::size_t f = 0; f < facets.size(); ++f) {
    Facet sorted = facets[f];
    std::sort(sorted.begin(), sorted.end());
    Face* face = FaceGet(&input, static_cast<int>(f));
    // Writes every slot, so the zero after the last vertex is there even for a facet of MaxN
    // vertices. Without the shift, vertex 0 would read as that terminator.
    for (std::size_t i = 0; i <= MaxN; ++i)
      face->slot[i] = i < sorted.size() ? static_cast<std::uint32_t>(sorted[i] + 1) : 0;
  }
  EngineRun run;
  char* text = nullptr;
  std::size_t size = 0;
  FILE* before = homology_stream;
  homology_stream = open_memstream(&text, &size);
  HomologyEntry entries[MaxN + 1];
  run.status = ComputeHomology(lo, hi, &input, run.faceCount, entries, &run.largest);
  // Closing the stream finishes the buffer and its size, so it must come before the protocol is
  // copied.
  std::fclose(homology_stream);
  homology_stream = before;
  run.protocol.assign(text, size);
  std::free(text);
  for (int k = 0; k <= MaxN; ++k) {
    run.betti[k] = entries[k].betti;
    Torsion t;
    for (const TorsionTerm* term = entries[k].torsion; term; term = term->next)
      t.emplace_back(term->divisor, term->multiplicity);
    run.torsion.push_back(t);
    DisposeTorsion(entries[k].torsion);
  }
  return run;
}

// The rank and the elementary divisors above 1 of a dense integer matrix.
inline std::pair<int, std::vector<long long>> denseSmith(std::vector<std::vector<long long>> m) {
  const std::size_t rows = m.size(), columns = rows ? m[0].size() : 0;
  std::vector<long long> divisors;
  std::size_t t = 0;
  for (; t < rows && t < columns; ++t) {
    // Repeats until the pivot divides its row, its column and the rest of the matrix. Each further
    // round has a smaller pivot, so the loop ends.
    for (;;) {
      std::size_t pr = rows, pc = columns;
      for (std::size_t r = t; r < rows; ++r)
        for (std::size_t c = t; c < columns; ++c)
          if (m[r][c] && (pr == rows || std::llabs(m[r][c]) < std::llabs(m[pr][pc])))
            pr = r, pc = c;
      // Nothing but zeros is left, so the rank is the number of pivots found so far.
      if (pr == rows) return {static_cast<int>(t), divisors};
      std::swap(m[t], m[pr]);
      for (auto& row : m) std::swap(row[t], row[pc]);
      // A remainder is smaller than the pivot and becomes the next one: with pivot 4 and entry 6,
      // q = 1 leaves 2.
      bool clean = true;
      for (std::size_t r = t + 1; r < rows; ++r) {
        const long long q = m[r][t] / m[t][t];
        for (std::size_t c = t; c < columns; ++c) m[r][c] -= q * m[t][c];
        clean = clean && m[r][t] == 0;
      }
      for (std::size_t c = t + 1; c < columns; ++c) {
        const long long q = m[t][c] / m[t][t];
        for (std::size_t r = t; r < rows; ++r) m[r][c] -= q * m[r][t];
        clean = clean && m[t][c] == 0;
      }
      if (!clean) continue;
      std::size_t bad = rows;
      for (std::size_t r = t + 1; r < rows && bad == rows; ++r)
        for (std::size_t c = t + 1; c < columns; ++c)
          if (m[r][c] % m[t][t]) bad = r;
      if (bad == rows) break;
      // Adding the row brings an entry the pivot doesn't divide into the pivot's own row. For the
      // diagonal 2, 3 the row becomes 2, 3, the next pivot is 1, and the divisors end as 1 and 6.
      for (std::size_t c = t; c < columns; ++c) m[t][c] += m[bad][c];
    }
    if (std::llabs(m[t][t]) > 1) divisors.push_back(std::llabs(m[t][t]));
  }
  return {static_cast<int>(t), divisors};
}

// Faces, reduced Betti numbers and torsion, straight from the definitions.
inline Groups denseGroups(const std::vector<Facet>& facets) {
  std::vector<std::vector<Facet>> bySize(MaxN + 2);
  std::vector<std::set<Facet>> found(MaxN + 2);
  for (Facet f : facets) {
    std::sort(f.begin(), f.end());
    const int n = static_cast<int>(f.size());
    // Each mask selects one subset. Starting at 1 leaves out the empty face, and the sets merge
    // faces shared by several facets.
    for (int mask = 1; mask < (1 << n); ++mask) {
      Facet sub;
      for (int i = 0; i < n; ++i)
        if (mask >> i & 1) sub.push_back(f[i]);
      found[sub.size()].insert(sub);
    }
  }
  std::size_t top = 0;
  for (std::size_t k = 1; k < found.size(); ++k) {
    bySize[k].assign(found[k].begin(), found[k].end());
    if (!found[k].empty()) top = k;
  }
  // rank[k]: the map from faces of k + 1 vertices to those of k.
  std::vector<int> rank(top + 2, 0);
  std::vector<std::vector<long long>> divisors(top + 2);
  // The map from the vertices to the empty face has rank 1. Counting it is what makes the Betti
  // numbers reduced.
  rank[0] = 1;
  for (std::size_t k = 1; k < top; ++k) {
    const auto& upper = bySize[k + 1];
    const auto& lower = bySize[k];
    std::map<Facet, std::size_t> index;
    for (std::size_t i = 0; i < lower.size(); ++i) index[lower[i]] = i;
    std::vector<std::vector<long long>> m(upper.size(), std::vector<long long>(lower.size()));
    for (std::size_t r = 0; r < upper.size(); ++r)
      for (std::size_t j = 0; j < upper[r].size(); ++j) {
        Facet side = upper[r];
        side.erase(side.begin() + j);
        // Leaving out vertex j gives one side of the face, with signs alternating from +1.
        m[r][index[side]] = j % 2 ? -1 : 1;
      }
    std::tie(rank[k], divisors[k]) = denseSmith(m);
  }
  Groups g;
  for (std::size_t k = 1; k <= top; ++k) {
    const int faces = static_cast<int>(bySize[k].size());
    g.faces.push_back(faces);
    // For the edges of the projective plane this is 15 - 10 - 5 = 0.
    g.betti.push_back(faces - rank[k] - rank[k - 1]);
    Torsion t;
    for (long long d : divisors[k]) {
      // Equal divisors are neighbours because each divides the next: 2, 2, 6 becomes (2, 2), (6,
      // 1).
      if (!t.empty() && t.back().first == d)
        ++t.back().second;
      else
        t.emplace_back(static_cast<int>(d), 1);
    }
    g.torsion.push_back(t);
  }
  return g;
}

}  // namespace homology_test
