#pragma once
// The steps of the homology engine behind its C interface. A step that fails
// throws HomologyFailure; runGuarded catches it, clears the engine's global
// state and answers the status. Nothing here is for callers outside the
// engine and its tests.

#include <cstdint>
#include <functional>

#include "Figurel/HomologyEngine.h"

namespace homology {

struct HomologyFailure {
  int status;
};

// Runs a step; 0, or the status of its failure with the globals cleaned.
int runGuarded(const std::function<void()>& step);

// Memory of the engine: fails (99) when a non-zero request is refused.
void* alloc(std::size_t bytes);
// The n-th request from now fails (0: none); counts requests for tests.
void failAllocationAt(long n);
long allocationCount();

[[noreturn]] void CoeffError();
[[noreturn]] void calc_hom_err(const char* message);
std::int32_t CheckAdd(std::int64_t a, std::int64_t b);
std::int32_t CheckMult(std::int64_t a, std::int64_t b);
// Grows a running bound of v by addition, first making it exact when the
// sum would leave 32 bits.
void CheckMax(std::int32_t* bound, SparseVector* v, std::int64_t addition);

void NewSparseVector(SparseVector* v, std::int32_t capacity);
void CopySparseVector(SparseVector* to, const SparseVector* from, std::int32_t leastCapacity);

int FindFace(const Face* face, const Faces* faces);
void GetFaces(const Faces* facets, Faces* out, int k);
void NewFace(const Face* face);
void CollectFaces(Faces* out);
// Faces waiting in the merge table (for tests).
int pendingFaces();
bool GetNextRow(const Faces* F, const Faces* G, int i, SparseVector* row);
int QuickCheck(const Faces* F, const Faces* G);
void SmithNormalForm(const Faces* F, const Faces* G, int maxRank, int d, int* rank,
                     TorsionTerm** torsion);

// A matrix in echelon form, built one row at a time (phase 1).
class Echelon {
 public:
  Echelon();
  ~Echelon();
  Echelon(const Echelon&) = delete;
  Echelon& operator=(const Echelon&) = delete;

  // Reduces r against the matrix and inserts what is left; r keeps its array.
  void insert(SparseVector* r);
  int rank() const { return rank_; }
  int nonUnit() const { return nonUnit_; }
  // Hands the rows over, in ascending pivot order.
  MatrixRow* release();

 private:
  void reduceByPivot(SparseVector* r, MatrixRow* p);
  MatrixRow* head_ = nullptr;
  MatrixRow** hint_ = &head_;
  std::int32_t previousLead_ = -1;
  SparseVector t_{};
  SparseVector w_{};
  int rank_ = 0;
  int nonUnit_ = 0;
};

// Phase 2 on the rows after phase 1: appends the torsion to the list.
void Torsion(MatrixRow* rows, int nonUnit, TorsionTerm** torsion);
void SparseReduce(MatrixRow* row, MatrixRow* following);
// Smith normal form of the rows by least entries; frees the rows.
void GetTorsion(MatrixRow* rows, int n, TorsionTerm** torsion);
void DisposeMatrix(MatrixRow* rows);

}  // namespace homology
