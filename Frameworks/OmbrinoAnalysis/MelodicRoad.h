#pragma once
// The melodic road under a progress report: motif layers made as genPow
// makes them and weighed as weightedGenMotifList weighs them, while a
// callback sees the fraction done and may stop the work. Stopped, the list
// is as it was; a failed allocation leaves it so too.

#include <cstdint>
#include <functional>
#include <vector>

#include "Frameworks/OmbrinoAnalysis/MelodicWeights.h"

namespace melodic {

// Sees the fraction done (0 to 1); answers true to stop.
using Progress = std::function<bool(double fraction)>;

// The list as M2D_resizeMotifList(ML, K + 1) and genPow(ML, k, span,
// points) for k = 1..K leave it; false when stopped. K < 0 does nothing.
bool makeLayers(M2DMotifList& ML, int K, double span, M2DMotif points, const Progress& progress);
// Presence, content and weight of layers 2 to K; false when stopped.
bool weighLayers(int paradigm, int group, int K, double epsilon, M2DMotifList ML,
                 const Progress& progress);

// E(m) of each motif of a layer of cardinality k: the motifs of the layer
// it relates to, as EpsiCount counts them over the layer, made the way the
// weighting makes them. Every motif has k points and no NaN (else
// std::invalid_argument).
std::vector<std::uint32_t> relativeCounts(int paradigm, int group, double epsilon,
                                          const M2DMotifLayer& layer, int k);

// Calls the progress every few thousand units of work and raises Stopped
// when it asks to stop.
class Ticker {
 public:
  struct Stopped {};
  explicit Ticker(const Progress& progress) : progress_(progress) {}
  void tick(double fraction, std::uint64_t units = 1) {
    done_ += units;
    if (!progress_ || done_ < next_) return;
    next_ = done_ + kEvery;
    if (progress_(fraction < 0 ? 0 : fraction > 1 ? 1 : fraction)) throw Stopped{};
  }

 private:
  static constexpr std::uint64_t kEvery = 1 << 14;
  const Progress& progress_;
  std::uint64_t done_ = 0, next_ = 0;
};

}  // namespace melodic
