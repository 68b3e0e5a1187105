#pragma once
// Move-only owners of the metric records (MetricWeights.h): each holds one
// record and releases its array once (RecordOwner.h); take() serves the calls
// that take over an array (ExtWeightPoint, ExtWeightList).

#include <cstddef>
#include <utility>
#include <vector>

#include "Frameworks/OmbrinoAnalysis/MetricWeights.h"
#include "Frameworks/OmbrinoAnalysis/RecordOwner.h"

using QuantListOwner = RecordOwner<QuantList, releaseQuantList>;
using ScaledWeightListOwner = RecordOwner<ScaledWeightList, releaseScaledWeightList>;
using OnsetWeightArrayOwner = RecordOwner<OnsetWeightArray, releaseOnsetWeightArray>;

// Scaled weight lists side by side, as UniDistributor takes them; each list's
// array is released once.
class ScaledWeightLists {
 public:
  ScaledWeightLists() = default;
  ScaledWeightLists(ScaledWeightLists&&) noexcept = default;
  ScaledWeightLists& operator=(ScaledWeightLists&& other) noexcept {
    if (this != &other) {
      releaseAll();
      lists_ = std::move(other.lists_);
    }
    return *this;
  }
  ScaledWeightLists(const ScaledWeightLists&) = delete;
  ScaledWeightLists& operator=(const ScaledWeightLists&) = delete;
  ~ScaledWeightLists() { releaseAll(); }

  // Takes over the list's array.
  void add(ScaledWeightListOwner list) {
    lists_.reserve(lists_.size() + 1);
    lists_.push_back(std::exchange(list.get(), ScaledWeightList{}));
  }
  ScaledWeightList* data() { return lists_.data(); }
  std::size_t size() const { return lists_.size(); }
  const ScaledWeightList& operator[](std::size_t k) const { return lists_[k]; }

 private:
  void releaseAll() {
    for (ScaledWeightList& list : lists_) releaseScaledWeightList(&list);
    lists_.clear();
  }
  std::vector<ScaledWeightList> lists_;
};
