#pragma once
// Names of a score file and what each stands for: an open-addressing table
// that finds a name the text holds without copying it. A reading looks up
// several names for every note, so this is on the reader's hot path.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/MusicNotation/ScorefileLexer.h"

namespace ns {

template <class T>
class ScorefileNameTable {
 public:
  ScorefileNameTable() : slots_(64) {}

  // What the name stands for; null when it stands for nothing yet. The
  // hash is ScorefileToken::hashOf the name.
  T* find(std::string_view name) { return find(name, ScorefileToken::hashOf(name)); }
  T* find(std::string_view name, std::uint64_t h) {
    for (std::size_t i = slotOf(h) & mask();; i = (i + 1) & mask()) {
      Slot& s = slots_[i];
      if (!s.used) return nullptr;
      if (s.hash == h && same(s.name, name)) return &s.value;
    }
  }
  // Counts the changes to the table, so that what a caller keeps of it can
  // tell whether it still holds.
  std::uint64_t version() const { return version_; }
  // Gives the name that meaning, replacing one it had.
  T& insert(std::string_view name, T value) {
    const std::uint64_t h = ScorefileToken::hashOf(name);
    ++version_;
    if (T* found = find(name, h)) return *found = std::move(value);
    if (2 * (used_ + 1) > slots_.size()) grow();
    ++used_;
    return place(h, std::string(name), std::move(value));
  }

 private:
  struct Slot {
    std::uint64_t hash = 0;
    std::string name;
    T value{};
    bool used = false;
  };

  // Short names, the common ones, without a call.
  static bool same(const std::string& a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < b.size(); ++i)
      if (a[i] != b[i]) return false;
    return true;
  }
  std::size_t mask() const { return slots_.size() - 1; }
  static std::size_t slotOf(std::uint64_t h) { return static_cast<std::size_t>(h ^ (h >> 29)); }
  T& place(std::uint64_t h, std::string name, T value) {
    std::size_t i = slotOf(h) & mask();
    while (slots_[i].used) i = (i + 1) & mask();
    slots_[i] = Slot{h, std::move(name), std::move(value), true};
    return slots_[i].value;
  }
  void grow() {
    std::vector<Slot> old(2 * slots_.size());
    old.swap(slots_);
    for (Slot& s : old)
      if (s.used) place(s.hash, std::move(s.name), std::move(s.value));
  }

  std::vector<Slot> slots_;  // a power of two long, at most half full
  std::size_t used_ = 0;
  std::uint64_t version_ = 0;
};

}  // namespace ns
