#include "Platform/Scripting/ScriptInterpreter.h"

#include <chrono>
#include <optional>

#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/ScopeExit.h"
#include "Platform/Scripting/ScriptBridge.h"
#include "Platform/Scripting/ScriptError.h"
#include "Platform/Scripting/ScriptInterrupt.h"
#include "Platform/Scripting/ScriptSystem.h"

namespace ns::script {

NS_REGISTER_CLASS_WITH(ScriptInterpreter, Object, 0, [](Class& c) {
  NS_OPERATION(c, "setShouldJournal:", &ScriptInterpreter::setShouldJournal);
  NS_OPERATION(c, "shouldJournal", &ScriptInterpreter::shouldJournal);
  NS_OPERATION(c, "setObject:forIdentifier:", &ScriptInterpreter::setObjectForIdentifier);
  NS_OPERATION(c, "objectForIdentifier:found:",
               static_cast<Ref<Object> (ScriptInterpreter::*)(const std::string&, Object*)>(
                   &ScriptInterpreter::objectForIdentifierFound));
  NS_OPERATION(c, "execute:", &ScriptInterpreter::execute);
  NS_OPERATION(c, "requestStop", &ScriptInterpreter::requestStop);
})

namespace {

// The interface repaints at most this often while a script runs (the
// interrupt timer looks in about every 20 ms).
constexpr std::int64_t pauseIntervalMs = 30;

std::int64_t nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The message handler of every protected call: the message followed by the
// call stack.
int addTraceback(lua_State* L) {
  const char* message = lua_tostring(L, 1);
  if (!message) message = luaL_tolstring(L, 1, nullptr);
  luaL_traceback(L, L, message, 1);
  return 1;
}

void pauseOrStop(lua_State* L, lua_Debug*);

// The hook at every instruction: a pcall that caught the stop is left at
// once, and so on outwards.
void armStop(lua_State* L) { lua_sethook(L, pauseOrStop, LUA_MASKCOUNT, 1); }

// The one-shot hook the interrupt timer arms: it polls and removes itself,
// unless a stop was requested (shouldStop then leaves it armed).
void pauseOrStop(lua_State* L, lua_Debug*) {
  ScriptInterpreter& interpreter = ScriptInterpreter::of(L);
  if (!interpreter.isRunning() || !interpreter.shouldStop(L)) {
    lua_sethook(L, nullptr, 0, 0);
    return;
  }
  lua_pushstring(L, "interrupted");
  luaL_where(L, 0);
  lua_insert(L, -2);
  lua_concat(L, 2);
  lua_error(L);
}

}  // namespace

ScriptInterpreter::ScriptInterpreter(std::size_t memoryCap)
    : lua_(memoryCap), link_(std::make_shared<InterpreterLink>(InterpreterLink{this})) {
  *static_cast<ScriptInterpreter**>(lua_getextraspace(lua_.get())) = this;
  installBridge(lua_.get());
  interrupt::setHook(pauseOrStop);
  interrupt::followCoroutines(lua_.get());
  system_ = make<ScriptSystem>(link_);
  setObjectForIdentifier(system_.get(), "sys");
}

ScriptInterpreter::~ScriptInterpreter() {
  // Blocks and system objects that outlive the interpreter must not reach
  // the state, which closes first: what its finalisers release may still
  // reach the members.
  link_->interpreter = nullptr;
  lua_.close();
}

ScriptInterpreter& ScriptInterpreter::of(lua_State* L) {
  return **static_cast<ScriptInterpreter**>(lua_getextraspace(L));
}

void ScriptInterpreter::setObjectForIdentifier(Object* object, const std::string& identifier) {
  if (identifier.empty()) return;
  if (object)
    identifiers_->setObjectForKey(object, identifier);
  else
    identifiers_->removeObjectForKey(String::with(identifier).get());
  lua_State* L = running();
  const auto bridge = LuaState::inBridge(L);
  push(L, object);
  lua_setglobal(L, identifier.c_str());
}

Ref<Object> ScriptInterpreter::objectForIdentifierFound(const std::string& identifier,
                                                        bool* found) {
  Object* o = identifiers_->objectForKey(identifier);
  if (found) *found = o != nullptr;
  return Ref<Object>(o);
}

void ScriptInterpreter::write(std::string_view text) const {
  if (output_)
    output_(text);
  else
    log::info(std::string(text));
}

void ScriptInterpreter::requestStop() {
  stopRequested_ = true;
  // From this thread the script sees it at once; from another, at the next tick.
  if (isRunning() && pthread_equal(runThread_, pthread_self())) interrupt::armHere();
}

bool ScriptInterpreter::shouldStop(lua_State* L) noexcept {
  const auto bridge = LuaState::inBridge(L);
  try {
    pause();
  } catch (...) {
    // Repainting must not end the script.
  }
  if (!stopRequested_) return false;
  armStop(L);
  return true;
}

void ScriptInterpreter::pause() {
  if (!pause_) return;
  const std::int64_t now = nowMs();
  if (now - lastPause_ < pauseIntervalMs) return;
  lastPause_ = now;
  pause_();
}

bool ScriptInterpreter::protectedCall(int nargs, Failure& failure) {
  lua_State* L = running();
  const int base = lua_gettop(L) - nargs;  // the function's place
  {
    const auto bridge = LuaState::inBridge(L);
    lua_pushcfunction(L, addTraceback);
    lua_insert(L, base);
  }
  const bool outermost = runDepth_++ == 0;
  if (outermost) {
    stopRequested_ = false;
    lastPause_ = nowMs();
    runThread_ = pthread_self();
  }
  const auto unwind = scopeExit([this, L, outermost] {
    --runDepth_;
    if (!outermost) return;
    lua_sethook(L, nullptr, 0, 0);  // a hook the timer armed as the run ended
    stopRequested_ = false;
  });
  const int status = [&] {
    const interrupt::Executing on(L);
    std::optional<interrupt::Ticking> ticking;
    if (outermost) ticking.emplace();
    // The interpreter writes and reads number texts by the process locale.
    const CLocaleScope locale;
    return lua_pcall(L, nargs, 1, base);
  }();
  const auto bridge = LuaState::inBridge(L);
  lua_remove(L, base);  // the handler
  if (status == LUA_OK) return true;
  // A memory error skips the handler: its value is Lua's bare text.
  if (status == LUA_ERRMEM) {
    failure.message = outOfMemory;
  } else {
    const char* text = lua_tostring(L, -1);
    failure.traceback = text ? text : "";
    failure.message = failure.traceback.substr(0, failure.traceback.find("\nstack traceback:"));
  }
  lua_pop(L, 1);
  return false;
}

void ScriptInterpreter::call(int nargs) {
  Failure failure;
  if (!protectedCall(nargs, failure)) Exception::raise("ScriptError", failure.message);
}

void ScriptInterpreter::load(std::string_view text, const char* name) {
  lua_State* L = running();
  const auto bridge = LuaState::inBridge(L);
  if (luaL_loadbufferx(L, text.data(), text.size(), name, "t") == LUA_OK) return;
  std::string message = lua_tostring(L, -1);
  lua_pop(L, 1);
  Exception::raise("ScriptError", message);
}

Ref<Object> ScriptInterpreter::execute(std::string_view text) {
  const KeepAlive keep = keepAlive();
  lua_State* L = running();
  const int top = lua_gettop(L);
  Failure failure;
  try {
    load(text, "=script");
  } catch (const Exception& e) {
    failure.message = e.reason();
  }
  if (failure.message.empty() && protectedCall(0, failure)) {
    const auto bridge = LuaState::inBridge(L);
    const auto pop = scopeExit([L, top] { lua_settop(L, top); });
    try {
      return toObject(L, -1);
    } catch (const Exception& e) {  // a result that has no object, or no room
      failure.message = e.reason();
    }
  }
  write(failure.traceback.empty() ? failure.message + "\n" : failure.traceback + "\n");
  return make<ScriptError>(failure.message, failure.traceback);
}

}  // namespace ns::script
