#include "Frameworks/Predicates/PredicateStorage.h"

#include <new>
#include <vector>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool pooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool pooled = false;
#else
constexpr bool pooled = true;
#endif
#else
constexpr bool pooled = true;
#endif

constexpr std::size_t granule = 8;  // predicates hold pointers and 64-bit numbers: 8-byte aligned
constexpr std::size_t largestCell = 256;  // bigger objects go to the heap
constexpr std::size_t classes = largestCell / granule;
constexpr std::size_t blockBytes = 256 * 1024;

struct FreeCell {
  FreeCell* next;
};

struct Storage {
  FreeCell* free[classes] = {};
  char* next = nullptr;  // the unused rest of the newest block
  char* end = nullptr;
  std::size_t inUse = 0;
  std::vector<void*> blocks;  // kept for the run
};

Storage& storage() {
  static Storage* s = new Storage();
  return *s;
}

std::size_t classOf(std::size_t size) { return (size + granule - 1) / granule - 1; }

}  // namespace

void* PredicateStorage::allocate(std::size_t size) {
  if (!pooled || size > largestCell) return ::operator new(size);
  Storage& s = storage();
  const std::size_t c = classOf(size);
  const std::size_t cellBytes = (c + 1) * granule;
  s.inUse += cellBytes;
  if (FreeCell* cell = s.free[c]) {
    s.free[c] = cell->next;
    return cell;
  }
  if (static_cast<std::size_t>(s.end - s.next) < cellBytes) {
    // The rest of the old block is too small for this cell: it stays unused.
    s.blocks.push_back(::operator new(blockBytes));
    s.next = static_cast<char*>(s.blocks.back());
    s.end = s.next + blockBytes;
  }
  void* cell = s.next;
  s.next += cellBytes;
  return cell;
}

void PredicateStorage::release(void* cell, std::size_t size) noexcept {
  if (!pooled || size > largestCell) {
    ::operator delete(cell);
    return;
  }
  Storage& s = storage();
  const std::size_t c = classOf(size);
  s.inUse -= (c + 1) * granule;
  s.free[c] = new (cell) FreeCell{s.free[c]};
}

std::size_t PredicateStorage::bytesInUse() { return storage().inUse; }

std::size_t PredicateStorage::bytesOfBlocks() { return storage().blocks.size() * blockBytes; }
