/*
 * Finds the best state sequence for a row of observations by dynamic programming and traces it
 * back into path. A run passes through initialization, recursion and termination, with nextT
 * telling which phase is due. For each time, the recursion first finds every state's best
 * predecessor (best_, from_), then fills the new row and its back pointers (d_next, psi), and
 * finally rescales the row and records its exponent. d_prev and d_next point either into delta or
 * at two alternating buffers, so the same steps serve both kinds of storage. Because the model's
 * buffers are public, each phase that has times to work on checks their sizes first.
 */
#include "Frameworks/OmbrinoAnalysis/TQViterbi.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <utility>

#include "Frameworks/OmbrinoAnalysis/ViterbiStep.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Number.h"

namespace {

// With these values and a model of non-negative probabilities, the product floor of -1 is always
// reached, while the delta floor of 0 asks for a restart when no state has a value above 0.
struct Defaults {
  bool startoverDelta = true;
  double minimumDelta = 0.0;
  bool startoverProduct = true;
  double minimumProduct = -1.0;
  std::int32_t descriptionMaxLength = 10;
};

// The static is created at the first call, so the setters work whatever the order of static
// initialisation. Constructors copy the first four values, hence later changes to them reach new
// engines only.
Defaults& defaults() {
  static Defaults d;
  return d;
}

// Negative sizes become 0; a plain cast would turn -1 into a huge buffer length.
std::size_t count(std::int32_t n) { return n > 0 ? static_cast<std::size_t>(n) : 0; }

// A block result that yields no number counts as 0.
double blockResult(const ns::Ref<ns::Object>& result) {
  return ScriptBlock::doubleValueOf(result.get()).value_or(0.0);
}

// ldexp takes an int exponent. Clamping to half the int range changes no result, since exponents
// that large already give 0 or infinity for every finite nonzero x.
int clampedExponent(std::int64_t e) {
  return static_cast<int>(std::clamp<std::int64_t>(e, INT_MIN / 2, INT_MAX / 2));
}

// 2^e for a normal exponent (-1022..1023), from its bits.
double powerOfTwo(std::int64_t e) {
  // The exponent is stored with a bias of 1023 above 52 fraction bits that stay zero: e = 0 gives
  // 1.0, e = 3 gives 8.0.
  return std::bit_cast<double>(static_cast<std::uint64_t>(e + 1023) << 52);
}

// x * 2^e, the true value of a scaled entry, as ldexp gives it but cheaper.
// Within the normal exponents the product by the power of two rounds once.
// Scaling up is exact until it overflows, so steps of 2^1023 do too; from
// 2^2100 on every finite value but 0 overflows. (The thresholds of long
// runs are scaled up by thousands of binary orders.)
double trueValue(double x, std::int64_t e) {
  if (e == 0) return x;
  if (e >= -1022 && e <= 1023) return x * powerOfTwo(e);
  // Repeated products could round more than once among the subnormal numbers, so scaling far down
  // is left to ldexp.
  if (e < 0) return std::ldexp(x, clampedExponent(e));
  // For e = 2500 the exponent is capped at 2100 and falls to 1077 and then 54 over two steps. The
  // cap bounds the loop and loses nothing: even the smallest subnormal, 2^-1074, would become
  // 2^1026 and overflow.
  for (e = std::min<std::int64_t>(e, 2100); e > 1023; e -= 1023) x *= powerOfTwo(1023);
  return x * powerOfTwo(e);
}

}  // namespace

