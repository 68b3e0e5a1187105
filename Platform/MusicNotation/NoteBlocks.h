#pragma once
// The notes of a part in blocks of a fixed size: adding a note never moves
// the notes already there, so a part grows at the cost of its new notes only
// and a note stays where it was made. Move-only.

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "Platform/MusicNotation/MusicNote.h"

namespace ns {

class NoteBlocks {
 public:
  NoteBlocks() = default;
  NoteBlocks(NoteBlocks&& o) noexcept
      : blocks_(std::move(o.blocks_)), size_(std::exchange(o.size_, 0)) {}
  NoteBlocks& operator=(NoteBlocks&& o) noexcept {
    if (this != &o) {
      shrink(0);
      blocks_ = std::move(o.blocks_);
      size_ = std::exchange(o.size_, 0);
    }
    return *this;
  }
  ~NoteBlocks() { shrink(0); }

  std::size_t size() const { return size_; }
  MusicNote& operator[](std::size_t i) { return *at(i); }
  const MusicNote& operator[](std::size_t i) const { return *at(i); }

  // Starts fetching the note at i (below size) into the caches.
  void prefetch(std::size_t i) const {
    const auto* bytes = reinterpret_cast<const std::byte*>(at(i));
    for (std::size_t line = 0; line < sizeof(MusicNote); line += 64)
      __builtin_prefetch(bytes + line);
    __builtin_prefetch(bytes + sizeof(MusicNote) - 1);
  }

  MusicNote& emplaceBack(int type, double time) {
    if (size_ == blocks_.size() * blockSize) blocks_.push_back(std::unique_ptr<Block>(new Block));
    MusicNote* note = std::construct_at(at(size_), type, time);
    ++size_;
    return *note;
  }
  // Keeps the first count notes.
  void shrink(std::size_t count) {
    for (; size_ > count; --size_) std::destroy_at(at(size_ - 1));
  }

 private:
  static constexpr std::size_t blockSize = 256;
  struct Block {
    alignas(MusicNote) std::byte bytes[blockSize * sizeof(MusicNote)];
  };
  MusicNote* at(std::size_t i) const {
    return std::launder(reinterpret_cast<MusicNote*>(blocks_[i / blockSize]->bytes)) +
           i % blockSize;
  }

  std::vector<std::unique_ptr<Block>> blocks_;
  std::size_t size_ = 0;
};

}  // namespace ns
