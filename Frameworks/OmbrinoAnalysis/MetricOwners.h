#pragma once
// Move-only owners of the metric records (MetricWeights.h): each holds one
// record and releases its array once. take() hands the record to a call that
// takes over its array (ExtWeightPoint, ExtWeightList) and holds the answer;
// a call that raises leaves the owner as it was.

#include <cstddef>
#include <utility>
#include <vector>

#include "Frameworks/OmbrinoAnalysis/MetricWeights.h"

template <class Record, void (*Release)(Record*)>
class MetricOwner {
 public:
  MetricOwner() = default;
  explicit MetricOwner(Record record) : record_(record) {}
  MetricOwner(MetricOwner&& other) noexcept : record_(std::exchange(other.record_, Record{})) {}
  MetricOwner& operator=(MetricOwner&& other) noexcept {
    if (this != &other) {
      Release(&record_);
      record_ = std::exchange(other.record_, Record{});
    }
    return *this;
  }
  MetricOwner(const MetricOwner&) = delete;
  MetricOwner& operator=(const MetricOwner&) = delete;
  ~MetricOwner() { Release(&record_); }

  // The record, lent: what it points to stays this owner's.
  const Record& get() const { return record_; }
  Record& get() { return record_; }
  const Record* operator->() const { return &record_; }
  Record* operator->() { return &record_; }

  template <class Call>
  void take(Call&& call) {
    record_ = std::forward<Call>(call)(record_);
  }

 private:
  Record record_{};
};

using QuantListOwner = MetricOwner<QuantList, releaseQuantList>;
using ScaledWeightListOwner = MetricOwner<ScaledWeightList, releaseScaledWeightList>;
using OnsetWeightArrayOwner = MetricOwner<OnsetWeightArray, releaseOnsetWeightArray>;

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
