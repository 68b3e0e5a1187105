// The interpreter through its operations: conversions, sends, the sandbox,
// interruption, memory, blocks and the number class.
#include <gtest/gtest.h>

#include "Platform/Foundation/Foundation.h"
#include "Platform/Scripting/LuaBlock.h"
#include "Platform/Scripting/ScriptError.h"
#include "Platform/Scripting/ScriptInterpreter.h"
#include "Platform/Scripting/ScriptNumber.h"
#include "Platform/Scripting/ScriptSystem.h"

using namespace ns;
using namespace ns::script;

namespace {

struct Console {
  std::string text;
  void attach(ScriptInterpreter& i) {
    i.setOutput([this](std::string_view t) { text += t; });
  }
};

// The error a script ends with, or "" when it succeeded.
std::string errorOf(const Ref<Object>& result) {
  auto* e = as<ScriptError>(result.get());
  return e ? e->message() : "";
}

std::string describe(const Ref<Object>& o) { return o ? o->description() : "nil"; }

}  // namespace

TEST(ScriptInterpreter, ConvertsValuesBothWays) {
  auto interpreter = make<ScriptInterpreter>();
  auto box = Array::mutableArray();
  interpreter->setObjectForIdentifier(box.get(), "box");
  const struct {
    const char* lua;        // a Lua value
    const char* className;  // what it becomes
    const char* text;       // its description
    const char* typeInLua;  // what Lua sees when it comes back
  } cases[] = {
      {"true", "NSNumber", "1", "boolean"},
      {"false", "NSNumber", "0", "boolean"},
      {"42", "NSNumber", "42", "number"},
      {"2.5", "NSNumber", "2.5", "number"},
      {"'caf\xc3\xa9'", "NSString", "caf\xc3\xa9", "string"},
      // Numbers become texts in the C locale whatever the process's locale.
      {"tostring(2.5) .. string.format(' %g', 0.25)", "NSString", "2.5 0.25", "string"},
      {"{1, 'two', 3}", "NSMutableArray", "(1, two, 3)", "userdata"},
      {"{a = 1}", "NSMutableDictionary", "{a = 1; }", "userdata"},
      {"function(a, b) end", "LuaBlock", "", "function"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lua);
    box->removeAllObjects();
    Ref<Object> r = interpreter->execute(std::string("box:addObject_(") + c.lua + ")");
    ASSERT_EQ(errorOf(r), "");
    ASSERT_EQ(box->count(), 1u);
    EXPECT_EQ(box->objectAtIndex(0)->className(), c.className);
    if (*c.text) {
      EXPECT_EQ(box->objectAtIndex(0)->description(), c.text);
    }
    EXPECT_EQ(describe(interpreter->execute("return type(box[1])")), c.typeInLua);
  }
  // nil crosses as nothing; null comes back as nil.
  EXPECT_EQ(interpreter->execute("return nil"), nullptr);
  box->removeAllObjects();
  box->addObject(Null::null());
  EXPECT_EQ(describe(interpreter->execute("return box[1] == nil")), "1");
  // A shared table stays one object; a cycle ends.
  Ref<Object> shared = interpreter->execute("local t = {} ; t.me = t ; return {t, t}");
  auto* pair = as<Array>(shared.get());
  ASSERT_TRUE(pair);
  EXPECT_EQ(pair->objectAtIndex(0), pair->objectAtIndex(1));
  auto* cyclic = as<Dictionary>(pair->objectAtIndex(0));
  ASSERT_TRUE(cyclic);
  EXPECT_EQ(cyclic->objectForKey("me"), cyclic);
  cyclic->removeAllObjects();  // free the cycle
}

