#pragma once
// The Viterbi algorithm over plain arrays: N states, L observation symbols,
// T observation times. Values combine by multiplication (mode 0), addition
// (mode 1, logarithmic values) or script blocks (mode 2). The engine can keep
// every delta row or only the last two, weight single times by per-state
// factor columns, restrict the states that end the path, restart where all
// values vanish or the best predecessors fall below a floor (recording the
// restart times) and resume at nextT.
//
// The fields are public because the chord sequence fills the model and the
// probability window edits factor columns directly. Calling order: set N, T
// and L; viterbiAllocation; viterbiAllocateModelUsePiUseSFUseCustomFactors;
// optionally viterbiAllocateDelta; fill pi, a, b, ob (sf, factor columns);
// viterbiAlgorithm; read path, P and startOverTs. A run refuses (assertion)
// when a buffer's size no longer matches T, N and L or an observation lies
// outside 0..L-1.
//
// In mode 0 each new row is divided by the power of two nearest its largest
// value and the row's exponent is kept, so long sequences neither underflow
// nor overflow; the division is exact, so paths and ties stay. Restart tests,
// P and deltaAtT see the true values (0 only below the double range) and logP
// is ln P from the scaled row.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Frameworks/OmbrinoAnalysis/ViterbiBuffer.h"
#include "Platform/Foundation/Array.h"
#include "Platform/Foundation/ScriptBlock.h"

class TQViterbi : public ns::Object {
  NS_CLASS(TQViterbi)
 public:
  // Class-wide defaults copied into every new engine.
  static void setDefaultViterbiStartoverDelta(bool on);
  static void setDefaultViterbiMinimumDelta(double v);
  static void setDefaultViterbiStartoverProduct(bool on);
  static void setDefaultViterbiMinimumProduct(double v);
  // Entries per dimension that description lists (10 by default).
  static void setTQViterbiDescriptionMaxLength(std::int32_t n);
  // A new engine that has run the built-in test model.
  static ns::Ref<TQViterbi> classTestViterbi();

  TQViterbi();
  ~TQViterbi() override;

  void setViterbiStartoverDelta(bool on) { viterbiStartoverDelta = on; }
  void setViterbiMinimumDelta(double v) { viterbiMinimumDelta = v; }
  void setViterbiStartoverProduct(bool on) { viterbiStartoverProduct = on; }
  void setViterbiMinimumProduct(double v) { viterbiMinimumProduct = v; }
  void setCalcMaxFunctionNrBlock(std::int32_t mode, ScriptBlock* block);
  void setCalcDNextFunctionNrBlock(std::int32_t mode, ScriptBlock* block);

  // psi, path and (without a history) the two delta rows.
  void viterbiAllocation();
  void viterbiAllocateModelUsePiUseSFUseCustomFactors(bool usePi, bool useSF,
                                                      bool useCustomFactors);
  void viterbiAllocateDelta();
  // A new zero-filled factor column for time t (0 <= t < T), when the engine
  // has factor columns.
  void viterbiAllocateCustomFactorsForT(std::int32_t t);
  void viterbiDeallocateCustomFactorsForT(std::int32_t t);
  // Release hooks; the buffers go with the engine.
  void viterbiDeallocation() {}
  void viterbiDeallocateModelAndPath(bool) {}

  // Divide rows of a, rows of b, or column o of b by their sums; a sum of 0
  // leaves its row or column as it is.
  void normalizeA();
  void normalizeB();
  void normalizeBInL(std::int32_t o);
  // Whether the values sum to 1 within the tolerance (strictly); when not
  // and normalize is set, divides them by their sum (unless it is 0).
  static bool isNormalizedBufferLengthToleranceNormalizeIfNeeded(double* values, std::int32_t n,
                                                                 double tolerance, bool normalize);
  bool isNormalizedWithTolerance(double tolerance) const;

