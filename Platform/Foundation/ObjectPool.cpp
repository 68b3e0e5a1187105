#include "Platform/Foundation/ObjectPool.h"

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include "Platform/Foundation/HugePages.h"

namespace ns {

constinit thread_local ObjectPool::State ObjectPool::state_{};

namespace {
std::atomic<std::size_t> blocksTaken{0};
}  // namespace

// The cells and the rest of the newest block of the threads that ended, until
// a thread that runs short takes them over.
class ObjectPoolHandover {
 public:
  using Pool = ObjectPool;

  static ObjectPoolHandover& shared() {
    static auto* handover = new ObjectPoolHandover();  // outlives every thread
    return *handover;
  }
  bool waiting() const { return waiting_.load(std::memory_order_acquire); }

  // When the thread ends (its thread-local objects go), its lists come here.
  static void enrol() {
    struct Leaving {
      ~Leaving() { shared().takeFrom(Pool::state_); }
    };
    static thread_local Leaving leaving;
    (void)leaving;
    Pool::state_.enrolled = true;
  }

  void takeFrom(Pool::State& s) {
    const std::lock_guard lock(mutex_);
    for (std::size_t c = 0; c < Pool::classes; ++c) {
      Pool::FreeCell* head = std::exchange(s.free[c], nullptr);
      if (!head) continue;
      Pool::FreeCell* tail = head;
      std::size_t n = 1;
      for (; tail->next; tail = tail->next) ++n;
      tail->next = lists_[c].head;
      lists_[c].head = head;
      if (!lists_[c].tail) lists_[c].tail = tail;
      lists_[c].cells += n;
    }
    if (s.high - s.low >= static_cast<std::ptrdiff_t>(Pool::granule))
      rests_.emplace_back(s.low, s.high);
    s.low = s.high = nullptr;
    s.enrolled = false;
    s.retired = true;
    waiting_.store(true, std::memory_order_release);
  }

  // Puts the cells of ended threads before this thread's own.
  void giveLists(Pool::State& s) {
    const std::lock_guard lock(mutex_);
    for (std::size_t c = 0; c < Pool::classes; ++c) {
      List& l = lists_[c];
      if (!l.head) continue;
      l.tail->next = s.free[c];
      s.free[c] = l.head;
      s.carved += l.cells * Pool::bytesOfClass(c);
      l = List{};
    }
    waiting_.store(!rests_.empty(), std::memory_order_release);
  }

  // The rest of an ended thread's block, if there is one.
  bool giveRest(Pool::State& s) {
    const std::lock_guard lock(mutex_);
    if (rests_.empty()) return false;
    s.low = rests_.back().first;
    s.high = rests_.back().second;
    rests_.pop_back();
    waiting_.store(!rests_.empty(), std::memory_order_release);
    return true;
  }

 private:
  struct List {
    Pool::FreeCell* head = nullptr;
    Pool::FreeCell* tail = nullptr;
    std::size_t cells = 0;
  };
  std::mutex mutex_;
  List lists_[Pool::classes];
  std::vector<std::pair<char*, char*>> rests_;
  std::atomic<bool> waiting_{false};
};

void* ObjectPool::allocateFresh(std::size_t size) {
  if (!pooled || size > largestCell) return ::operator new(size);
  State& s = state_;
  const std::size_t c = classOf(size);
  const std::size_t bytes = bytesOfClass(c);
  // A thread whose lists were handed on takes nothing over: it is ending.
  ObjectPoolHandover* handover = s.retired ? nullptr : &ObjectPoolHandover::shared();
  if (handover) {
    if (!s.enrolled) ObjectPoolHandover::enrol();
    if (handover->waiting()) handover->giveLists(s);
    if (FreeCell* cell = s.free[c]) {
      s.free[c] = cell->next;
      return cell;
    }
  }
  if (static_cast<std::size_t>(s.high - s.low) < bytes) {
    // The rest of the old block is too small for this cell: it stays unused.
    const bool rest = handover && handover->waiting() && handover->giveRest(s);
    if (!rest || static_cast<std::size_t>(s.high - s.low) < bytes) {
      s.low = static_cast<char*>(HugePages::allocate(HugePages::pageBytes));
      s.high = s.low + HugePages::pageBytes;
      blocksTaken.fetch_add(1, std::memory_order_relaxed);
    }
  }
  s.carved += bytes;
  if (bytes % 16 == 0) return s.high -= bytes;
  void* cell = s.low;
  s.low += bytes;
  return cell;
}

std::size_t ObjectPool::bytesInUse() {
  std::size_t free = 0;
  for (std::size_t c = 0; c < classes; ++c)
    for (const FreeCell* cell = state_.free[c]; cell; cell = cell->next) free += bytesOfClass(c);
  return state_.carved - free;
}

std::size_t ObjectPool::bytesOfBlocks() {
  return blocksTaken.load(std::memory_order_relaxed) * HugePages::pageBytes;
}

}  // namespace ns