TEST(ScriptInterpreter, SendsNamedOperationsAndReportsWhereTheyFail) {
  auto interpreter = make<ScriptInterpreter>();
  Console console;
  console.attach(*interpreter);
  auto d = Dictionary::mutableDictionary();
  interpreter->setObjectForIdentifier(d.get(), "d");
  EXPECT_EQ(errorOf(interpreter->execute("d:setObject_forKey_({3, 4}, 'list')")), "");
  EXPECT_EQ(describe(d->objectForKey("list")), "(3, 4)");
  EXPECT_EQ(describe(interpreter->execute("local l = d.list ; return l[2] + #l + d:count()")), "7");
  EXPECT_EQ(describe(interpreter->execute("return perform(d, 'objectForKey:', 'list')[1]")), "3");
  EXPECT_EQ(describe(interpreter->execute("return respondsTo(d, 'count')")), "1");
  EXPECT_EQ(describe(interpreter->execute("return respondsTo(d, 'noSuch:')")), "0");
  EXPECT_EQ(describe(interpreter->execute("return class('NSMutableArray'):new():count()")), "0");

  const struct {
    const char* script;
    const char* error;
  } failures[] = {
      {"local x = 1\nd:noSuchOperation()",
       "script:2: NSInvalidArgumentException: -[NSMutableDictionary noSuchOperation]: "
       "unrecognized selector sent to instance"},
      {"d:setObject_forKey_(1)",
       "script:1: NSInvalidArgumentException: setObject:forKey: takes 2 arguments, 1 given"},
      {"\n\nlocal a = d.list\nreturn a:objectAtIndex_(9)", "script:4: NSRangeException"},
      {"return class('NoSuchClass'):new()", "script:1: attempt to index a nil value"},
      {"error('boom')", "script:1: boom"},
      {"return 1 +", "script:1: unexpected symbol near <eof>"},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.script);
    console.text.clear();
    Ref<Object> r = interpreter->execute(f.script);
    auto* e = as<ScriptError>(r.get());
    ASSERT_TRUE(e);
    EXPECT_EQ(e->message().rfind(f.error, 0), 0u) << e->message();
    EXPECT_EQ(e->chunkName(), "script");
    EXPECT_NE(console.text.find(e->message()), std::string::npos);
  }
  // The interpreter goes on after every failure.
  EXPECT_EQ(describe(interpreter->execute("return d:count()")), "1");
}

TEST(ScriptInterpreter, ScriptsGetNoFilesProcessesModulesOrBinaryChunks) {
  auto interpreter = make<ScriptInterpreter>();
  for (const char* escape :
       {"io.open('/etc/passwd')", "os.execute('true')", "require('os')", "dofile('/etc/passwd')",
        "loadfile('/etc/passwd')", "debug.getinfo(1)", "package.loadlib('x', 'y')",
        "string.dump(print)", "assert(load('\\27Lua'))()",
        "assert(load(function() return nil end))"}) {
    SCOPED_TRACE(escape);
    EXPECT_NE(errorOf(interpreter->execute(escape)), "");
  }
  EXPECT_EQ(describe(interpreter->execute("return load('return 6 * 7')()")), "42");
}

TEST(ScriptInterpreter, AStopRequestEndsARunawayLoopAtItsLine) {
  auto interpreter = make<ScriptInterpreter>();
  int pauses = 0;
  interpreter->setPauseHook([&] {
    if (++pauses == 2) interpreter->requestStop();
  });
  Ref<Object> r = interpreter->execute("local n = 0\nwhile true do n = n + 1 end");
  EXPECT_EQ(errorOf(r), "script:2: interrupted");
  EXPECT_GE(pauses, 2);
  EXPECT_FALSE(interpreter->isRunning());
  // The next run starts without the old request.
  EXPECT_EQ(describe(interpreter->execute("return 1")), "1");
}

