/*
 * Computes reduced Betti numbers and torsion of a simplicial complex from its facets, by integer
 * elimination on the boundary matrices. For one face size after another, computeSteps breaks the
 * facets into faces through a sorting merge table, then finds the rank of the map to the next
 * smaller size; torsion is sought where echelon pivots other than 1 remain. The merge table, the
 * torsion counters and the scratch vector are file-level state, so two computations must not
 * overlap. Errors are thrown inside and become a status in runGuarded, which also clears that
 * state.
 */
#include "Figurel/HomologyEngine.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numeric>
#include <utility>

#include "Figurel/HomologySteps.h"
#include "Platform/Foundation/ScopeExit.h"

extern "C" {
FILE* homology_stream = nullptr;
}

namespace homology {
namespace {

// The range is symmetric and leaves out the lowest 32-bit value, so a coefficient can be negated
// without overflow.
constexpr std::int64_t Largest = std::numeric_limits<std::int32_t>::max();
constexpr int Levels = 32;
constexpr std::int32_t WorkCapacity = 512;

struct FaceNode {
  FaceNode* next;
  Face face;
};

struct Level {
  std::int32_t count;
  FaceNode* head;
};

// The face-merge table, levels 1 to 32.
Level FM[Levels + 1];
// TorsionVal is the product of the common divisors taken out so far, TorsionCount the number of
// rows finished with that value.
std::int32_t TorsionVal = 1;
std::int32_t TorsionCount = 0;
std::int32_t m_min = 0;
std::int64_t m_min_abs = 0;
MatrixRow* min_Row = nullptr;
// Scratch for row sums; swapping it with a row reuses the row's old buffer for the next sum.
SparseVector Vector2{};

FILE* ownedStream = nullptr;
long allocations = 0;
long failingAllocation = 0;

// Each frees what it is given when its scope ends, however it ends.
auto disposing(SparseVector& v) {
  // The variable is captured by reference, so after a swap or an exchange the guard frees the new
  // content, not the old.
  return ns::scopeExit([&v] { DisposeSparseVector(&v); });
}
auto disposing(Faces& f) {
  return ns::scopeExit([&f] { DisposeFaces(&f); });
}
auto disposing(MatrixRow*& head) {
  return ns::scopeExit([&head] { DisposeMatrix(head); });
}

void protocol(const char* format, ...) __attribute__((format(printf, 1, 2)));
void protocol(const char* format, ...) {
  if (!homology_stream) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(homology_stream, format, args);
  va_end(args);
}

void flushProtocol() {
  if (homology_stream) std::fflush(homology_stream);
}

void freeNodes(FaceNode* node) {
  while (node) std::free(std::exchange(node, node->next));
}

void emptyMergeTable() {
  for (Level& level : FM) {
    freeNodes(level.head);
    level = {0, nullptr};
  }
}

// Runs after a failure, when the scope guards have already freed the rows; min_Row is therefore
// cleared, not freed.
void resetGlobals() {
  emptyMergeTable();
  DisposeSparseVector(&Vector2);
  TorsionVal = 1;
  TorsionCount = 0;
  m_min = 0;
  m_min_abs = 0;
  min_Row = nullptr;
}

void allocateFaces(Faces* faces, int n) {
  faces->count = 0;
  faces->face = nullptr;
  if (n <= 0) return;
  faces->face = static_cast<Face*>(alloc(sizeof(Face) * static_cast<std::size_t>(n)));
  faces->count = n;
}

// Grows v to hold at least `need` pairs, doubling, keeping its entries.
void ensureCapacity(SparseVector* v, std::int64_t need) {
  if (v->capacity >= need) return;
  std::int64_t capacity = std::max<std::int64_t>(v->capacity, 1);
  while (capacity < need) capacity *= 2;
  capacity = std::min(capacity, Largest);
  // The old buffer is freed after the new one exists, so a failed allocation leaves v whole.
  auto* pairs = static_cast<SparsePair*>(alloc(sizeof(SparsePair) * capacity));
  if (v->count) std::memcpy(pairs, v->pairs, sizeof(SparsePair) * v->count);
  std::free(v->pairs);
  v->pairs = pairs;
  v->capacity = static_cast<std::int32_t>(capacity);
}

std::int64_t magnitude(std::int64_t v) { return v < 0 ? -v : v; }

// The bound of f*a + g*b; loose bounds are made exact before an overflow is
// declared.
std::int32_t combinedBound(std::int64_t f, SparseVector* a, std::int64_t g, SparseVector* b) {
  // The first pass takes the stored bounds, which may be too high; the second recounts them. With
  // f = 1, g = -3 and bounds 5 and 4 the result is 5 + 12 = 17.
  for (bool exact = false;; exact = true) {
    const std::int64_t total = magnitude(f) * a->bound + magnitude(g) * b->bound;
    if (total <= Largest) return static_cast<std::int32_t>(total);
    if (exact) CoeffError();
    GetMax(a);
    GetMax(b);
  }
}

// c = f*a + g*b over the union of both columns, zeros dropped.
void combine(const SparseVector* a, std::int64_t f, const SparseVector* b, std::int64_t g,
             SparseVector* c) {
  // The output must not share pairs with an input and needs room for a->count + b->count entries;
  // the caller provides that room and sets c->bound.
  const SparsePair* pa = a->pairs;
  const SparsePair* pb = b->pairs;
  const SparsePair* const ea = pa + a->count;
  const SparsePair* const eb = pb + b->count;
  SparsePair* out = c->pairs;
  while (pa != ea || pb != eb) {
    std::int32_t column;
    std::int64_t value;
    if (pb == eb || (pa != ea && pa->column < pb->column)) {
      column = pa->column;
      value = f * (pa++)->value;
    } else if (pa == ea || pb->column < pa->column) {
      column = pb->column;
      value = g * (pb++)->value;
    } else {
      column = pa->column;
      value = f * (pa++)->value + g * (pb++)->value;
    }
    // Dropping zeros keeps the first entry a true pivot. With f = 1 and g = -2, the vectors {0:2,
    // 3:1} and {0:1, 5:1} give {3:1, 5:-2}.
    if (value != 0) *out++ = {column, static_cast<std::int32_t>(value)};
  }
  c->count = static_cast<std::int32_t>(out - c->pairs);
}

// The index of the entry at a column, or -1.
std::int32_t entryAt(const SparseVector* v, std::int32_t column) {
  const SparsePair* begin = v->pairs;
  const SparsePair* end = begin + v->count;
  const SparsePair* p = std::lower_bound(
      begin, end, column, [](const SparsePair& e, std::int32_t c) { return e.column < c; });
  return p != end && p->column == column ? static_cast<std::int32_t>(p - v->pairs) : -1;
}

void setPivot(MatrixRow* row) { row->pivot = row->row.count ? row->row.pairs[0].column : -1; }

void disposeRow(MatrixRow* row) {
  DisposeSparseVector(&row->row);
  std::free(row);
}

// A face without the vertex at a position.
void faceWithout(const Face* face, int len, int position, Face* out) {
  int k = 0;
  for (int j = 0; j < len; ++j)
    if (j != position) out->slot[k++] = face->slot[j];
  std::fill(out->slot + k, out->slot + MaxN + 1, 0u);
}

// Both lists must ascend. The source nodes are relinked or freed, so the source is used up; link
// moves forward alone, which makes one pass enough. The result is the number of duplicates freed,
// for the caller to correct its count.
int Merge(FaceNode** destination, FaceNode* source) {
  int dropped = 0;
  FaceNode** link = destination;
  while (source) {
    while (*link && FaceLess(&(*link)->face, &source->face)) link = &(*link)->next;
    FaceNode* next = source->next;
    if (*link && FaceEqual(&(*link)->face, &source->face)) {
      std::free(source);
      ++dropped;
    } else {
      source->next = *link;
      *link = source;
      link = &source->next;
    }
    source = next;
  }
  return dropped;
}

// Moves or merges level k into level k + 1.
void raiseLevel(int k) {
  Level& to = FM[k + 1];
  if (!to.head) {
    to = FM[k];
  } else {
    const int dropped = Merge(&to.head, FM[k].head);
    to.count += FM[k].count - dropped;
  }
  FM[k] = {0, nullptr};
}

void StoreTorsion(TorsionTerm** torsion) {
  if (TorsionVal == 1 || TorsionCount == 0) return;
  auto* term = static_cast<TorsionTerm*>(alloc(sizeof(TorsionTerm)));
  *term = {nullptr, TorsionVal, TorsionCount};
  while (*torsion) torsion = &(*torsion)->next;
  *torsion = term;
}

// row += f * min_Row with f cancelling (or reducing) the entry at an index.
void AddRow(std::int32_t index, MatrixRow* row) {
  // Division truncates, so the entry keeps a remainder smaller than the pivot: 7 with m_min = 3
  // gives f = -2 and leaves 1. With m_min of 1 or -1 the entry vanishes.
  const std::int32_t f = -row->row.pairs[index].value / m_min;
  const std::int32_t bound = combinedBound(1, &row->row, f, &min_Row->row);
  ensureCapacity(&Vector2, static_cast<std::int64_t>(row->row.count) + min_Row->row.count);
  combine(&row->row, 1, &min_Row->row, f, &Vector2);
  Vector2.bound = bound;
  std::swap(row->row, Vector2);
  GetMax(&row->row);
  setPivot(row);
}

// Column b += f * column a on every row.
void AddColumnScaled(MatrixRow* rows, std::int32_t a, std::int32_t b, std::int32_t f) {
  for (MatrixRow* r = rows; r; r = r->next) {
    SparseVector* v = &r->row;
    const std::int32_t ia = entryAt(v, a);
    if (ia < 0) continue;
    const std::int32_t added = CheckMult(f, v->pairs[ia].value);
    const std::int32_t ib = entryAt(v, b);
    if (ib >= 0) {
      const std::int32_t value = CheckAdd(v->pairs[ib].value, added);
      if (value == 0) {
        // Closes the gap, since a stored zero could be mistaken for a pivot.
        std::memmove(v->pairs + ib, v->pairs + ib + 1, sizeof(SparsePair) * (v->count - ib - 1));
        --v->count;
      } else {
        v->pairs[ib].value = value;
      }
    } else {
      if (v->count == v->capacity) {
        auto* pairs = static_cast<SparsePair*>(alloc(sizeof(SparsePair) * (v->capacity + 4)));
        std::memcpy(pairs, v->pairs, sizeof(SparsePair) * v->count);
        std::free(v->pairs);
        v->pairs = pairs;
        v->capacity += 4;
      }
      SparsePair* at = v->pairs;
      while (at != v->pairs + v->count && at->column < b) ++at;
      std::memmove(at + 1, at, sizeof(SparsePair) * (v->pairs + v->count - at));
      *at = {b, added};
      ++v->count;
    }
    CheckMax(&v->bound, v, magnitude(added));
    setPivot(r);
  }
}

// The first entry of a row that m_min does not divide, or -1.
std::int32_t firstIndivisible(const MatrixRow* row) {
  for (std::int32_t i = 0; i < row->row.count; ++i)
    if (row->row.pairs[i].value % m_min != 0) return i;
  return -1;
}

constexpr const char* TorsionFault = "Internal error in GetTorsion. Program aborted.";

// One round with a least entry above 1: makes a smaller one appear.
void shrinkLeastEntry(MatrixRow* rows, std::int32_t b) {
  // First choice: a row whose entry in the pivot column b is no multiple of m_min, since AddRow
  // leaves a smaller non-zero remainder there.
  for (MatrixRow* r = rows; r; r = r->next) {
    const std::int32_t i = entryAt(&r->row, b);
    if (r != min_Row && i >= 0 && r->row.pairs[i].value % m_min != 0) return AddRow(i, r);
  }
  // Does the same across columns: with m_min = 4 and an entry 6, f = -1 turns the 6 into 2. The
  // pair is copied because AddColumnScaled edits min_Row itself.
  auto scaleAway = [b, rows](std::int32_t c) {
    const SparsePair e = min_Row->row.pairs[c];
    AddColumnScaled(rows, b, e.column, -e.value / m_min);
  };
  if (const std::int32_t c = firstIndivisible(min_Row); c >= 0) return scaleAway(c);
  // Pivot row and column are now multiples of m_min. The caller has divided out the common
  // divisor, so some other row must hold an entry that is not.
  MatrixRow* r = rows;
  while (r && (r == min_Row || firstIndivisible(r) < 0)) r = r->next;
  if (!r) calc_hom_err(TorsionFault);
  // Clearing r in column b first keeps m_min in place when r is then added to min_Row; the
  // indivisible entry arrives there and can be scaled away.
  if (const std::int32_t i = entryAt(&r->row, b); i >= 0) AddRow(i, r);
  const std::int32_t bound = combinedBound(1, &min_Row->row, 1, &r->row);
  ensureCapacity(&Vector2, static_cast<std::int64_t>(min_Row->row.count) + r->row.count);
  SparseAdd(&min_Row->row, &r->row, &Vector2);
  Vector2.bound = bound;
  std::swap(min_Row->row, Vector2);
  const std::int32_t c = firstIndivisible(min_Row);
  if (c < 0) calc_hom_err(TorsionFault);
  scaleAway(c);
}

void computeSteps(int lo, int hi, const Faces& facets, int faceCount[MaxN + 1],
                  HomologyEntry homology[MaxN + 1], int* largestFacet) {
  Status();
  // rank[k] belongs to the map from faces with k + 1 vertices to faces with k; -1 means not
  // computed.
  int rank[MaxN + 1];
  std::fill(rank, rank + MaxN + 1, -1);
  // Counts the empty face, which makes the Betti numbers reduced: a connected complex gets 0 in
  // dimension 0.
  rank[0] = 1;
  int n = 0;
  for (int f = 0; f < facets.count; ++f) {
    const Face* facet = &facets.face[f];
    const int len = FaceCount(facet);
    // Unsorted facets would give wrong groups without a word.
    for (int i = 1; i < len; ++i)
      if (facet->slot[i - 1] >= facet->slot[i])
        calc_hom_err("Internal error with vertex ordering.\n");
    n = std::max(n, len);
  }
  *largestFacet = n;
  protocol("Computing homology of complex of dimension %d with %d facets.\n", n - 1, facets.count);
  // hi = 0 means no upper limit. H_hi sits at index hi + 1 and needs the rank at that index: with
  // n = 5, hi = 1 gives top = 3, so the loop ends with k = 2.
  int top = hi != 0 && hi < n ? hi + 2 : n + 1;
  top = std::min(std::max(top, 0), n);
  const int low = std::min(lo > 0 ? lo : 1, n);

  auto betti = [&](int k) {
    if (faceCount[k] < 0 || rank[k] < 0 || rank[k - 1] < 0) return -1;
    return faceCount[k] - rank[k] - rank[k - 1];
  };
  auto writeGroup = [&](int k, int b) {
    Status();
    protocol("H_%d = %d", k - 1, b);
    WriteTorsion(homology_stream, homology[k].torsion, 1);
    protocol(".\n");
  };

  Faces F{}, G{};
  const auto disposeF = disposing(F), disposeG = disposing(G);
  GetFaces(&facets, &F, low);
  faceCount[low] = F.count;
  for (int k = low; k < top; ++k) {
    // F becomes G, so the faces of one size are generated once and serve as rows, then as columns.
    G = std::exchange(F, Faces{});
    GetFaces(&facets, &F, k + 1);
    faceCount[k + 1] = F.count;
    // A boundary has no boundary, so the rank is at most the number of faces left after the rank
    // below is taken off.
    const int maxRank = faceCount[k] - std::max(rank[k - 1], 0);
    // QuickCheck gives a lower bound. Where it meets the upper one, the rank is settled without
    // elimination, and its leads of 1 leave no torsion. For a triangle, 3 vertices - 1 = 2 equals
    // the 2 edge leads.
    if (QuickCheck(&F, &G) == maxRank)
      rank[k] = maxRank;
    else
      SmithNormalForm(&F, &G, maxRank, k, &rank[k], &homology[k].torsion);
    if (const int b = betti(k); b >= 0) writeGroup(k, b);
    DisposeFaces(&G);
  }
  DisposeFaces(&F);
  for (int k = n + 1; k <= MaxN; ++k) faceCount[k] = 0;
  // No face is larger than n, so nothing maps into the top size.
  rank[n] = 0;
  auto entry = [&](int k) { return k > 0 && k <= n ? betti(k) : faceCount[k]; };
  if (const int b = entry(top); b >= 0) writeGroup(top, b);
  for (int k = 0; k <= MaxN; ++k) homology[k].betti = entry(k);
}

}  // namespace

int runGuarded(const std::function<void()>& step) {
  try {
    step();
    return HomologyOk;
  } catch (const HomologyFailure& failure) {
    resetGlobals();
    return failure.status;
  } catch (...) {
    std::fputs("Internal error.\n", stderr);
    resetGlobals();
    return HomologyInternalError;
  }
}

void* alloc(std::size_t bytes) {
  ++allocations;
  void* p = failingAllocation && allocations == failingAllocation ? nullptr : std::malloc(bytes);
  if (!p && bytes != 0) {
    std::fputs("Out of memory!\n", stderr);
    throw HomologyFailure{HomologyInternalError};
  }
  return p;
}

// n counts from the next allocation, so 1 fails the very next one; 0 turns this off.
void failAllocationAt(long n) {
  allocations = 0;
  failingAllocation = n;
}

long allocationCount() { return allocations; }

[[noreturn]] void abrt() { throw HomologyFailure{HomologyInternalError}; }

void CoeffError() {
  std::fputs("\nCoefficient overflow! Sorry...\n", stderr);
  throw HomologyFailure{HomologyCoefficientOverflow};
}

void calc_hom_err(const char* message) {
  std::fputs(message, stderr);
  abrt();
}

std::int32_t CheckAdd(std::int64_t a, std::int64_t b) {
  const std::int64_t sum = a + b;
  if (magnitude(sum) > Largest) CoeffError();
  return static_cast<std::int32_t>(sum);
}

std::int32_t CheckMult(std::int64_t a, std::int64_t b) {
  // Checking the factors first keeps the 64-bit product from overflowing.
  if (magnitude(a) > Largest || magnitude(b) > Largest) CoeffError();
  const std::int64_t product = a * b;
  if (magnitude(product) > Largest) CoeffError();
  return static_cast<std::int32_t>(product);
}

void CheckMax(std::int32_t* bound, SparseVector* v, std::int64_t addition) {
  // Recounts the true maximum before giving up, as the running bound may be well above it.
  if (*bound + addition > Largest) {
    GetMax(v);
    *bound = v->bound;
    if (*bound + addition > Largest) CoeffError();
  }
  *bound = static_cast<std::int32_t>(*bound + addition);
}

void NewSparseVector(SparseVector* v, std::int32_t capacity) {
  capacity = std::max(capacity, 0);
  auto* pairs = static_cast<SparsePair*>(alloc(sizeof(SparsePair) * capacity));
  *v = {pairs, 0, 0, capacity};
}

void CopySparseVector(SparseVector* to, const SparseVector* from, std::int32_t leastCapacity) {
  NewSparseVector(to, std::max(from->count, leastCapacity));
  if (from->count) std::memcpy(to->pairs, from->pairs, sizeof(SparsePair) * from->count);
  to->count = from->count;
  to->bound = from->bound;
}

int FindFace(const Face* face, const Faces* faces) {
  // Relies on the ascending order CollectFaces produces. A missing face is an error here, not a
  // result.
  int low = 0;
  int high = faces->count - 1;
  while (low <= high) {
    const int middle = (low + high) / 2;
    const Face* at = &faces->face[middle];
    if (FaceEqual(face, at)) return middle;
    if (FaceLess(face, at))
      high = middle - 1;
    else
      low = middle + 1;
  }
  calc_hom_err("\nInternal Error in FindFace. Program aborted.\n");
}

// Sorts while collecting, in the manner of a binary counter: a face waits at level 1, a second one
// joins it, and the pair is raised into higher levels as they fill.
void NewFace(const Face* face) {
  auto* node = static_cast<FaceNode*>(alloc(sizeof(FaceNode)));
  node->next = nullptr;
  CopyFace(&node->face, face);
  FaceNode* waiting = FM[1].head;
  if (!waiting) {
    FM[1] = {1, node};
    return;
  }
  if (FaceEqual(&node->face, &waiting->face)) {
    std::free(node);
    return;
  }
  if (FaceLess(&node->face, &waiting->face)) {
    node->next = waiting;
    FM[1].head = node;
  } else {
    waiting->next = node;
  }
  FM[1].count = 2;
  for (int k = 1; k + 1 <= Levels; ++k) {
    raiseLevel(k);
    // Stops once the raised list fits its level. Four distinct faces: the second pair makes level
    // 2 hold 4, more than 2, so it moves to level 3, where 4 is allowed.
    if (FM[k + 1].count <= (std::int64_t{1} << k)) break;
  }
}

void CollectFaces(Faces* out) {
  int last = 0;
  for (int k = 1; k <= Levels; ++k) {
    if (!FM[k].head) continue;
    if (last) {
      const int dropped = Merge(&FM[k].head, FM[last].head);
      FM[k].count += FM[last].count - dropped;
      FM[last] = {0, nullptr};
    }
    last = k;
  }
  // If this throws, the nodes still hang in the table and resetGlobals frees them.
  allocateFaces(out, last ? FM[last].count : 0);
  if (!last) return;
  int i = 0;
  for (FaceNode* node = FM[last].head; node; node = node->next)
    CopyFace(&out->face[i++], &node->face);
  freeNodes(FM[last].head);
  FM[last] = {0, nullptr};
}

int pendingFaces() {
  int total = 0;
  for (const Level& level : FM) total += level.count;
  return total;
}

void GetFaces(const Faces* facets, Faces* out, int k) {
  emptyMergeTable();
  int position[MaxN];
  Face subset;
  for (int f = 0; f < facets->count; ++f) {
    const Face* facet = &facets->face[f];
    const int len = FaceCount(facet);
    if (len >= k) {
      for (int j = 0; j < k; ++j) position[j] = j;
      for (;;) {
        for (int j = 0; j < k; ++j) subset.slot[j] = facet->slot[position[j]];
        std::fill(subset.slot + k, subset.slot + MaxN + 1, 0u);
        NewFace(&subset);
        // Finds the rightmost position that can still advance; those after it restart right behind
        // it. For 4 vertices and k = 2 the choices run 01, 02, 03, 12, 13, 23.
        int j = k - 1;
        while (j >= 0 && position[j] == len - k + j) --j;
        if (j < 0) break;
        ++position[j];
        for (int m = j + 1; m < k; ++m) position[m] = position[m - 1] + 1;
      }
    }
    if ((f + 1) % 1000 == 0) {
      Status();
      protocol("Faces of dimension %2d: Processed %6d of %d facets\r", k - 1, f + 1, facets->count);
      flushProtocol();
    }
  }
  CollectFaces(out);
  Status();
  protocol("Dimension %2d: %6d faces\n", k - 1, out->count);
}

bool GetNextRow(const Faces* F, const Faces* G, int i, SparseVector* row) {
  if (i >= F->count) return false;
  // Rows come from the last face to the first, so their leading columns do not rise, and a new
  // lead finds its place at the front of Echelon's list.
  const Face* face = &F->face[F->count - 1 - i];
  const int len = FaceCount(face);
  if (row->capacity < std::max(len, int{WorkCapacity})) {
    DisposeSparseVector(row);
    NewSparseVector(row, std::max(len, int{WorkCapacity}));
  }
  Face side;
  for (int j = 0; j < len; ++j) {
    // Leaving out the last vertex first makes the columns ascend: {1,2,3} yields {1,2}, {1,3},
    // {2,3} with signs 1, -1, 1.
    faceWithout(face, len, len - 1 - j, &side);
    const std::int32_t column = FindFace(&side, G);
    if (j > 0 && column <= row->pairs[j - 1].column)
      calc_hom_err("Internal error with vertex ordering.\n");
    row->pairs[j] = {column, j % 2 ? -1 : 1};
  }
  row->count = len;
  row->bound = 1;
  return true;
}

// Rows with different leading columns are independent, so counting those columns gives a lower
// bound for the rank. As F ascends, equal leads stand together and comparing with the last one is
// enough.
int QuickCheck(const Faces* F, const Faces* G) {
  int count = 0;
  int last = -1;
  Face side;
  for (int i = 0; i < F->count; ++i) {
    const Face* face = &F->face[i];
    const int len = FaceCount(face);
    faceWithout(face, len, len - 1, &side);
    const int index = FindFace(&side, G);
    if (index < last) calc_hom_err("Internal error with column ordering.\n");
    if (index != last) ++count;
    last = index;
  }
  return count;
}

Echelon::Echelon() { NewSparseVector(&t_, WorkCapacity); }

Echelon::~Echelon() {
  DisposeMatrix(head_);
  DisposeSparseVector(&t_);
  DisposeSparseVector(&w_);
}

MatrixRow* Echelon::release() {
  // The hint may point into the rows handed over.
  hint_ = &head_;
  return std::exchange(head_, nullptr);
}

// Removes the leading entry of r with the pivot row p, through row operations that can be undone
// in integers, so the row lattice, and with it the torsion, is kept. p keeps its column and a
// positive pivot.
void Echelon::reduceByPivot(SparseVector* r, MatrixRow* p) {
  std::int32_t u = r->pairs[0].value;
  const std::int32_t v = p->row.pairs[0].value;
  ensureCapacity(&t_, static_cast<std::int64_t>(r->count) + p->row.count);
  std::int32_t f;
  if (u == v) {
    f = -1;
  } else if (u == -v) {
    f = 1;
  } else if (u % v == 0) {
    f = -u / v;
  } else if (v % u == 0) {
    // u divides the pivot, so the rows change places. With u = -2 and v = 6, r is negated, its 2
    // becomes the pivot, and f = -3 clears the former 6.
    if (u < 0) {
      SparseNeg(r);
      u = -u;
    }
    // The row takes the pivot; the matrix row's former entries go on.
    SparseVector taken{};
    const auto disposeTaken = disposing(taken);
    CopySparseVector(&taken, r, 0);
    std::swap(p->row, taken);
    std::swap(*r, taken);
    // The old pivot was above 1, since a pivot of 1 would have divided u in an earlier case.
    if (u == 1) --nonUnit_;
    f = -v / u;
  } else {
    std::int32_t x, y, s, t;
    // Neither divides the other. The coefficients give x*v + y*u = gcd and s*v + t*u = 0: for v =
    // 4 and u = 6, -4 + 6 = 2 becomes the pivot and 12 - 12 = 0 clears r.
    ggT(v, u, &x, &y, &s, &t);
    const std::int32_t pivotBound = combinedBound(x, &p->row, y, r);
    const std::int32_t restBound = combinedBound(s, &p->row, t, r);
    ensureCapacity(&w_, static_cast<std::int64_t>(r->count) + p->row.count);
    combine(&p->row, x, r, y, &w_);
    w_.bound = pivotBound;
    combine(&p->row, s, r, t, &t_);
    t_.bound = restBound;
    SparseVector pivotRow{};
    const auto disposePivotRow = disposing(pivotRow);
    CopySparseVector(&pivotRow, &w_, 0);
    std::swap(p->row, pivotRow);
    if (p->row.pairs[0].value == 1) --nonUnit_;
    std::swap(*r, t_);
    return;
  }
  const std::int32_t bound = combinedBound(1, r, f, &p->row);
  combine(r, 1, &p->row, f, &t_);
  t_.bound = bound;
  std::swap(*r, t_);
}

void Echelon::insert(SparseVector* r) {
  if (r->count == 0) return;
  const std::int32_t lead = r->pairs[0].column;
  // hint_ marks the place where the previous search ended and is usable while leads do not fall.
  MatrixRow** link = lead < previousLead_ ? &head_ : hint_;
  while (*link && (*link)->pivot < lead) link = &(*link)->next;
  hint_ = link;
  previousLead_ = lead;
  while (r->count > 0 && *link) {
    MatrixRow* p = *link;
    if (p->pivot > r->pairs[0].column) break;
    if (p->pivot == r->pairs[0].column) reduceByPivot(r, p);
    link = &p->next;
  }
  // Reduced to nothing, the row depended on the others and adds no rank.
  if (r->count == 0) return;
  GetMax(r);
  // reduceByPivot and the test for unit pivots count on positive pivots.
  if (r->pairs[0].value < 0) SparseNeg(r);
  SparseVector kept{};
  const auto disposeKept = disposing(kept);
  CopySparseVector(&kept, r, 0);
  // kept stays guarded until the node exists, so a failed allocation loses no memory.
  auto* row = static_cast<MatrixRow*>(alloc(sizeof(MatrixRow)));
  row->row = std::exchange(kept, SparseVector{});
  setPivot(row);
  row->next = *link;
  *link = row;
  if (row->row.pairs[0].value != 1) ++nonUnit_;
  ++rank_;
}

void SmithNormalForm(const Faces* F, const Faces* G, int maxRank, int d, int* rank,
                     TorsionTerm** torsion) {
  Status();
  protocol("Finding rank of boundary map d%d\r", d);
  Echelon echelon;
  SparseVector r{};
  const auto disposeR = disposing(r);
  for (int i = 0; maxRank > 0 && GetNextRow(F, G, i, &r); ++i) {
    if (i % 1000 == 0) {
      Status();
      protocol("Rank d%d: (%6d <=%6d <=%6d). Done %6d of %d rows\r", d,
               echelon.rank() - echelon.nonUnit(), echelon.rank(), maxRank, i, F->count);
      flushProtocol();
    }
    echelon.insert(&r);
    // Counts just the pivots equal to 1: a larger one may still shrink as further rows come in,
    // though the rank is already reached.
    if (echelon.rank() - echelon.nonUnit() >= maxRank) break;
  }
  *rank = echelon.rank();
  Status();
  protocol("Rank d%d = %d. ", d, echelon.rank());
  if (echelon.nonUnit() == 0) {
    protocol("\n");
    return;
  }
  const int nonUnit = echelon.nonUnit();
  Torsion(echelon.release(), nonUnit, torsion);
}

void Torsion(MatrixRow* rows, int nonUnit, TorsionTerm** torsion) {
  MatrixRow* matrix = rows;
  MatrixRow* reduced = nullptr;
  const auto disposeMatrix = disposing(matrix), disposeReduced = disposing(reduced);
  protocol("Searching for torsion of rank <= %d.\n", nonUnit);
  int done = 0;
  while (MatrixRow* row = matrix) {
    matrix = row->next;
    // A unit pivot contributes no torsion. Rows before it have been cleared in its column by now,
    // so it can go.
    if (row->row.pairs[0].value == 1) {
      disposeRow(row);
      continue;
    }
    row->next = reduced;
    reduced = row;
    // Looking at the rows behind suffices: earlier pivots lie in lower columns, where this row has
    // no entry.
    SparseReduce(row, matrix);
    Status();
    protocol("Reduced %6d of %d rows\r", ++done, nonUnit);
  }
  GetTorsion(std::exchange(reduced, nullptr), nonUnit, torsion);
}

void SparseReduce(MatrixRow* row, MatrixRow* following) {
  SparseVector work{};
  const auto disposeWork = disposing(work);
  NewSparseVector(&work, std::max(row->row.capacity, WorkCapacity));
  for (MatrixRow* p = following; p; p = p->next) {
    if (p->row.pairs[0].value != 1) continue;
    // Pivots ascend and p has nothing before its pivot, so columns cleared earlier stay clear.
    const std::int32_t i = entryAt(&row->row, p->pivot);
    if (i < 0) continue;
    const std::int32_t f = -row->row.pairs[i].value;
    const std::int32_t bound = combinedBound(1, &row->row, f, &p->row);
    ensureCapacity(&work, static_cast<std::int64_t>(row->row.count) + p->row.count);
    combine(&row->row, 1, &p->row, f, &work);
    work.bound = bound;
    std::swap(row->row, work);
  }
  GetMax(&row->row);
  setPivot(row);
}

// Diagonalises the rows and gathers the divisors. With rows (2, 0) and (0, 6), the common 2 comes
// out first, leaving 1 and 3; the 1 is finished as Z_2, then 3 comes out of the rest and
// TorsionVal = 6 gives Z_6.
void GetTorsion(MatrixRow* rows, int n, TorsionTerm** torsion) {
  MatrixRow* matrix = rows;
  const auto disposeMatrix = disposing(matrix);
  const auto disposeWork = disposing(Vector2);
  TorsionVal = 1;
  TorsionCount = 0;
  int done = 0;
  while (matrix) {
    min_Row = nullptr;
    m_min_abs = Largest + 1;
    std::int32_t b = -1;
    std::int64_t g = 0;
    for (MatrixRow* r = matrix; r && m_min_abs != 1; r = r->next) {
      for (std::int32_t i = 0; i < r->row.count; ++i) {
        const SparsePair e = r->row.pairs[i];
        const std::int64_t a = magnitude(e.value);
        g = std::gcd(g, a);
        if (a < m_min_abs) {
          m_min = e.value;
          m_min_abs = a;
          min_Row = r;
          b = e.column;
          if (a == 1) break;
        }
      }
    }
    if (!min_Row) calc_hom_err(TorsionFault);
    if (g != 1) {
      // Rows finished under the old divisor are stored before it grows; each new divisor is a
      // multiple of the previous one.
      StoreTorsion(torsion);
      TorsionVal = CheckMult(TorsionVal, g);
      TorsionCount = 0;
      for (MatrixRow* r = matrix; r; r = r->next) SparseDiv(&r->row, static_cast<std::int32_t>(g));
      m_min /= static_cast<std::int32_t>(g);
      m_min_abs /= g;
    }
    // The least entry gets smaller with each such round, so the rounds come to an end.
    if (m_min_abs != 1) {
      shrinkLeastEntry(matrix, b);
      continue;
    }
    // With column b cleared elsewhere, the pivot row can be removed whole; its other entries could
    // be cleared by column operations that touch no other row.
    for (MatrixRow* r = matrix; r; r = r->next)
      if (const std::int32_t i = entryAt(&r->row, b); r != min_Row && i >= 0) AddRow(i, r);
    MatrixRow** link = &matrix;
    while (*link != min_Row) link = &(*link)->next;
    *link = min_Row->next;
    disposeRow(std::exchange(min_Row, nullptr));
    ++TorsionCount;
    Status();
    protocol("Torsion: Done %6d of %d rows\r", ++done, n);
  }
  StoreTorsion(torsion);
}

void DisposeMatrix(MatrixRow* rows) {
  while (rows) disposeRow(std::exchange(rows, rows->next));
}

}  // namespace homology

