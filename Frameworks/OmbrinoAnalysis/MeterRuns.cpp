#include "Frameworks/OmbrinoAnalysis/MeterRuns.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <queue>
#include <unordered_map>
#include <vector>

namespace metric {
namespace {

using Value = std::int64_t;

// The onsets a, a + d, ..., a + L * d of one period's run.
struct Run {
  Value a;
  Value L;
};

struct Primes {
  Value p[16];
  int n = 0;
};

Primes primesOf(Value d) {
  Primes primes;
  for (Value f = 2; f * f <= d; f += f == 2 ? 1 : 2)
    if (d % f == 0) {
      primes.p[primes.n++] = f;
      while (d % f == 0) d /= f;
    }
  if (d > 1) primes.p[primes.n++] = d;
  return primes;
}

// Membership by binary search, for one onset: nothing to build.
class SortedIndex {
 public:
  explicit SortedIndex(std::span<const int> q) : q_(q) {}
  bool contains(Value v) const { return std::binary_search(q_.begin(), q_.end(), v); }
  std::size_t rank(Value v) const { return std::lower_bound(q_.begin(), q_.end(), v) - q_.begin(); }
  std::size_t slot(Value v) const { return rank(v); }
  std::size_t slots() const { return q_.size(); }

 private:
  std::span<const int> q_;
};

// Membership by hash, for a span too wide for a bitset; weights add up by rank.
class HashIndex {
 public:
  explicit HashIndex(std::span<const int> q) {
    rank_.reserve(q.size());
    for (std::size_t j = 0; j < q.size(); ++j) rank_.emplace(q[j], j);
  }
  bool contains(Value v) const { return rank_.count(v) != 0; }
  std::size_t rank(Value v) const { return rank_.find(v)->second; }
  std::size_t slot(Value v) const { return rank(v); }
  std::size_t slots() const { return rank_.size(); }

 private:
  std::unordered_map<Value, std::size_t> rank_;
};

// Membership by a bitset over the span, with a zero margin of a span and two
// words on either side so that reads shifted by up to a span need no bounds;
// weights add up by value.
class DenseIndex {
 public:
  explicit DenseIndex(std::span<const int> q)
      : first_(q.front()),
        span_(q.back() - first_),
        margin_((span_ / 64 + 2) * 64),
        base_(first_ - margin_) {
    const Value bits = 2 * margin_ + span_ + 1;
    words_.assign(bits / 64 + 2, 0);
    for (int v : q) {
      const Value t = v - base_;
      words_[t >> 6] |= std::uint64_t{1} << (t & 63);
    }
    prefix_.resize(words_.size());
    std::uint32_t count = 0;
    for (std::size_t w = 0; w < words_.size(); ++w) {
      prefix_[w] = count;
      count += std::popcount(words_[w]);
    }
    firstWord_ = margin_ >> 6;
    lastWord_ = (q.back() - base_) >> 6;
  }

  bool contains(Value v) const {
    const Value t = v - base_;
    return t >= 0 && (t >> 6) < Value(words_.size()) && (words_[t >> 6] >> (t & 63) & 1);
  }
  std::size_t rank(Value v) const {
    const Value t = v - base_;
    const std::uint64_t below = (std::uint64_t{1} << (t & 63)) - 1;
    return prefix_[t >> 6] + std::popcount(words_[t >> 6] & below);
  }
  std::size_t slot(Value v) const { return v - first_; }
  std::size_t slots() const { return span_ + 1; }

  // Calls f(a) for every onset a that starts a run of at least m steps of
  // period d: a - d is absent, a + d, ..., a + m * d are present.
  template <class F>
  void forEachStart(Value d, int m, F&& f) const {
    for (Value w = firstWord_; w <= lastWord_; ++w) {
      const Value t = w * 64;
      std::uint64_t s = words_[w] & ~wordAt(t - d);
      for (int k = 1; s && k <= m; ++k) s &= wordAt(t + k * d);
      for (; s; s &= s - 1) f(base_ + t + std::countr_zero(s));
    }
  }

 private:
  // The 64 bits from bit t on.
  std::uint64_t wordAt(Value t) const {
    const Value w = t >> 6, r = t & 63;
    return r == 0 ? words_[w] : words_[w] >> r | words_[w + 1] << (64 - r);
  }

