#include "Platform/Scripting/ScriptInterrupt.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>
#include <vector>

namespace ns::script::interrupt {
namespace {

constexpr auto tick = std::chrono::milliseconds(20);
// Ticks without a script before the timer sleeps until the next one starts;
// scripts started often (blocks called from C++) then find it awake.
constexpr int idleTicks = 50;

std::atomic<lua_Hook> hook_{nullptr};

// The Lua thread executing on this thread: written here, and read by the
// signal handler, which interrupts this same thread.
thread_local lua_State* volatile executing = nullptr;

void arm(lua_State* L) { lua_sethook(L, hook_.load(std::memory_order_relaxed), LUA_MASKCOUNT, 1); }

void onSignal(int) {
  if (lua_State* L = executing) arm(L);
}

class Timer {
 public:
  static Timer& shared() {
    static Timer timer;
    return timer;
  }

  void add(pthread_t thread) {
    const std::lock_guard lock(mutex_);
    threads_.push_back(thread);
    if (asleep_) woken_.notify_one();
  }

  void remove(pthread_t thread) {
    const std::lock_guard lock(mutex_);
    const auto at = std::find_if(threads_.begin(), threads_.end(),
                                 [thread](pthread_t t) { return pthread_equal(t, thread); });
    if (at != threads_.end()) threads_.erase(at);
  }

  ~Timer() {
    {
      const std::lock_guard lock(mutex_);
      quit_ = true;
    }
    woken_.notify_one();
    worker_.join();
  }

 private:
  Timer() : signal_(SIGRTMIN + 4) {
    struct sigaction action {};
    action.sa_handler = onSignal;
    action.sa_flags = SA_RESTART;  // system calls the signal meets go on
    sigemptyset(&action.sa_mask);
    sigaction(signal_, &action, nullptr);
    worker_ = std::thread([this] { run(); });
  }

  void run() {
    std::unique_lock lock(mutex_);
    int idle = 0;
    while (!quit_) {
      if (!threads_.empty()) {
        idle = 0;
      } else if (++idle > idleTicks) {
        asleep_ = true;
        woken_.wait(lock, [this] { return quit_ || !threads_.empty(); });
        asleep_ = false;
        idle = 0;
      }
      woken_.wait_for(lock, tick, [this] { return quit_; });
      for (pthread_t thread : threads_) pthread_kill(thread, signal_);
    }
  }

  const int signal_;
  std::mutex mutex_;
  std::condition_variable woken_;
  std::vector<pthread_t> threads_;  // one entry per run under way
  bool asleep_ = false;
  bool quit_ = false;
  std::thread worker_;
};

void carryHook(lua_State* from, lua_State* to) {
  if (lua_gethook(from)) arm(to);
}

// Lua's own resume of co with narg arguments from L, co executing meanwhile:
// answers the number of results moved to L, or -1 with the error on L.
int resumeFollowed(lua_State* L, lua_State* co, int narg) {
  if (!lua_checkstack(co, narg)) {
    lua_pushliteral(L, "too many arguments to resume");
    return -1;
  }
  lua_xmove(L, co, narg);
  int status = LUA_OK;
  int results = 0;
  {
    const Executing on(co);
    carryHook(L, co);
    status = lua_resume(co, L, narg, &results);
  }
  carryHook(co, L);
  if (status != LUA_OK && status != LUA_YIELD) {
    lua_xmove(co, L, 1);
    return -1;
  }
  if (!lua_checkstack(L, results + 1)) {
    lua_pop(co, results);
    lua_pushliteral(L, "too many results to resume");
    return -1;
  }
  lua_xmove(co, L, results);
  return results;
}

int resume(lua_State* L) {
  lua_State* co = lua_tothread(L, 1);
  luaL_argexpected(L, co, 1, "coroutine");
  const int results = resumeFollowed(L, co, lua_gettop(L) - 1);
  lua_pushboolean(L, results >= 0);
  if (results < 0) {
    lua_insert(L, -2);
    return 2;
  }
  lua_insert(L, -(results + 1));
  return results + 1;
}

int wrapped(lua_State* L) {
  lua_State* co = lua_tothread(L, lua_upvalueindex(1));
  const int results = resumeFollowed(L, co, lua_gettop(L));
  if (results >= 0) return results;
  int status = lua_status(co);
  if (status != LUA_OK && status != LUA_YIELD) {
    {
      const Executing on(co);  // its to-be-closed variables close there
      status = lua_resetthread(co);
    }
    lua_xmove(co, L, 1);
  }
  if (status != LUA_ERRMEM && lua_type(L, -1) == LUA_TSTRING) {
    luaL_where(L, 1);
    lua_insert(L, -2);
    lua_concat(L, 2);
  }
  return lua_error(L);
}

int wrap(lua_State* L) {
  luaL_checktype(L, 1, LUA_TFUNCTION);
  lua_State* co = lua_newthread(L);
  lua_pushvalue(L, 1);
  lua_xmove(L, co, 1);
  lua_pushcclosure(L, wrapped, 1);
  return 1;
}

// coroutine.close over the one it replaces (upvalue 1): the to-be-closed
// variables' handlers run on the coroutine, which executes meanwhile.
int close(lua_State* L) {
  lua_State* co = lua_tothread(L, 1);
  luaL_argexpected(L, co, 1, "coroutine");
  // The refusals here, so that their texts keep the script's position.
  lua_Debug frame;
  if (co == L) return luaL_error(L, "cannot close a running coroutine");
  if (lua_status(co) == LUA_OK && lua_getstack(co, 0, &frame))
    return luaL_error(L, "cannot close a normal coroutine");
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  int status = LUA_OK;
  {
    const Executing on(co);
    carryHook(L, co);
    status = lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
  }
  carryHook(co, L);
  if (status != LUA_OK) return lua_error(L);
  return lua_gettop(L);
}

}  // namespace

void setHook(lua_Hook hook) { hook_.store(hook, std::memory_order_relaxed); }

Executing::Executing(lua_State* L) : previous_(executing) { executing = L; }

Executing::~Executing() { executing = previous_; }

Ticking::Ticking() { Timer::shared().add(pthread_self()); }

Ticking::~Ticking() { Timer::shared().remove(pthread_self()); }

void armHere() {
  if (lua_State* L = executing) arm(L);
}

void followCoroutines(lua_State* L) {
  lua_getglobal(L, LUA_COLIBNAME);
  lua_pushcfunction(L, resume);
  lua_setfield(L, -2, "resume");
  lua_pushcfunction(L, wrap);
  lua_setfield(L, -2, "wrap");
  lua_getfield(L, -1, "close");
  lua_pushcclosure(L, close, 1);
  lua_setfield(L, -2, "close");
  lua_pop(L, 1);
}

}  // namespace ns::script::interrupt