using namespace homology;

extern "C" {

int ComputeHomology(int lo, int hi, Faces* facets, int faceCount[MaxN + 1],
                    HomologyEntry homology[MaxN + 1], int* largestFacet) {
  Faces input{};
  const auto disposeInput = disposing(input);
  // The caller's Faces is empty from here on, whatever the result.
  if (facets) input = std::exchange(*facets, Faces{});
  for (int k = 0; k <= MaxN; ++k) {
    faceCount[k] = -1;
    homology[k] = {-1, nullptr};
  }
  const int status =
      runGuarded([&] { computeSteps(lo, hi, input, faceCount, homology, largestFacet); });
  // Frees torsion found before the failure, so the caller sees -1 throughout. largestFacet may not
  // have been written.
  if (status != HomologyOk) {
    for (int k = 0; k <= MaxN; ++k) {
      faceCount[k] = -1;
      DisposeTorsion(homology[k].torsion);
      homology[k] = {-1, nullptr};
    }
  }
  return status;
}

FILE* set_homology_stream_with_fd(int fd) {
  FILE* stream = nullptr;
  // The stream gets its own copy of the descriptor, so closing the stream later leaves the
  // caller's fd open. If this fails, homology_stream becomes null and the protocol falls silent.
  if (const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0); copy >= 0) {
    stream = fdopen(copy, "w");
    if (!stream) close(copy);
  }
  if (ownedStream) std::fclose(ownedStream);
  ownedStream = stream;
  homology_stream = stream;
  return stream;
}