  Value first_, span_, margin_, base_;
  Value firstWord_ = 0, lastWord_ = 0;
  std::vector<std::uint64_t> words_;
  std::vector<std::uint32_t> prefix_;
};

// How many steps of period e each onset's progression reaches forward, by
// slot.
template <class Index>
std::vector<Value> reachAt(const Index& index, std::span<const int> q, Value e) {
  std::vector<Value> reach(index.slots(), 0);
  for (std::size_t j = q.size(); j-- > 0;)
    if (const Value next = q[j] + e; index.contains(next))
      reach[index.slot(q[j])] = reach[index.slot(next)] + 1;
  return reach;
}

// Whether the progression of period e covers a run from its first onset to
// its last. Walks the progression; once the walks of one period have cost as
// much as a pass over the onsets, it builds every onset's forward reach at
// period e (by slot) and answers from that.
template <class Index>
class Coverage {
 public:
  Coverage(const Index& index, std::span<const int> q, Value e)
      : index_(index), q_(q), e_(e), budget_(Value(q.size())) {}

  bool covers(const Run& run, Value d) {
    const Value last = run.a + run.L * d;
    if (e_ == 1) return Value(index_.rank(last) - index_.rank(run.a)) == last - run.a;
    const Value steps = run.L * (d / e_);
    if (budget_ < 0 && reach_.empty()) reach_ = reachAt(index_, q_, e_);
    if (!reach_.empty()) return reach_[index_.slot(run.a)] >= steps;
    Value k = 1;
    while (k <= steps && index_.contains(run.a + k * e_)) ++k;
    budget_ -= k;
    return k > steps;
  }

 private:
  const Index& index_;
  std::span<const int> q_;
  Value e_;
  Value budget_;
  std::vector<Value> reach_;
};

// Moves the runs for which covered(run) holds behind the first `live` ones
// and answers how many are left in front.
template <class Covered>
std::size_t keepUncovered(std::span<Run> runs, std::size_t live, Covered&& covered) {
  for (std::size_t r = 0; r < live;)
    if (covered(runs[r]))
      std::swap(runs[r], runs[--live]);
    else
      ++r;
  return live;
}

// Moves the runs of period d that the progression of some d / p covers (p a
// prime of d) behind the others, and answers how many are left in front.
// With the reach at period d itself (by slot), a small p is tested on the
// runs of period d through the p - 1 onsets between a run's first two.
template <class Index>
std::size_t keepMaximal(const Index& index, std::span<const int> q, Value d, std::span<Run> runs,
                        std::span<const Value> reachOfD = {}) {
  constexpr Value smallPrime = 7;
  const Primes primes = primesOf(d);
  std::size_t live = runs.size();
  for (int k = 0; k < primes.n && live > 0; ++k) {
    const Value p = primes.p[k], e = d / p;
    if (!reachOfD.empty() && e > 1 && p <= smallPrime) {
      live = keepUncovered(runs, live, [&](const Run& run) {
        for (Value j = 1; j < p; ++j)
          if (const Value x = run.a + j * e;
              !index.contains(x) || reachOfD[index.slot(x)] < run.L - 1)
            return false;
        return true;
      });
    } else {
      Coverage<Index> coverage(index, q, e);
      live = keepUncovered(runs, live, [&](const Run& run) { return coverage.covers(run, d); });
    }
  }
  return live;
}

// Adds the weights of each period's maximal runs into per-slot sums.
template <class Index>
class PeriodSums {
 public:
  PeriodSums(const Index& index, std::span<const int> q, double p)
      : index_(index), q_(q), p_(p), sums_(index.slots(), 0.0) {}

  // runs: all runs of period d with at least m steps; reordered.
  void add(Value d, std::vector<Run>& runs) {
    // Many runs: one pass for the reach at d is cheaper than their walks.
    std::vector<Value> reach;
    if (runs.size() * 64 >= q_.size()) reach = reachAt(index_, q_, d);
    const std::size_t live = keepMaximal(index_, q_, d, std::span<Run>(runs), reach);
    for (std::size_t r = 0; r < live; ++r) {
      const double w = power(runs[r].L);
      for (Value k = 0; k <= runs[r].L; ++k) sums_[index_.slot(runs[r].a + k * d)] += w;
    }
  }