// The strings are the names used by callers that look operations up, so they must stay the same
// when a C++ method is renamed. The instance and the class each have their own "testViterbi".
NS_REGISTER_CLASS_WITH(TQViterbi, ns::Object, 0, [](ns::Class& c) {
  NS_OPERATION(c, "viterbiAllocation", &TQViterbi::viterbiAllocation);
  NS_OPERATION(c, "viterbiAllocateDelta", &TQViterbi::viterbiAllocateDelta);
  NS_OPERATION(c, "viterbiAlgorithm", &TQViterbi::viterbiAlgorithm);
  NS_OPERATION(c, "normalizeA", &TQViterbi::normalizeA);
  NS_OPERATION(c, "normalizeB", &TQViterbi::normalizeB);
  NS_OPERATION(c, "testViterbi", &TQViterbi::testViterbi);
  NS_CLASS_OPERATION(c, "setViterbiStartoverDelta:", &TQViterbi::setDefaultViterbiStartoverDelta);
  NS_CLASS_OPERATION(c, "setViterbiMinimumDelta:", &TQViterbi::setDefaultViterbiMinimumDelta);
  NS_CLASS_OPERATION(c,
                     "setViterbiStartoverProduct:", &TQViterbi::setDefaultViterbiStartoverProduct);
  NS_CLASS_OPERATION(c, "setViterbiMinimumProduct:", &TQViterbi::setDefaultViterbiMinimumProduct);
  NS_CLASS_OPERATION(
      c, "setTQViterbiDescriptionMaxLength:", &TQViterbi::setTQViterbiDescriptionMaxLength);
  NS_CLASS_OPERATION(c, "testViterbi", &TQViterbi::classTestViterbi);
})

void TQViterbi::setDefaultViterbiStartoverDelta(bool on) { defaults().startoverDelta = on; }
void TQViterbi::setDefaultViterbiMinimumDelta(double v) { defaults().minimumDelta = v; }
void TQViterbi::setDefaultViterbiStartoverProduct(bool on) { defaults().startoverProduct = on; }
void TQViterbi::setDefaultViterbiMinimumProduct(double v) { defaults().minimumProduct = v; }
void TQViterbi::setTQViterbiDescriptionMaxLength(std::int32_t n) {
  defaults().descriptionMaxLength = n;
}

ns::Ref<TQViterbi> TQViterbi::classTestViterbi() {
  auto engine = ns::make<TQViterbi>();
  engine->testViterbi();
  return engine;
}

// startOverTs has to exist from the start, because initialization empties it before looking at T.
TQViterbi::TQViterbi()
    : startOverTs(ns::Array::mutableArray()),
      viterbiStartoverDelta(defaults().startoverDelta),
      viterbiMinimumDelta(defaults().minimumDelta),
      viterbiStartoverProduct(defaults().startoverProduct),
      viterbiMinimumProduct(defaults().minimumProduct) {}

TQViterbi::~TQViterbi() { viterbiDeallocation(); }

// Set the modes before a run and keep them until it ends: rows scaled in mode 0 carry an exponent
// that holds for products but not for sums. The block is called in mode 2 with the previous value
// and the transition, in that order.
void TQViterbi::setCalcMaxFunctionNrBlock(std::int32_t mode, ScriptBlock* block) {
  calcMaxFunctionNr = mode;
  calcMaxBlock = block;
}

// In mode 2 the block receives the factor (null at a time without a factor column), the
// predecessor value and the emission value.
void TQViterbi::setCalcDNextFunctionNrBlock(std::int32_t mode, ScriptBlock* block) {
  calcDNextFunctionNr = mode;
  calcDNextBlock = block;
}

// With a history the rows lie in delta, so the two row buffers are needed only without one. nextT
// is left alone; a run from the start needs it to be 0.
void TQViterbi::viterbiAllocation() {
  if (!hasHistory()) {
    rowA_ = ViterbiBuffer<double>::allocate(count(N));
    rowB_ = ViterbiBuffer<double>::allocate(count(N));
    d_prev = rowA_.data();
    d_next = rowB_.data();
  }
  psi = ViterbiBuffer<std::int32_t>::allocate(count(N) * count(T));
  path = ViterbiBuffer<std::int32_t>::allocate(count(T));
  rowExponent_.assign(count(T), 0);
}

void TQViterbi::viterbiAllocateModelUsePiUseSFUseCustomFactors(bool usePi, bool useSF,
                                                               bool useCustomFactors) {
  ob = ViterbiBuffer<std::int32_t>::allocate(count(T));
  a = ViterbiBuffer<double>::allocate(count(N) * count(N));
  b = ViterbiBuffer<double>::allocate(count(N) * count(L));
  pi = usePi ? ViterbiBuffer<double>::allocate(count(N)) : ViterbiBuffer<double>();
  sf = useSF ? ViterbiBuffer<std::uint8_t>::allocate(count(N)) : ViterbiBuffer<std::uint8_t>();
  // Clearing before the resize drops the old columns; a resize alone would keep those of the first
  // T times.
  customFactors.clear();
  if (useCustomFactors) customFactors.resize(count(T));
}