void DisposeTorsion(TorsionTerm* terms) {
  while (terms) std::free(std::exchange(terms, terms->next));
}

void Status(void) { protocol("%79s\r", ""); }

void WriteTorsion(FILE* stream, const TorsionTerm* terms, int continued) {
  if (!stream) return;
  for (const TorsionTerm* t = terms; t; t = t->next) {
    // continued is set when a Betti number stands before the terms: divisor 2 once and 4 three
    // times read " + Z_2 + Z_4^3".
    if (t != terms || continued) std::fputs(" + ", stream);
    std::fprintf(stream, "Z_%d", t->divisor);
    if (t->multiplicity != 1) std::fprintf(stream, "^%d", t->multiplicity);
  }
}

void WriteHomology(FILE* stream, const HomologyEntry* homology, int n) {
  if (!stream) return;
  std::fputs("(", stream);
  for (int k = 1; k <= n; ++k) {
    if (k > 1) std::fputs(", ", stream);
    if (homology[k].betti < 0) {
      std::fputs("?", stream);
    } else {
      std::fprintf(stream, "%d", homology[k].betti);
      WriteTorsion(stream, homology[k].torsion, 1);
    }
  }
  std::fputs(")", stream);
}

void WriteTable(FILE* stream, const int* table, int n) {
  if (!stream) return;
  std::fputs("(", stream);
  for (int k = 1; k <= n; ++k) {
    if (k > 1) std::fputs(", ", stream);
    if (table[k] < 0)
      std::fputs("?", stream);
    else
      std::fprintf(stream, "%d", table[k]);
  }
  std::fputs(")", stream);
}

