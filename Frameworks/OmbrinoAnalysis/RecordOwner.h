#pragma once
// A move-only owner of one record of the analysis kernels, whose arrays it
// releases once with the record's release function. take() hands the record
// to a call that takes over its arrays (and may answer their replacement)
// and holds the answer; a call that raises leaves the owner as it was.

#include <utility>

template <class Record, void (*Release)(Record*)>
class RecordOwner {
 public:
  RecordOwner() = default;
  explicit RecordOwner(Record record) : record_(record) {}
  RecordOwner(RecordOwner&& other) noexcept : record_(std::exchange(other.record_, Record{})) {}
  RecordOwner& operator=(RecordOwner&& other) noexcept {
    if (this != &other) {
      Release(&record_);
      record_ = std::exchange(other.record_, Record{});
    }
    return *this;
  }
  RecordOwner(const RecordOwner&) = delete;
  RecordOwner& operator=(const RecordOwner&) = delete;
  ~RecordOwner() { Release(&record_); }

  // The record, lent: what it points to stays this owner's.
  const Record& get() const { return record_; }
  Record& get() { return record_; }
  const Record* operator->() const { return &record_; }
  Record* operator->() { return &record_; }

  // Hands the record over; the owner is left empty.
  Record release() { return std::exchange(record_, Record{}); }

  template <class Call>
  void take(Call&& call) {
    record_ = std::forward<Call>(call)(record_);
  }

 private:
  Record record_{};
};