void TQViterbi::viterbiAllocateDelta() {
  // A non-empty delta is itself the switch for keeping the history, see hasHistory.
  delta = ViterbiBuffer<double>::allocate(count(T) * count(N));
}

void TQViterbi::viterbiAllocateCustomFactorsForT(std::int32_t t) {
  if (t < 0 || t >= T) ns::failParameterAssertion("(t>=0) && (t<T)");
  // Does nothing when the engine was set up without factor columns. In mode 0 a new column makes
  // all values of its time 0 until it is filled.
  if (count(t) < customFactors.size()) customFactors[t] = ViterbiBuffer<double>::allocate(count(N));
}

void TQViterbi::viterbiDeallocateCustomFactorsForT(std::int32_t t) {
  if (t < 0 || t >= T) ns::failParameterAssertion("(t>=0) && (t<T)");
  // An empty column means that the time is unweighted, which differs from a column of zeros.
  if (count(t) < customFactors.size()) customFactors[t] = ViterbiBuffer<double>();
}

namespace {

// Divides n values spaced by stride by their sum, unless it is 0.
void normalizeStrided(double* values, std::size_t n, std::size_t stride) {
  double s = 0;
  for (std::size_t i = 0; i < n; ++i) s += values[i * stride];
  if (s == 0) return;
  for (std::size_t i = 0; i < n; ++i) values[i * stride] /= s;
}

}  // namespace

void TQViterbi::normalizeA() {
  // Skips a buffer that no longer fits N, as the loop would otherwise run past its end.
  if (a.size() != count(N) * count(N)) return;
  for (std::size_t i = 0; i < count(N); ++i) normalizeStrided(a.data() + i * count(N), count(N), 1);
}

void TQViterbi::normalizeB() {
  if (b.size() != count(N) * count(L)) return;
  for (std::size_t j = 0; j < count(N); ++j) normalizeStrided(b.data() + j * count(L), count(L), 1);
}

void TQViterbi::normalizeBInL(std::int32_t o) {
  if (o < 0 || o >= L || b.size() != count(N) * count(L)) return;
  // Starts at symbol o and steps one row at a time: with N = 3, L = 3 and o = 1 it touches b[1],
  // b[4] and b[7]. The rows of b need not sum to 1 afterwards.
  normalizeStrided(b.data() + o, count(N), count(L));
}

bool TQViterbi::isNormalizedBufferLengthToleranceNormalizeIfNeeded(double* values, std::int32_t n,
                                                                   double tolerance,
                                                                   bool normalize) {
  double s = 0;
  for (std::size_t i = 0; i < count(n); ++i) s += values[i];
  // Both comparisons are strict, so a tolerance of 0 accepts nothing, not even a sum of exactly 1.
  // The result describes the values as they came in, even when they are then normalized.
  const bool normalized = s - tolerance < 1 && s + tolerance > 1;
  if (!normalized && normalize) normalizeStrided(values, count(n), 1);
  return normalized;
}

bool TQViterbi::isNormalizedWithTolerance(double tolerance) const {
  // The const_cast below relies on passing false for normalize, which keeps the call from writing.
  // A matrix whose size doesn't fit is passed over and counts as normalized.
  auto rowsNormalized = [tolerance](const ViterbiBuffer<double>& m, std::size_t rows,
                                    std::size_t cols) {
    if (m.size() != rows * cols) return true;
    for (std::size_t i = 0; i < rows; ++i)
      if (!isNormalizedBufferLengthToleranceNormalizeIfNeeded(
              const_cast<double*>(m.data() + i * cols), static_cast<std::int32_t>(cols), tolerance,
              false))
        return false;
    return true;
  };
  if (a && N > 0 && !rowsNormalized(a, count(N), count(N))) return false;
  if (b && !rowsNormalized(b, count(N), count(L))) return false;
  if (pi && !rowsNormalized(pi, 1, count(N))) return false;
  return true;
}

