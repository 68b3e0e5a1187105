#pragma once
// Runs a callable when the scope that holds it ends, by return or by throw:
// the one way this code base restores a depth, a flag or a setting. Made with
// scopeExit([&] { ... }); release() keeps the callable from running.

#include <type_traits>
#include <utility>

namespace ns {

template <class F>
class [[nodiscard]] ScopeExit {
 public:
  explicit ScopeExit(F f) : f_(std::move(f)) {}
  ~ScopeExit() {
    if (engaged_) f_();
  }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

  void release() { engaged_ = false; }

 private:
  F f_;
  bool engaged_ = true;
};

template <class F>
[[nodiscard]] ScopeExit<std::decay_t<F>> scopeExit(F&& f) {
  return ScopeExit<std::decay_t<F>>(std::forward<F>(f));
}

}  // namespace ns
