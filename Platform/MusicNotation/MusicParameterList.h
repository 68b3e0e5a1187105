#pragma once
// The parameters of a note: values by number, kept in rising numbers. The
// first few live in the list itself, so that a common note takes no memory
// of its own for them; a parameter takes 16 bytes.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "Platform/MusicNotation/MusicValue.h"

namespace ns {

struct MusicParameter {
  int number = 0;
  MusicValue value;
};
static_assert(sizeof(MusicParameter) == 16);

class MusicParameterList {
 public:
  MusicParameterList() = default;
  MusicParameterList(const MusicParameterList& o);
  MusicParameterList(MusicParameterList&&) noexcept = default;
  MusicParameterList& operator=(MusicParameterList&&) noexcept = default;
  MusicParameterList& operator=(const MusicParameterList& o) {
    return *this = MusicParameterList(o);
  }
  ~MusicParameterList() = default;

  std::span<const MusicParameter> all() const {
    return heap_ ? std::span<const MusicParameter>(*heap_)
                 : std::span<const MusicParameter>(inline_, count_);
  }
  std::size_t size() const { return all().size(); }
  bool empty() const { return size() == 0; }

  const MusicValue* find(int number) const;
  // Sets the value of that number, replacing a value it had. A number above
  // those there, as a reader gives them, is added without a search.
  void set(int number, MusicValue value) {
    if (!heap_ && count_ < inlineCapacity && (count_ == 0 || inline_[count_ - 1].number < number)) {
      inline_[count_].number = number;
      inline_[count_].value = std::move(value);
      ++count_;
      return;
    }
    insert(number, std::move(value));
  }
  void remove(int number);
  // Room for the values of count numbers in a list that has none, to be
  // set in place, the numbers rising and each once.
  std::span<MusicParameter> places(std::size_t count) {
    assert(empty());
    if (count > inlineCapacity) return placesOnHeap(count);
    count_ = static_cast<std::uint8_t>(count);
    return {inline_, count};
  }

 private:
  static constexpr std::size_t inlineCapacity = 4;
  void insert(int number, MusicValue value);
  std::span<MusicParameter> placesOnHeap(std::size_t count);
  std::span<MusicParameter> mutableAll() {
    return heap_ ? std::span<MusicParameter>(*heap_) : std::span<MusicParameter>(inline_, count_);
  }

  MusicParameter inline_[inlineCapacity];
  // All the values, once there are more than inline_ holds; rare, so kept
  // out of the note.
  std::unique_ptr<std::vector<MusicParameter>> heap_;
  std::uint8_t count_ = 0;  // of inline_, while the values live there
};

}  // namespace ns