// The sizes can have changed since allocation or between two phases of a resumed run; the loops
// index without further checks and depend on this one.
void TQViterbi::checkModel() const {
  const std::size_t t = count(T), n = count(N), l = count(L);
  const bool rows = hasHistory() ? delta.size() == t * n
                                 : rowA_.size() == n && rowB_.size() == n && d_prev && d_next;
  bool factors = customFactors.empty() || customFactors.size() == t;
  for (const auto& column : customFactors)
    factors = factors && (column.empty() || column.size() == n);
  const bool sizes = T >= 0 && N >= 0 && L >= 0 && ob.size() == t && a.size() == n * n &&
                     b.size() == n * l && psi.size() == t * n && path.size() == t &&
                     (pi.empty() || pi.size() == n) && (sf.empty() || sf.size() == n) && rows &&
                     factors;
  if (!sizes) ns::failParameterAssertion("buffer sizes match T, N and L");
  for (std::size_t i = 0; i < t; ++i)
    if (ob[i] < 0 || ob[i] >= L) ns::failParameterAssertion("(ob[t]>=0) && (ob[t]<L)");
}

// Must run for a time before any value of that time is computed. Null stands for no factors, and
// the pointer goes into the column itself, so it holds only as long as that column does.
void TQViterbi::selectFactorsAt(std::int32_t t) {
  customFactorsT =
      count(t) < customFactors.size() && customFactors[t] ? customFactors[t].data() : nullptr;
}

void TQViterbi::setDNextForStateMaxObs(std::int32_t j, double m, std::int32_t t) {
  const double* f = customFactorsT;
  // Row j of b belongs to state j: for j = 2, L = 3 and observation 1 this is b[7].
  const double e = b[count(j) * count(L) + count(ob[t])];
  switch (calcDNextFunctionNr) {
    case 0:
      d_next[j] = f ? m * f[j] * e : m * e;
      break;
    case 1:
      d_next[j] = f ? m + f[j] + e : m + e;
      break;
    case 2:
      d_next[j] =
          calcDNextBlock
              ? blockResult(calcDNextBlock->value({f ? ScriptBlock::number(f[j]) : nullptr,
                                                   ScriptBlock::number(m), ScriptBlock::number(e)}))
              : 0.0;
      break;
    // Any other mode leaves d_next[j] unchanged.
    default:
      break;
  }
}

double TQViterbi::combine(std::int32_t k, std::int32_t j) const {
  // Rows of a are the states left, columns the states entered: k = 1, j = 2 with N = 3 reads a[5].
  const double transition = a[count(k) * count(N) + count(j)];
  switch (calcMaxFunctionNr) {
    case 0:
      return d_prev[k] * transition;
    case 1:
      return d_prev[k] + transition;
    default:
      return calcMaxBlock ? blockResult(calcMaxBlock->value(
                                {ScriptBlock::number(d_prev[k]), ScriptBlock::number(transition)}))
                          : 0.0;
  }
}

// The tests are deliberately not exclusive, as each phase moves nextT on to the next: with T = 15
// it goes 0, 1, 15 in one call. With T = 0 the first phase leaves nextT at 0, which equals T, so
// termination still sets P. Lowering nextT to recompute from an earlier time needs the history,
// because without it d_next holds just the last computed row.
void TQViterbi::viterbiAlgorithm() {
  if (nextT == 0) viterbiInitialization();
  if (nextT < T) viterbiRecursion();
  if (nextT == T) viterbiTermination();
}

void TQViterbi::viterbiInitialization() {
  selectFactorsAt(0);
  startOverTs->removeAllObjects();
  if (T < 1) return;
  checkModel();
  if (hasHistory()) d_next = delta.data();
  rowExponent_.assign(count(T), 0);
  for (std::int32_t j = 0; j < N; ++j) {
    setDNextForStateMaxObs(j, pi ? pi[count(j)] : 1.0 / N, 0);
    // The trace back stops at row 1 of psi, so this row only gets a defined value.
    psi[count(j)] = 0;
  }
  // The recursion reads this row's exponent, so the row must be scaled before it starts.
  scaleRow(0, 0, largestNext());
  nextT = 1;
}

