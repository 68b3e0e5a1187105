#include "Frameworks/OmbrinoAnalysis/ViterbiStep.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TQ_VITERBI_AVX2 1
#endif

namespace viterbi_step {
namespace {

template <Combination C>
inline double combined(double p, double a) {
  if constexpr (C == Combination::multiply)
    return p * a;
  else
    return p + a;
}

// Every state j runs the scan over k on its own; taking k outermost keeps the
// states side by side in memory, so the loop over j vectorises.
template <Combination C>
void scanStates(const double* prev, const double* a, std::size_t n, std::size_t j0, double* best,
                std::int32_t* from) {
  for (std::size_t j = j0; j < n; ++j) {
    best[j] = combined<C>(prev[0], a[j]);
    from[j] = 0;
  }
  for (std::size_t k = 1; k < n; ++k) {
    const double p = prev[k];
    const double* row = a + k * n;
    for (std::size_t j = j0; j < n; ++j) {
      const double c = combined<C>(p, row[j]);
      if (c > best[j]) {
        best[j] = c;
        from[j] = static_cast<std::int32_t>(k);
      }
    }
  }
}

#ifdef TQ_VITERBI_AVX2

template <Combination C>
__attribute__((target("avx2"))) inline __m256d combined4(__m256d p, __m256d a) {
  if constexpr (C == Combination::multiply)
    return _mm256_mul_pd(p, a);
  else
    return _mm256_add_pd(p, a);
}

// W groups of four states stay in registers through all predecessors; a lane
// takes a value only when it is strictly greater (false for NaN on either
// side), as the scan does: maxpd(c, m) is exactly c > m ? c : m, and keeps
// the chain from one predecessor to the next one instruction long.
template <Combination C, int W>
__attribute__((target("avx2"))) void wideStates(const double* prev, const double* a, std::size_t n,
                                                std::size_t j0, double* best, std::int32_t* from) {
  __m256d m[W], h[W];
  const __m256d p0 = _mm256_set1_pd(prev[0]);
#pragma GCC unroll 4
  for (int w = 0; w < W; ++w) {
    m[w] = combined4<C>(p0, _mm256_loadu_pd(a + j0 + 4 * w));
    h[w] = _mm256_setzero_pd();
  }
  for (std::size_t k = 1; k < n; ++k) {
    const __m256d p = _mm256_set1_pd(prev[k]);
    const __m256d at = _mm256_set1_pd(static_cast<double>(k));
    const double* row = a + k * n + j0;
#pragma GCC unroll 4
    for (int w = 0; w < W; ++w) {
      const __m256d c = combined4<C>(p, _mm256_loadu_pd(row + 4 * w));
      const __m256d up = _mm256_cmp_pd(c, m[w], _CMP_GT_OQ);
      m[w] = _mm256_max_pd(c, m[w]);
      h[w] = _mm256_blendv_pd(h[w], at, up);
    }
  }
#pragma GCC unroll 4
  for (int w = 0; w < W; ++w) {
    _mm256_storeu_pd(best + j0 + 4 * w, m[w]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(from + j0 + 4 * w), _mm256_cvtpd_epi32(h[w]));
  }
}

// The groups left after those of sixteen states run together too, so their
// comparison chains overlap (12 states: three groups in one pass).
template <Combination C>
__attribute__((target("avx2"))) void wide(const double* prev, const double* a, std::size_t n,
                                          double* best, std::int32_t* from) {
  std::size_t j0 = 0;
  for (; j0 + 16 <= n; j0 += 16) wideStates<C, 4>(prev, a, n, j0, best, from);
  switch ((n - j0) / 4) {
    case 3:
      wideStates<C, 3>(prev, a, n, j0, best, from);
      break;
    case 2:
      wideStates<C, 2>(prev, a, n, j0, best, from);
      break;
    case 1:
      wideStates<C, 1>(prev, a, n, j0, best, from);
      break;
    default:
      break;
  }
  j0 += (n - j0) / 4 * 4;
  if (j0 < n) scanStates<C>(prev, a, n, j0, best, from);
}

bool hasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

#endif

template <Combination C>
void dispatch(const double* prev, const double* a, std::size_t n, double* best,
              std::int32_t* from) {
#ifdef TQ_VITERBI_AVX2
  if (hasAvx2()) return wide<C>(prev, a, n, best, from);
#endif
  scanStates<C>(prev, a, n, 0, best, from);
}

}  // namespace

void bestPredecessors(Combination c, const double* prev, const double* a, std::size_t n,
                      double* best, std::int32_t* from) {
  if (n == 0) return;
  if (c == Combination::multiply)
    dispatch<Combination::multiply>(prev, a, n, best, from);
  else
    dispatch<Combination::add>(prev, a, n, best, from);
}

}  // namespace viterbi_step
