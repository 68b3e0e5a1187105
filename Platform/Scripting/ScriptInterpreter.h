#pragma once
// The script interpreter (class "ScriptInterpreter"): one sandboxed Lua state
// that knows objects under identifiers ("ombretteDriver", "distributor",
// and "sys", the system object) and reaches every object only through its
// named operations (see ScriptBridge.h).
//
// execute: answers the chunk's first result, or a ScriptError with the
// message, the chunk's name and line, and the call stack; errors also go to
// the output, which is the console when a view installed one, else the log.
// A run can be stopped: about every 20 ms, and at once on a stop request
// from the running thread, a one-shot hook (ScriptInterrupt.h) asks the pause
// hook (the view lets the interface repaint there) and then fails the script
// with "interrupted" at its line when a stop was requested. After a stop
// request the hook fires at every instruction and raises again each time, so
// no pcall can swallow it, until the outermost run returns.
//
// A script may close what owns the interpreter (its driver, its console):
// the interpreter and its owner live until the outermost run returns.

#include <pthread.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Platform/Foundation/Dictionary.h"
#include "Platform/Scripting/LuaState.h"

namespace ns::script {

class ScriptSystem;

// What a block or the system object keeps of its interpreter: cleared when
// the interpreter goes, so nothing touches a closed state.
struct InterpreterLink {
  class ScriptInterpreter* interpreter = nullptr;
};

class ScriptInterpreter : public Object {
  NS_CLASS(ScriptInterpreter)
 public:
  explicit ScriptInterpreter(std::size_t memoryCap = LuaState::defaultMemoryCap);
  ~ScriptInterpreter() override;

  // No journal is ever written; the setting is kept for callers that ask.
  void setShouldJournal(bool on) { shouldJournal_ = on; }
  bool shouldJournal() const { return shouldJournal_; }

  void setObjectForIdentifier(Object* object, const std::string& identifier);
  // The object bound to the identifier ("sys" is the system object).
  Ref<Object> objectForIdentifierFound(const std::string& identifier, bool* found = nullptr);
  // By name: the found flag, an out-parameter, is ignored.
  Ref<Object> objectForIdentifierFound(const std::string& identifier, Object* found) {
    return objectForIdentifierFound(identifier);
  }
  ScriptSystem& system() const { return *system_; }

  Ref<Object> execute(std::string_view text);

  // Output of print and of errors.
  void setOutput(std::function<void(std::string_view)> output) { output_ = std::move(output); }
  void write(std::string_view text) const;

  // Interruption.
  void setPauseHook(std::function<void()> pause) { pause_ = std::move(pause); }
  // Arms the hook at once when called on the thread of the run under way.
  void requestStop();
  bool stopRequested() const { return stopRequested_; }
  bool isRunning() const { return runDepth_ > 0; }
  // For C code that runs long on the thread L (pattern matching): lets the
  // pause hook run and answers whether a stop was requested; once one was,
  // the hook fires at every instruction of L.
  bool shouldStop(lua_State* L) noexcept;

  // The object that owns the interpreter (the console), kept alive with the
  // interpreter while a run is under way; it clears itself as it goes.
  void setOwner(Object* owner) { owner_ = owner; }
  // Held by every entry into a run (execute, a block's evaluation).
  struct KeepAlive {
    Ref<Object> owner;
    Ref<ScriptInterpreter> self;
  };
  KeepAlive keepAlive() { return {Ref<Object>(owner_), Ref<ScriptInterpreter>(this)}; }

  // Runs the function below nargs arguments on the running thread's stack
  // in protected mode with the hook armed; answers its one result (left on
  // the stack) or raises ns::Exception "ScriptError" with the message and
  // its line.
  void call(int nargs);
  // Compiles text as a chunk named name onto the running thread's stack;
  // raises "ScriptError" when it does not compile.
  void load(std::string_view text, const char* name);

  lua_State* state() const { return lua_.get(); }
  // The thread that runs (LuaState::running): what C++ pushes onto and calls.
  lua_State* running() const { return lua_.running(); }
  const std::shared_ptr<InterpreterLink>& link() const { return link_; }
  static ScriptInterpreter& of(lua_State* L);
  // Called by the interrupt hook while a script runs.
  void pause();

 private:
  struct Failure {
    std::string message;
    std::string traceback;
  };
  // Runs a protected call; on failure answers what went wrong.
  bool protectedCall(int nargs, Failure& failure);

  LuaState lua_;
  std::shared_ptr<InterpreterLink> link_;
  Ref<ScriptSystem> system_;
  Ref<Dictionary> identifiers_ = Dictionary::mutableDictionary();
  std::function<void(std::string_view)> output_;
  std::function<void()> pause_;
  Object* owner_ = nullptr;
  bool shouldJournal_ = true;
  std::atomic<bool> stopRequested_ = false;
  int runDepth_ = 0;
  pthread_t runThread_{};  // the thread of the outermost run
  std::int64_t lastPause_ = 0;
};

}  // namespace ns::script