// Needs best_ and from_ already sized to N. In block mode the strict comparison keeps the lowest
// state among equals; a mode outside 0..2 gives every state the value 0 and predecessor 0.
void TQViterbi::bestPredecessors() {
  const std::size_t n = count(N);
  if (calcMaxFunctionNr == 0 || calcMaxFunctionNr == 1) {
    viterbi_step::bestPredecessors(calcMaxFunctionNr == 0 ? viterbi_step::Combination::multiply
                                                          : viterbi_step::Combination::add,
                                   d_prev, a.data(), n, best_.data(), from_.data());
    return;
  }
  const bool combining = calcMaxFunctionNr == 2;
  for (std::int32_t j = 0; j < N; ++j) {
    double m = combining ? combine(0, j) : 0.0;
    std::int32_t h = 0;
    for (std::int32_t k = 1; combining && k < N; ++k) {
      const double c = combine(k, j);
      if (c > m) {
        m = c;
        h = k;
      }
    }
    best_[count(j)] = m;
    from_[count(j)] = h;
  }
}

void TQViterbi::scaleRow(std::int32_t t, std::int64_t previous, double max) {
  // Stored before the early returns, so that a row left unscaled still carries the exponent it
  // inherited from its predecessor.
  rowExponent_[count(t)] = previous;
  if (!scales()) return;
  // Written as a negation so that NaN is caught along with 0 and negative values; none of these
  // has a usable exponent.
  if (!(max > 0) || std::isinf(max)) return;
  int e = 0;
  const double fraction = std::frexp(max, &e);  // max = fraction * 2^e, fraction in [0.5, 1)
  // Rounds to the nearer power, which brings the largest value into [0.75, 1.5). A maximum of
  // 0.2333 is 0.9333 * 2^-2, so e = -2 and the row is multiplied by 4; 0.1493 is 0.597 * 2^-2, so
  // e becomes -3 and the row is multiplied by 8.
  if (fraction < 0.75) --e;
  if (e == 0) return;
  // A power of two as a factor is exact like ldexp, and cheaper.
  if (e > -1022 && e < 1022) {
    const double factor = powerOfTwo(-e);
    for (std::int32_t j = 0; j < N; ++j) d_next[j] *= factor;
  } else {
    // Here 2^-e may lie outside the normal exponents that powerOfTwo can build, for instance when
    // the maximum is subnormal.
    for (std::int32_t j = 0; j < N; ++j) d_next[j] = std::ldexp(d_next[j], -e);
  }
  // The row was computed from values already divided by 2^previous, so the exponents add up: -2
  // followed by -3 gives -5.
  rowExponent_[count(t)] = previous + e;
}

std::int64_t TQViterbi::exponentAt(std::int32_t t) const {
  return count(t) < rowExponent_.size() ? rowExponent_[count(t)] : 0;
}

void TQViterbi::viterbiRecursion() {
  if (T < 1) return;
  checkModel();
  const std::size_t n = count(N);
  // Sized anew at each call, since N may differ from the last run.
  best_.assign(n, 0.0);
  from_.assign(n, 0);
  // Resizes instead of clearing: a resumed run needs the exponent of the row before nextT.
  rowExponent_.resize(count(T), 0);
  // Row 0 has no predecessor, so the loop never starts below 1.
  for (std::int32_t t = std::max(nextT, 1); t < T; ++t) {
    selectFactorsAt(t);
    if (hasHistory()) {
      d_next = delta.data() + count(t) * count(N);
      d_prev = d_next - count(N);
    } else {
      // After the swap d_prev is the row just finished, and the row before it is the one
      // overwritten.
      std::swap(d_prev, d_next);
    }
    // The thresholds are true values and the rows hold values / 2^e, so the
    // thresholds are scaled once per time; 0 stays 0.
    const std::int64_t e = exponentAt(t - 1);
    // With e = -2 a floor of 0.075 becomes 0.075 * 4 = 0.3, comparable with the scaled row.
    const double minimumProduct = trueValue(viterbiMinimumProduct, -e);
    const double minimumDelta = trueValue(viterbiMinimumDelta, -e);
    bestPredecessors();
    const Row row = fillRow(t, minimumProduct, minimumDelta);
    if ((!row.productReached && viterbiStartoverProduct) ||
        (!row.deltaReached && viterbiStartoverDelta)) {
      startOverTs->addObject(ns::Number::withInt(t));
      // Overwrites the whole row as if the sequence began here with equally likely states, not
      // with pi. The back pointers from fillRow stay, so the path still runs through the restart.
      for (std::int32_t j = 0; j < N; ++j) setDNextForStateMaxObs(j, 1.0 / N, t);
      // The new values no longer build on the previous row, so the exponent starts again from 0. P
      // therefore covers only the times from the last restart on.
      scaleRow(t, 0, largestNext());
    } else {
      scaleRow(t, e, row.largest);
    }
  }
  nextT = T;
}