TEST(ScriptInterpreter, ScriptsRunWithoutAHookAndCoroutinesStillStop) {
  auto interpreter = make<ScriptInterpreter>();
  // A hook while the script runs would put Lua on its slow path.
  lua_pushcfunction(interpreter->state(), [](lua_State* L) {
    lua_pushboolean(L, lua_gethook(L) != nullptr);
    return 1;
  });
  lua_setglobal(interpreter->state(), "hooked");
  EXPECT_EQ(describe(interpreter->execute("return hooked()")), "0");
  EXPECT_EQ(
      describe(interpreter->execute("return coroutine.wrap(function() return hooked() end)()")),
      "0");
  // Coroutines answer as Lua's own do.
  const struct {
    const char* script;
    const char* answer;
  } answers[] = {
      {"local co = coroutine.create(function(a, b) return coroutine.yield(a + b) * 2 end)\n"
       "local _, x = coroutine.resume(co, 1, 2)\nlocal _, y = coroutine.resume(co, 10)\n"
       "return x .. ' ' .. y .. ' ' .. coroutine.status(co) .. ' ' .. "
       "tostring(coroutine.resume(co))",
       "3 20 dead false"},
      {"local g = coroutine.wrap(function() for i = 1, 3 do coroutine.yield(i) end end)\n"
       "return g() + g() + g()",
       "6"},
      {"return select(2, coroutine.resume(coroutine.create(function() error('x') end)))",
       "script:1: x"},
      {"return select(2, pcall(function() coroutine.wrap(function() error('x') end)() end))",
       "script:1: script:1: x"},
      {"return select(2, pcall(coroutine.resume, 1))", "(coroutine expected, got number)"},
      {"return select(2, pcall(coroutine.close, coroutine.running()))",
       "cannot close a running coroutine"},
      {"local co = coroutine.create(function() local c <close> = setmetatable({}, "
       "{__close = function() error('y') end}) coroutine.yield() end)\n"
       "coroutine.resume(co) return select(2, coroutine.close(co))",
       "script:1: y"},
  };
  for (const auto& a : answers) {
    SCOPED_TRACE(a.script);
    const Ref<Object> r = interpreter->execute(a.script);
    EXPECT_NE(describe(r).find(a.answer), std::string::npos) << describe(r);
  }
  // Loops inside coroutines stop, however the coroutine was entered.
  for (const char* runaway :
       {"coroutine.wrap(function() while true do end end)()",
        "coroutine.resume(coroutine.create(function() while true do end end))",
        "local g = coroutine.wrap(function() while true do coroutine.yield() end end)\n"
        "while true do g() end",
        "while true do coroutine.resume(coroutine.create(function() while true do end end)) "
        "end",
        "local co = coroutine.create(function()\n"
        "  local c <close> = setmetatable({}, {__close = function() while true do end end})\n"
        "  coroutine.yield()\nend)\ncoroutine.resume(co) coroutine.close(co)"}) {
    SCOPED_TRACE(runaway);
    int pauses = 0;
    interpreter->setPauseHook([&] {
      if (++pauses == 2) interpreter->requestStop();
    });
    EXPECT_NE(errorOf(interpreter->execute(runaway)).find("interrupted"), std::string::npos);
    EXPECT_FALSE(interpreter->isRunning());
  }
  interpreter->setPauseHook(nullptr);
  EXPECT_EQ(describe(interpreter->execute("return hooked()")), "0");
}

TEST(ScriptInterpreter, RunawayMemoryIsAScriptError) {
  auto interpreter = make<ScriptInterpreter>(std::size_t(8) << 20);
  Ref<Object> r = interpreter->execute("local t = {} for i = 1, 1e9 do t[i] = {} end");
  EXPECT_EQ(errorOf(r), "not enough memory for the script");
  EXPECT_EQ(describe(interpreter->execute("return 'still here'")), "still here");
}