int NewFaces(Faces* faces, int n) {
  return runGuarded([&] { allocateFaces(faces, n); });
}

void DisposeFaces(Faces* faces) {
  std::free(faces->face);
  *faces = {0, nullptr};
}

Face* FaceGet(Faces* faces, int i) { return &faces->face[i]; }

int FaceLess(const Face* a, const Face* b) {
  for (int i = 0; i <= MaxN; ++i) {
    // The 0 that ends a face sorts before a vertex, so {1,2} comes before {1,2,3}.
    if (a->slot[i] != b->slot[i]) return a->slot[i] < b->slot[i];
    if (a->slot[i] == 0) return 0;
  }
  return 0;
}

int FaceEqual(const Face* a, const Face* b) {
  for (int i = 0; i <= MaxN; ++i) {
    if (a->slot[i] != b->slot[i]) return 0;
    if (a->slot[i] == 0) return 1;
  }
  return 1;
}

void CopyFace(Face* to, const Face* from) { *to = *from; }

int FaceCount(const Face* face) {
  int n = 0;
  while (n < MaxN && face->slot[n] != 0) ++n;
  return n;
}

void DisposeSparseVector(SparseVector* v) {
  std::free(v->pairs);
  *v = {nullptr, 0, 0, 0};
}

void SparseAdd(const SparseVector* a, const SparseVector* b, SparseVector* c) {
  combine(a, 1, b, 1, c);
}

