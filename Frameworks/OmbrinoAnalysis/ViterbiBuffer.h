#pragma once
// A zero-filled array of plain values allocated through viterbiCalloc, that
// knows its length and frees itself. An allocation that failed (and was
// logged) leaves the buffer empty, so a size check catches it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <type_traits>

extern "C" {
// Zero-filled memory of count * size bytes that the caller frees with free,
// or null after logging "viterbiCalloc Could not allocate %lu times %lu bytes".
// A request of 0 bytes answers a block of one byte.
void* viterbiCalloc(std::uint64_t count, std::uint64_t size);
}

template <class E>
class ViterbiBuffer {
  static_assert(std::is_trivial_v<E>, "zero bytes must be a valid value");

 public:
  ViterbiBuffer() = default;
  static ViterbiBuffer allocate(std::size_t count) {
    ViterbiBuffer buffer;
    if (count == 0) return buffer;
    buffer.p_.reset(static_cast<E*>(viterbiCalloc(count, sizeof(E))));
    if (buffer.p_) buffer.n_ = count;
    return buffer;
  }

  std::size_t size() const { return n_; }
  bool empty() const { return n_ == 0; }
  explicit operator bool() const { return n_ != 0; }
  E* data() { return p_.get(); }
  const E* data() const { return p_.get(); }
  E& operator[](std::size_t i) { return p_[i]; }
  const E& operator[](std::size_t i) const { return p_[i]; }
  std::span<E> span() { return {p_.get(), n_}; }
  std::span<const E> span() const { return {p_.get(), n_}; }

 private:
  struct Free {
    void operator()(E* p) const { std::free(p); }
  };
  std::unique_ptr<E[], Free> p_;
  std::size_t n_ = 0;
};