  void writeTo(double* out) const {
    for (std::size_t j = 0; j < q_.size(); ++j) out[j] = sums_[index_.slot(q_[j])];
  }

 private:
  // L^p, each computed once (the same bits as computing it anew).
  double power(Value L) {
    while (Value(powers_.size()) <= L) powers_.push_back(std::pow(double(powers_.size()), p_));
    return powers_[L];
  }

  const Index& index_;
  std::span<const int> q_;
  double p_;
  std::vector<double> sums_, powers_;
};

// The run of period d from a, known to reach a + steps * d, walked to its end.
template <class Index>
Run runFrom(const Index& index, Value a, Value steps, Value d) {
  while (index.contains(a + (steps + 1) * d)) ++steps;
  return {a, steps};
}

void denseWeights(std::span<const int> q, int m, double p, double* out) {
  const DenseIndex index(q);
  const Value span = Value(q.back()) - q.front();
  PeriodSums<DenseIndex> sums(index, q, p);
  std::vector<Run> runs;
  for (Value d = 1; d * m <= span; ++d) {
    runs.clear();
    index.forEachStart(d, m, [&](Value a) { runs.push_back(runFrom(index, a, m, d)); });
    if (!runs.empty()) sums.add(d, runs);
  }
  sums.writeTo(out);
}

// Visits the pairs of onsets by ascending difference (each onset's next
// partner in a heap), so only differences that occur are periods.
void sparseWeights(std::span<const int> q, int m, double p, double* out) {
  const HashIndex index(q);
  const Value span = Value(q.back()) - q.front();
  PeriodSums<HashIndex> sums(index, q, p);
  struct Pair {
    Value d;
    std::size_t i, j;
    bool operator>(const Pair& o) const { return d > o.d; }
  };
  std::priority_queue<Pair, std::vector<Pair>, std::greater<>> pairs;
  const auto offer = [&](std::size_t i, std::size_t j) {
    if (j < q.size() && (Value(q[j]) - q[i]) * m <= span) pairs.push({Value(q[j]) - q[i], i, j});
  };
  for (std::size_t i = 0; i + 1 < q.size(); ++i) offer(i, i + 1);
  std::vector<Run> runs;
  while (!pairs.empty()) {
    const Value d = pairs.top().d;
    runs.clear();
    while (!pairs.empty() && pairs.top().d == d) {
      const Pair pair = pairs.top();
      pairs.pop();
      if (!index.contains(q[pair.i] - d))
        if (const Run run = runFrom(index, q[pair.i], 1, d); run.L >= m) runs.push_back(run);
      offer(pair.i, pair.j + 1);
    }
    if (!runs.empty()) sums.add(d, runs);
  }
  sums.writeTo(out);
}

}  // namespace

void runWeights(std::span<const int> q, int m, double p, double* out) {
  std::fill(out, out + q.size(), 0.0);
  if (q.empty() || Value(q.back()) - q.front() < m) return;
  // The bitset and the sums by value cost about 8 bytes per value of the span.
  if (Value(q.back()) - q.front() <= 16 * Value(q.size()) + 4096)
    denseWeights(q, m, p, out);
  else
    sparseWeights(q, m, p, out);
}

double runWeight(std::span<const int> q, std::size_t i, int m, double p) {
  const SortedIndex index(q);
  const Value v = q[i], span = Value(q.back()) - q.front();
  constexpr Value none = INT64_MAX;
  double sum = 0;
  // The periods through q[i] are its distances to the other onsets: the later
  // and the earlier ones, each ascending, merged.
  std::size_t later = i + 1, earlier = i;
  for (;;) {
    const Value forward = later < q.size() ? q[later] - v : none;
    const Value backward = earlier > 0 ? v - q[earlier - 1] : none;
    const Value d = std::min(forward, backward);
    if (d == none || d * m > span) break;
    later += forward == d;
    earlier -= backward == d;
    Value back = 0;
    while (index.contains(v - (back + 1) * d)) ++back;
    Run run[1] = {runFrom(index, v - back * d, back, d)};
    if (run[0].L >= m && keepMaximal(index, q, d, std::span<Run>(run)) == 1)
      sum += std::pow(double(run[0].L), p);
  }
  return sum;
}

}  // namespace metric
