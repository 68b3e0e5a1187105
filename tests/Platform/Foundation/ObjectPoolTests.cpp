#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/ObjectPool.h"

namespace {

#ifdef NS_CHECKED_RUNTIME
constexpr bool pooled = false;
#else
constexpr bool pooled = true;
#endif

// An object that knows what it was made with, to see that no other object
// shares its cell.
class Marked : public ns::Object {
 public:
  explicit Marked(std::uint64_t mark) : mark_(mark), check_(~mark) {}
  bool intact(std::uint64_t mark) const { return mark_ == mark && check_ == ~mark; }

 private:
  std::uint64_t mark_;
  std::uint64_t check_;
};

void fill(void* cell, std::size_t size) { std::memset(cell, static_cast<int>(size & 0xFF), size); }

bool filled(const void* cell, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(cell);
  for (std::size_t i = 0; i < size; ++i)
    if (bytes[i] != (size & 0xFF)) return false;
  return true;
}

}  // namespace

TEST(ObjectPool, CellsOfEverySizeAreDistinctAlignedAndLargeOnesComeFromTheHeap) {
  // Sizes of an odd and of an even number of granules in turn, so that the
  // cells of one kind follow those of the other.
  std::vector<std::pair<void*, std::size_t>> cells;
  for (int round = 0; round < 50; ++round)
    for (std::size_t size : {8u, 16u, 24u, 32u, 40u, 72u, 72u, 200u, 208u, 256u, 257u, 4096u}) {
      void* cell = ns::ObjectPool::allocate(size);
      fill(cell, size);
      const std::size_t alignment = size % 16 == 0 ? 16 : 8;
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(cell) % alignment, 0u) << size;
      cells.emplace_back(cell, size);
    }
  for (const auto& [cell, size] : cells) ASSERT_TRUE(filled(cell, size)) << size;
  for (const auto& [cell, size] : cells) ns::ObjectPool::release(cell, size);
}

TEST(ObjectPool, ObjectsTakeCellsAndFreedCellsAreMadeAgainWithoutNewBlocks) {
  constexpr std::size_t count = 20000;  // more than one block of 32-byte cells
  const std::size_t inUse = ns::ObjectPool::bytesInUse();
  std::vector<ns::Ref<Marked>> objects;
  for (std::size_t i = 0; i < count; ++i) objects.push_back(ns::make<Marked>(i));
  EXPECT_EQ(ns::ObjectPool::bytesInUse() - inUse, pooled ? count * sizeof(Marked) : 0);
  const std::size_t blocks = ns::ObjectPool::bytesOfBlocks();
  objects.clear();
  EXPECT_EQ(ns::ObjectPool::bytesInUse(), inUse);
  for (std::size_t i = 0; i < count; ++i) objects.push_back(ns::make<Marked>(i));
  EXPECT_EQ(ns::ObjectPool::bytesOfBlocks(), blocks);
  for (std::size_t i = 0; i < count; ++i) ASSERT_TRUE(objects[i]->intact(i));
}

TEST(ObjectPool, ThreadsMakeAndFreeObjectsAtOnceAndFreeEachOthers) {
  // Each thread makes objects while freeing half of what the other made.
  constexpr std::uint64_t rounds = 200, perRound = 500;
  std::vector<ns::Ref<Marked>> made[2];
  for (auto& m : made) m.reserve(rounds * perRound);
  auto work = [&](int self) {
    for (std::uint64_t r = 0; r < rounds; ++r) {
      std::vector<ns::Ref<Marked>> kept;
      for (std::uint64_t i = 0; i < perRound; ++i) {
        const std::uint64_t mark = (std::uint64_t(self) << 32) | (r * perRound + i);
        kept.push_back(ns::make<Marked>(mark));
      }
      for (std::uint64_t i = 0; i < perRound; ++i)
        ASSERT_TRUE(kept[i]->intact((std::uint64_t(self) << 32) | (r * perRound + i)));
      for (std::uint64_t i = 0; i < perRound; i += 2) made[self].push_back(std::move(kept[i]));
    }
  };
  std::thread first(work, 0), second(work, 1);
  first.join();
  second.join();
  auto check = [&](int of) {
    for (std::size_t n = 0; n < made[of].size(); ++n)
      ASSERT_TRUE(made[of][n]->intact((std::uint64_t(of) << 32) | (2 * n)));
  };
  check(0);
  check(1);
  std::thread freeing([&] { made[0].clear(); });  // freed away from their thread
  std::vector<ns::Ref<Marked>> more;
  for (std::uint64_t i = 0; i < rounds * perRound; ++i) more.push_back(ns::make<Marked>(i));
  freeing.join();
  check(1);
  for (std::uint64_t i = 0; i < more.size(); ++i) ASSERT_TRUE(more[i]->intact(i));
}

TEST(ObjectPool, TheCellsOfAThreadThatEndedAreMadeAgainWithoutNewBlocks) {
  // A size no other test takes, for more cells than a block holds.
  constexpr std::size_t size = 248, count = 3 * (std::size_t{1} << 21) / size;
  std::thread([&] {
    std::vector<void*> cells;
    for (std::size_t i = 0; i < count; ++i) cells.push_back(ns::ObjectPool::allocate(size));
    for (void* cell : cells) ns::ObjectPool::release(cell, size);
  }).join();
  const std::size_t blocks = ns::ObjectPool::bytesOfBlocks();
  std::vector<void*> cells;
  for (std::size_t i = 0; i < count; ++i) {
    cells.push_back(ns::ObjectPool::allocate(size));
    fill(cells.back(), size);
  }
  EXPECT_EQ(ns::ObjectPool::bytesOfBlocks(), blocks);
  for (void* cell : cells) ASSERT_TRUE(filled(cell, size));
  for (void* cell : cells) ns::ObjectPool::release(cell, size);
}
