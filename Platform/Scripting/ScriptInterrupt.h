#pragma once
// Stopping scripts without a Lua hook set while they run, since Lua takes its
// slow instruction path whenever one is. A timer thread signals every thread
// that runs a script about every 20 ms; the signal arms a one-shot count hook
// on the Lua thread executing there, which polls and removes itself, as Lua's
// own stand-alone interpreter does for its interrupt. Coroutines resumed by
// scripts count as the executing Lua thread while they run.

#include <lua.hpp>

namespace ns::script::interrupt {

// The hook the timer and armHere arm (one for the process).
void setHook(lua_Hook hook);

// While alive, L is the Lua thread executing on this thread.
class Executing {
 public:
  explicit Executing(lua_State* L);
  ~Executing();
  Executing(const Executing&) = delete;
  Executing& operator=(const Executing&) = delete;

 private:
  lua_State* previous_;
};

// While alive, the timer signals this thread.
class Ticking {
 public:
  Ticking();
  ~Ticking();
  Ticking(const Ticking&) = delete;
  Ticking& operator=(const Ticking&) = delete;
};

// Arms the hook once on the Lua thread executing on this thread, if any.
void armHere();

// Replaces coroutine.resume, wrap and close in L by versions that make the
// coroutine the executing thread while it runs (close keeps the one it
// replaces), and carry an armed hook across each switch, so a stop is seen
// on whichever thread runs.
void followCoroutines(lua_State* L);

}  // namespace ns::script::interrupt