void SparseSub(const SparseVector* a, const SparseVector* b, SparseVector* c) {
  combine(a, 1, b, -1, c);
}

void SparseAddScaled(const SparseVector* a, const SparseVector* b, std::int32_t f,
                     SparseVector* c) {
  combine(a, 1, b, f, c);
}

void SparseAddScaledBoth(const SparseVector* a, const SparseVector* b, std::int32_t f,
                         std::int32_t g, SparseVector* c) {
  combine(a, f, b, g, c);
}

void SparseNeg(SparseVector* a) {
  for (std::int32_t i = 0; i < a->count; ++i) a->pairs[i].value = -a->pairs[i].value;
}

void SparseDiv(SparseVector* a, std::int32_t d) {
  // Rounding down is harmless as the entries are multiples of d: with bound 7 and d = 2 the
  // largest can be 6, which becomes 3.
  a->bound /= d;
  for (std::int32_t i = 0; i < a->count; ++i) a->pairs[i].value /= d;
}

void GetMax(SparseVector* v) {
  std::int64_t largest = 0;
  for (std::int32_t i = 0; i < v->count; ++i)
    largest = std::max(largest, magnitude(v->pairs[i].value));
  v->bound = static_cast<std::int32_t>(largest);
}

std::int32_t Max(std::int32_t a, std::int32_t b) { return a > b ? a : b; }
std::int32_t Min(std::int32_t a, std::int32_t b) { return a < b ? a : b; }

// Extended Euclid: on return x*a + y*b is the gcd and u*a + v*b is 0.
std::int32_t ggT(std::int32_t a, std::int32_t b, std::int32_t* x, std::int32_t* y, std::int32_t* u,
                 std::int32_t* v) {
  std::int64_t r0 = magnitude(a), r1 = magnitude(b);
  std::int64_t x0 = a < 0 ? -1 : 1, y0 = 0, u0 = 0, v0 = b < 0 ? -1 : 1;
  // Keeps r0 = x0*a + y0*b and r1 = u0*a + v0*b from step to step; the signs of a and b sit in the
  // starting coefficients. With b = 0 the loop is skipped and the result is the magnitude of a.
  while (r1 != 0) {
    const std::int64_t q = r0 / r1;
    r0 = std::exchange(r1, r0 - q * r1);
    x0 = std::exchange(u0, x0 - q * u0);
    y0 = std::exchange(v0, y0 - q * v0);
  }
  *x = static_cast<std::int32_t>(x0);
  *y = static_cast<std::int32_t>(y0);
  *u = static_cast<std::int32_t>(u0);
  *v = static_cast<std::int32_t>(v0);
  return static_cast<std::int32_t>(r0);
}
}