TQViterbi::Row TQViterbi::fillRow(std::int32_t t, double minimumProduct, double minimumDelta) {
  // The built-in combinations inline, with the emission column of the
  // observation and the factors chosen once per time.
  const double* f = customFactorsT;
  // Points at the observation's column, so emission[j * l] is state j's value. It is null only for
  // an empty b, when there is no state to read it for.
  const double* emission = b.empty() ? nullptr : b.data() + count(ob[count(t)]);
  const std::size_t l = count(L);
  if (calcDNextFunctionNr == 0 && f)
    return fillRowWith(t, minimumProduct, minimumDelta,
                       [=](std::size_t j, double m) { return m * f[j] * emission[j * l]; });
  if (calcDNextFunctionNr == 0)
    return fillRowWith(t, minimumProduct, minimumDelta,
                       [=](std::size_t j, double m) { return m * emission[j * l]; });
  if (calcDNextFunctionNr == 1 && f)
    return fillRowWith(t, minimumProduct, minimumDelta,
                       [=](std::size_t j, double m) { return m + f[j] + emission[j * l]; });
  if (calcDNextFunctionNr == 1)
    return fillRowWith(t, minimumProduct, minimumDelta,
                       [=](std::size_t j, double m) { return m + emission[j * l]; });
  // Block and unknown modes go through the general method, which writes d_next[j]; the value is
  // read back for the floor test and the maximum.
  return fillRowWith(t, minimumProduct, minimumDelta, [this, t](std::size_t j, double m) {
    setDNextForStateMaxObs(static_cast<std::int32_t>(j), m, t);
    return d_next[j];
  });
}

// Instantiated once per combination, so the loop itself doesn't test the mode for each state.
template <class NewValue>
TQViterbi::Row TQViterbi::fillRowWith(std::int32_t t, double minimumProduct, double minimumDelta,
                                      NewValue newValue) {
  const std::size_t n = count(N);
  std::int32_t* psiRow = psi.data() + count(t) * n;
  std::int32_t fallback = -1;  // the best previous state, found once when needed
  bool productReached = false, deltaReached = false;
  double largest = 0;
  for (std::size_t j = 0; j < n; ++j) {
    double m = best_[j];
    std::int32_t h = from_[j];
    // Equality counts as reached, unlike in the delta test below.
    if (m >= minimumProduct) {
      productReached = true;
    } else {
      if (fallback < 0)
        fallback = static_cast<std::int32_t>(std::max_element(d_prev, d_prev + N) - d_prev);
      // With d_prev = (0.9333, 0.1333, 0.1333) and a floor of 0.3, a best value of 0.1067 is
      // replaced by 0.3 and the back pointer goes to state 0.
      h = fallback;
      m = minimumProduct;
    }
    const double v = newValue(j, m);
    d_next[j] = v;
    // Strict, so with a floor of 0 a row of zeros counts as vanished and can trigger a restart.
    deltaReached |= v > minimumDelta;
    // As std::max_element picks it: the first of the largest.
    if (j == 0 || largest < v) largest = v;
    psiRow[j] = h;
  }
  return {productReached, deltaReached, largest};
}

void TQViterbi::viterbiTermination() {
  if (T < 1) {
    P = 0;
    // The logarithm of 0, to agree with P.
    logP = -HUGE_VAL;
    return;
  }
  checkModel();
  // -1 marks that no state has been taken yet. The first permitted state is then accepted whatever
  // its value, which matters for negative logarithmic values; later ones must be strictly larger,
  // so ties go to the lowest state.
  std::int32_t best = -1;
  double max = 0;
  for (std::int32_t j = 0; j < N; ++j)
    if ((!sf || sf[count(j)]) && (best < 0 || d_next[j] > max)) {
      best = j;
      max = d_next[j];
    }
  // Reached when sf excludes every state or there are none.
  if (best < 0) ns::failParameterAssertion("maxIsSet");
  const std::int64_t e = exponentAt(T - 1);
  P = trueValue(max, e);
  // Adds the exponent as a logarithm instead of taking ln P: for max = 1 and e = -2000, P is 0 but
  // logP is about -1386.3.
  logP = std::log(max) + static_cast<double>(e) * std::log(2.0);
  path[count(T) - 1] = best;
  for (std::int32_t t = T - 2; t >= 0; --t) {
    // The back pointer of time t + 1 names the state at time t, so the path can only be filled
    // from its end.
    const std::int32_t s = psi[count(t + 1) * count(N) + count(path[count(t) + 1])];
    // The state found here indexes psi in the next step, so it must be in range first.
    if (s < 0 || s >= N) ns::failParameterAssertion("(psi>=0) && (psi<N)");
    path[count(t)] = s;
  }
}