TEST(ScriptInterpreter, HostileScriptsNeitherCrashNorHangNorTakeUnboundedMemory) {
  const std::string chain =
      "local a = class('NSMutableArray'):new()\n"
      "for i = 1, @N do local b = class('NSMutableArray'):new() b:addObject_(a) a = b end\n";
  const auto withN = [&](const char* n, const std::string& rest) {
    std::string text = chain;
    text.replace(text.find("@N"), 2, n);
    return text + rest;
  };
  const struct {
    const char* name;
    std::string script;
    const char* answer;  // the result's description, else a part of the error
    bool stop = false;   // the pause hook requests a stop at its second call
  } cases[] = {
      {"a function handed over inside a coroutine",
       "local co = coroutine.create(function() box:addObject_(function() return 'in' end) "
       "coroutine.yield() end)\ncoroutine.resume(co)\nlocal a, b, c = 1, 2, 3\n"
       "return box[1]() .. a .. b .. c .. coroutine.status(co)",
       "in123suspended"},
      {"a container that holds itself",
       "local a = class('NSMutableArray'):new() a:addObject_(a) a:addObject_(1)\n"
       "local d = tostring(a) a:removeAllObjects() return d",
       "(..., 1)"},
      {"two cycles compared",
       "local a, b = class('NSMutableArray'):new(), class('NSMutableArray'):new()\n"
       "a:addObject_(a) b:addObject_(b) local same = a == b\n"
       "a:removeAllObjects() b:removeAllObjects() return same",
       "0"},
      {"a chain of 3*10^5 nested arrays released",
       withN("3e5", "a = nil collectgarbage() return 'released'"), "released"},
      {"tostring of a chain of 5*10^4", withN("5e4", "return #tostring(a)"), "1027"},
      {"coroutines closing each other from __close",
       "local co = false\nfor i = 1, 1000 do\n  local previous = co\n"
       "  co = coroutine.create(function()\n"
       "    local c <close> = setmetatable({}, {__close = function()\n"
       "      if previous then assert(coroutine.close(previous)) end end})\n"
       "    coroutine.yield()\n  end)\n  coroutine.resume(co)\nend\n"
       "return select(2, coroutine.close(co))",
       "coroutine.close nested deeper than 100"},
      {"a finaliser", "setmetatable({}, {__gc = function() end})",
       "script:1: setmetatable: scripts cannot set finalisers (__gc)"},
      {"a metatable without one", "return getmetatable(setmetatable({}, {__index = {}})) ~= nil",
       "1"},
      {"pcall around a runaway loop", "while true do pcall(function() while true do end end) end",
       "script:1: interrupted", true},
      {"xpcall with a handler",
       "while true do xpcall(function() while true do end end, function(m) return m end) end",
       "script:1: interrupted", true},
      {"a stopped coroutine resumed for ever",
       "while true do coroutine.resume(coroutine.create(function() while true do end end)) end",
       "script:1: interrupted", true},
      {"a pattern that backtracks for ages",
       "return string.find(string.rep('a', 5000), string.rep('a*', 8) .. 'b')",
       "script:1: interrupted", true},
      {"20 sends of a 5 MB text",
       "local s = string.rep('x', 5e6) for i = 1, 20 do box:addObject_(s) end",
       "not enough memory for the script"},
      {"answers past the cap", "local t = {} for i = 1, 20 do t[i] = box[1] end",
       "not enough memory for the script"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto interpreter = make<ScriptInterpreter>(std::size_t(64) << 20);
    auto box = Array::mutableArray();
    interpreter->setObjectForIdentifier(box.get(), "box");
    if (std::string_view(c.name) == "answers past the cap")
      box->addObject(String::with(std::string(5 << 20, 'y')));
    int pauses = 0;
    interpreter->setPauseHook([&] {
      if (c.stop && ++pauses == 2) interpreter->requestStop();
    });
    const Ref<Object> r = interpreter->execute(c.script);
    const std::string got = as<ScriptError>(r.get()) ? errorOf(r) : describe(r);
    EXPECT_NE(got.find(c.answer), std::string::npos) << got;
    EXPECT_FALSE(interpreter->isRunning());
    // Whatever the script did, the interpreter goes on.
    box->removeAllObjects();
    EXPECT_EQ(describe(interpreter->execute("return 'goes on'")), "goes on");
  }
}

TEST(ScriptInterpreter, IdentifiersAndTheSystemObject) {
  auto interpreter = make<ScriptInterpreter>();
  interpreter->setShouldJournal(false);
  EXPECT_FALSE(interpreter->shouldJournal());
  auto driver = String::with("the driver");
  interpreter->perform("setObject:forIdentifier:", {driver, String::with("ombretteDriver")});
  bool found = false;
  EXPECT_EQ(interpreter->objectForIdentifierFound("ombretteDriver", &found).get(), driver.get());
  EXPECT_TRUE(found);
  interpreter->objectForIdentifierFound("distributor", &found);
  EXPECT_FALSE(found);
  // By name the found flag, an out-parameter, is not written.
  Ref<Object> sys = interpreter->perform("objectForIdentifier:found:",
                                         {String::with("sys"), Ref<Object>(Null::null())});
  EXPECT_EQ(sys->className(), "ScriptSystem");
  EXPECT_EQ(describe(interpreter->perform("execute:", {String::with("return ombretteDriver")})),
            "the driver");
}

TEST(ScriptBlocks, RunWithTheirArgumentsAndRaiseTheirErrors) {
  auto interpreter = make<ScriptInterpreter>();
  Console console;
  console.attach(*interpreter);
  Ref<LuaBlock> file =
      interpreter->system().blockFromString("local path = ...\nreturn path .. '!'");
  EXPECT_EQ(file->numArgs(), 1);
  EXPECT_EQ(describe(file->perform("value:", {String::with("a.lua")})), "a.lua!");

  Ref<Object> made = interpreter->execute("return function(a, b) return a * b end");
  Ref<LuaBlock> keep(as<LuaBlock>(made.get()));
  ASSERT_TRUE(keep);
  EXPECT_EQ(keep->numArgs(), 2);
  EXPECT_EQ(describe(keep->value({Number::withInt(6), Number::withDouble(0.5)})), "3");

  Ref<LuaBlock> failing =
      interpreter->system().blockFromString("local x = ...\nerror('bad ' .. x)");
  try {
    failing->value({String::with("input")});
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.name(), "ScriptError");
    EXPECT_EQ(e.reason(), "block:2: bad input");
  }
  EXPECT_EQ(failing->guardedValue(String::with("again").get()), nullptr);
  EXPECT_NE(console.text.find("block:2: bad again"), std::string::npos);
  EXPECT_THROW(interpreter->system().blockFromString("return +"), Exception);

  // A block outliving its interpreter answers nothing.
  std::vector<std::string> logged;
  log::ScopedSink sink([&](log::Level, std::string_view m) { logged.emplace_back(m); });
  interpreter = nullptr;
  EXPECT_EQ(keep->value({Number::withInt(1), Number::withInt(2)}), nullptr);
  EXPECT_EQ(logged.size(), 1u);
}

TEST(ScriptNumbers, AreTheInterpretersOwnNumbers) {
  Class* number = Class::named("Number");
  ASSERT_TRUE(number);
  const Ref<Object> value[] = {Number::withDouble(2.5)};
  Ref<Object> n = number->performClassOperation("numberWithDouble:", value);
  EXPECT_EQ(n->className(), "Number");
  EXPECT_EQ(as<Number>(n.get()), nullptr);  // not a platform number
  EXPECT_EQ(describe(n->perform("doubleValue")), "2.5");
  EXPECT_EQ(Class::named("Array")->instantiate()->className(), "Array");

  auto interpreter = make<ScriptInterpreter>();
  interpreter->setObjectForIdentifier(n.get(), "n");
  EXPECT_EQ(describe(interpreter->execute("return n * 2 + 1")), "6");
  EXPECT_EQ(describe(interpreter->execute("return n < 3 and -n == -2.5")), "1");
  EXPECT_EQ(describe(interpreter->execute("return class('Number'):numberWithDouble_(4) >= n")),
            "1");
  EXPECT_NE(errorOf(interpreter->execute("return {} + n")), "");
}
