#pragma once
// The notes of a part: made in blocks of a fixed size, where each stays
// while it lives, and listed in their order by a list of places. Adding a
// note moves none already there; sorting and dropping notes reorder the
// places only, never the notes, which reading a score left out of the
// caches. Move-only.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "Platform/MusicNotation/MusicNote.h"

namespace ns {

class NoteBlocks {
 public:
  NoteBlocks() = default;
  NoteBlocks(NoteBlocks&& o) noexcept
      : blocks_(std::move(o.blocks_)),
        order_(std::move(o.order_)),
        made_(std::exchange(o.made_, 0)) {}
  NoteBlocks& operator=(NoteBlocks&& o) noexcept {
    if (this != &o) {
      clear();
      blocks_ = std::move(o.blocks_);
      order_ = std::move(o.order_);
      made_ = std::exchange(o.made_, 0);
    }
    return *this;
  }
  ~NoteBlocks() { clear(); }

  std::size_t size() const { return order_.size(); }
  MusicNote& operator[](std::size_t i) { return *order_[i]; }
  const MusicNote& operator[](std::size_t i) const { return *order_[i]; }

  MusicNote& emplaceBack(int type, double time) {
    if (made_ == blocks_.size() * blockSize) blocks_.push_back(std::unique_ptr<Block>(new Block));
    MusicNote* note = std::construct_at(
        std::launder(reinterpret_cast<MusicNote*>(blocks_[made_ / blockSize]->bytes)) +
            made_ % blockSize,
        type, time);
    ++made_;
    order_.push_back(note);
    return *note;
  }
  // Orders the notes by less; notes it holds equal keep their order.
  template <class Less>
  void stableSort(Less less) {
    std::stable_sort(order_.begin(), order_.end(),
                     [&](const MusicNote* a, const MusicNote* b) { return less(*a, *b); });
  }
  // Drops the notes at those indexes (rising); the others keep their order.
  void erase(std::span<const std::uint32_t> rising) {
    std::size_t kept = rising.empty() ? order_.size() : rising.front();
    for (std::size_t k = 0; k < rising.size(); ++k) {
      std::destroy_at(order_[rising[k]]);
      const std::size_t next = k + 1 < rising.size() ? rising[k + 1] : order_.size();
      for (std::size_t i = rising[k] + 1; i < next; ++i) order_[kept++] = order_[i];
    }
    order_.resize(kept);
  }

 private:
  static constexpr std::size_t blockSize = 256;
  struct Block {
    alignas(MusicNote) std::byte bytes[blockSize * sizeof(MusicNote)];
  };
  void clear() {
    for (MusicNote* note : order_) std::destroy_at(note);
    order_.clear();
    blocks_.clear();
    made_ = 0;
  }

  std::vector<std::unique_ptr<Block>> blocks_;
  std::vector<MusicNote*> order_;  // the notes living, in their order
  std::size_t made_ = 0;           // places taken in the blocks, dropped notes' too
};

}  // namespace ns