  // Runs the phases that are due: initialisation when nextT is 0, the
  // recursion while nextT < T, the termination once nextT = T. With T = 0
  // the path is empty and P is 0.
  void viterbiAlgorithm();
  void viterbiInitialization();
  void viterbiRecursion();
  void viterbiTermination();
  void setDNextForStateMaxObs(std::int32_t j, double m, std::int32_t t);

  // The true delta row of a processed time; empty for a time not processed.
  // Without a history only the last two processed rows are there.
  std::vector<double> deltaAtT(std::int32_t t) const;

  std::string description() const override;
  void printOb(ns::Object*) {}
  // Runs the built-in model (3 states, 15 times) and logs the description.
  void testViterbi();

  std::int32_t T = 0;
  std::int32_t N = 0;
  std::int32_t L = 0;
  ViterbiBuffer<std::int32_t> ob;    // T
  ViterbiBuffer<double> a;           // N x N, a[i*N + j] from i to j
  ViterbiBuffer<double> b;           // N x L, b[j*L + o]
  ViterbiBuffer<double> pi;          // N, or empty for 1/N
  ViterbiBuffer<std::uint8_t> sf;    // N, or empty for every state
  ViterbiBuffer<std::int32_t> path;  // T
  double P = 0;
  double logP = 0;  // ln P, finite where P leaves the double range
  // T entries, each empty or a column of N; no entries means no columns.
  std::vector<ViterbiBuffer<double>> customFactors;
  std::int32_t nextT = 0;
  ns::Ref<ns::Array> startOverTs;
  const double* customFactorsT = nullptr;
  std::int32_t calcMaxFunctionNr = 0;
  std::int32_t calcDNextFunctionNr = 0;
  ns::Ref<ScriptBlock> calcMaxBlock;
  ns::Ref<ScriptBlock> calcDNextBlock;
  bool viterbiStartoverDelta;
  double viterbiMinimumDelta;
  bool viterbiStartoverProduct;
  double viterbiMinimumProduct;
  ViterbiBuffer<double> delta;      // T rows of N, or empty
  double* d_prev = nullptr;         // N
  double* d_next = nullptr;         // N
  ViterbiBuffer<std::int32_t> psi;  // T x N, psi[t*N + j]

 private:
  // The predecessor combination of state k into state j.
  double combine(std::int32_t k, std::int32_t j) const;
  void selectFactorsAt(std::int32_t t);
  void checkModel() const;
  bool hasHistory() const { return !delta.empty(); }
  bool scales() const { return calcMaxFunctionNr == 0 && calcDNextFunctionNr == 0; }
  // The best predecessor value and state of every state into best_ and from_.
  void bestPredecessors();
  // What filling a row found: whether a best predecessor value reached the
  // product floor, whether a new value passed the delta floor, and the
  // row's largest value (the first of them).
  struct Row {
    bool productReached = false;
    bool deltaReached = false;
    double largest = 0;
  };
  // Row t of d_next and psi from best_ and from_: a best value below the
  // product floor becomes the floor, from the best previous state.
  Row fillRow(std::int32_t t, double minimumProduct, double minimumDelta);
  template <class NewValue>
  Row fillRowWith(std::int32_t t, double minimumProduct, double minimumDelta, NewValue newValue);
  // Divides d_next by a power of two (from max, its largest value) and
  // records the row's exponent at t.
  void scaleRow(std::int32_t t, std::int64_t previous, double max);
  // The first of the largest values of d_next (0 without states).
  double largestNext() const { return N > 0 ? *std::max_element(d_next, d_next + N) : 0; }
  std::int64_t exponentAt(std::int32_t t) const;

  ViterbiBuffer<double> rowA_;
  ViterbiBuffer<double> rowB_;
  std::vector<std::int64_t> rowExponent_;  // T: row t holds its values / 2^exponent
  std::vector<double> best_;
  std::vector<std::int32_t> from_;
};
