#pragma once
// The homology engine: face counts, reduced Betti numbers and torsion of the
// integer homology of a simplicial complex given by its facets. It keeps its
// state in library-wide globals, so one computation runs at a time.
//
// A failure never ends the process and no exception leaves these functions:
// ComputeHomology answers 0, 2 (coefficient overflow) or 99 (memory or an
// internal error), frees all it allocated and leaves every output unknown.

#include <cstdint>
#include <cstdio>

extern "C" {

enum { MaxN = 16 };
enum { HomologyOk = 0, HomologyCoefficientOverflow = 2, HomologyInternalError = 99 };

// Vertex numbers (at least 1) in ascending order, then 0 in every slot after
// the last vertex.
typedef struct Face {
  std::uint32_t slot[MaxN + 1];
} Face;

// A sorted list of distinct faces once the engine has made it.
typedef struct Faces {
  std::int32_t count;
  Face* face;
} Faces;

typedef struct SparsePair {
  std::int32_t column;
  std::int32_t value;
} SparsePair;

// A boundary-matrix row: non-zero entries by strictly ascending column, and
// an upper bound of their absolute values.
typedef struct SparseVector {
  SparsePair* pairs;
  std::int32_t bound;
  std::int32_t count;
  std::int32_t capacity;
} SparseVector;

typedef struct MatrixRow {
  struct MatrixRow* next;
  SparseVector row;
  std::int32_t pivot;
} MatrixRow;

// Z_d^m terms by ascending divisor, each dividing the next.
typedef struct TorsionTerm {
  struct TorsionTerm* next;
  std::int32_t divisor;
  std::int32_t multiplicity;
} TorsionTerm;

// Entry k of the engine's output describes dimension k - 1.
typedef struct HomologyEntry {
  std::int32_t betti;  // -1: unknown
  TorsionTerm* torsion;
} HomologyEntry;

// The progress protocol's stream, or none: then the protocol is discarded.
extern FILE* homology_stream;

// Takes over the facets. Outputs: faceCount[k] faces with k vertices,
// homology[k] for dimension k - 1 (its torsion list then belongs to the
// caller), and the largest facet size.
int ComputeHomology(int lo, int hi, Faces* facets, int faceCount[MaxN + 1],
                    HomologyEntry homology[MaxN + 1], int* largestFacet);
// Writes the protocol to a duplicate of fd (closed on exec, so no child
// inherits it), closing the stream set before.
FILE* set_homology_stream_with_fd(int fd);
void DisposeTorsion(TorsionTerm* terms);

void Status(void);
void WriteTorsion(FILE* stream, const TorsionTerm* terms, int continued);
void WriteHomology(FILE* stream, const HomologyEntry* homology, int n);
void WriteTable(FILE* stream, const int* table, int n);

// 0, or 99 when the memory could not be had (faces then empty).
int NewFaces(Faces* faces, int n);
void DisposeFaces(Faces* faces);
Face* FaceGet(Faces* faces, int i);
int FaceLess(const Face* a, const Face* b);
int FaceEqual(const Face* a, const Face* b);
void CopyFace(Face* to, const Face* from);
int FaceCount(const Face* face);

void DisposeSparseVector(SparseVector* v);
// The arithmetic computes in 64 bits and stores 32: callers check the bounds
// first. Results go to c, which must hold count(a) + count(b) pairs.
void SparseAdd(const SparseVector* a, const SparseVector* b, SparseVector* c);
void SparseSub(const SparseVector* a, const SparseVector* b, SparseVector* c);
void SparseAddScaled(const SparseVector* a, const SparseVector* b, std::int32_t f, SparseVector* c);
void SparseAddScaledBoth(const SparseVector* a, const SparseVector* b, std::int32_t f,
                         std::int32_t g, SparseVector* c);
void SparseNeg(SparseVector* a);
void SparseDiv(SparseVector* a, std::int32_t d);
void GetMax(SparseVector* v);

std::int32_t Max(std::int32_t a, std::int32_t b);
std::int32_t Min(std::int32_t a, std::int32_t b);
// g = gcd(|a|, |b|) = x*a + y*b, and u*a + v*b = 0.
std::int32_t ggT(std::int32_t a, std::int32_t b, std::int32_t* x, std::int32_t* y, std::int32_t* u,
                 std::int32_t* v);
}