std::vector<double> TQViterbi::deltaAtT(std::int32_t t) const {
  // Rows from nextT on may hold nothing yet or values of an earlier run.
  if (t < 0 || t >= nextT || t >= T) return {};
  const double* row = nullptr;
  if (hasHistory())
    row = delta.data() + count(t) * count(N);
  else if (t == nextT - 1)
    row = d_next;
  else if (t == nextT - 2)
    row = d_prev;
  if (!row) return {};
  // Scales a copy back to true values; the engine's own row must stay scaled for the recursion.
  std::vector<double> values(row, row + count(N));
  const std::int64_t e = exponentAt(t);
  for (double& v : values) v = trueValue(v, e);
  return values;
}

std::string TQViterbi::description() const {
  // Read at each call, so a changed limit also affects existing engines. A limit of 0 or less
  // leaves just the headings and row labels.
  const std::size_t len = count(defaults().descriptionMaxLength);
  const std::size_t t = count(T), n = count(N), l = count(L);
  std::string s = ns::format("Viterbi: N=%d L=%d T=%d", N, L, T);
  auto ints = [&](const char* heading, const ViterbiBuffer<std::int32_t>& v) {
    // Leaves out a buffer that doesn't fit the current T instead of reading beyond it.
    if (v.empty() || v.size() != t) return;
    s += heading;
    for (std::size_t i = 0; i < std::min(t, len); ++i) s += ns::format(" %d", v[i]);
  };
  auto matrix = [&](const char* heading, const ViterbiBuffer<double>& m, std::size_t cols) {
    if (m.empty() || m.size() != n * cols) return;
    s += heading;
    for (std::size_t i = 0; i < std::min(n, len); ++i) {
      s += ns::format("\ni=%d: ", static_cast<int>(i));
      for (std::size_t j = 0; j < std::min(cols, len); ++j) s += ns::format(" %f", m[i * cols + j]);
    }
  };
  ints("\nobs:", ob);
  ints("\npath:", path);
  matrix("\na:", a, n);
  matrix("\nb:", b, l);
  if (psi && psi.size() == t * n) {
    s += "\npsi(t,j):";
    // Printed transposed: each line is a state and runs over the times, whereas psi is stored by
    // time.
    for (std::size_t j = 0; j < std::min(n, len); ++j) {
      s += ns::format("\nj=%d: ", static_cast<int>(j));
      for (std::size_t i = 0; i < std::min(t, len); ++i) s += ns::format(" %d", psi[i * n + j]);
    }
  }
  return s;
}

void TQViterbi::testViterbi() {
  N = 3;
  T = 15;
  L = 3;
  // The sizes must be set before either allocation. The run below starts from the beginning only
  // while nextT is 0, as in a new engine.
  viterbiAllocation();
  viterbiAllocateModelUsePiUseSFUseCustomFactors(false, false, false);
  const std::int32_t observations[15] = {0, 1, 0, 0, 0, 0, 1, 1, 2, 1, 2, 2, 0, 2, 2};
  const double emissions[9] = {0.7, 0.2, 0.1, 0.1, 0.8, 0.1, 0.1, 0.2, 0.7};
  // Each row sums to 1. The zeros allow a state only to stay or to move on in the cycle 0, 1, 2,
  // 0.
  const double transitions[9] = {0.8, 0.2, 0, 0, 0.7, 0.3, 0.2, 0, 0.8};
  std::copy(std::begin(observations), std::end(observations), ob.data());
  std::copy(std::begin(emissions), std::end(emissions), b.data());
  std::copy(std::begin(transitions), std::end(transitions), a.data());
  viterbiAlgorithm();
  ns::log::info(description());
}
