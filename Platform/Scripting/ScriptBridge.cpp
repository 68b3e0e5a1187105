/*
 * Carries values and calls between Lua and objects. A script's obj:name(...) first reaches
 * __index, which answers a closure holding the name; calling that closure turns the arguments into
 * objects with toObject, sends the selector and gives the result back through push. Tables are
 * copied into arrays or dictionaries, while other objects cross as handles that each own a retain
 * until __gc drops it. installBridge has to run before the first handle is pushed, because push
 * finds the metatables by their registered names. Failures are raised as ns::Exception through
 * fail, so nearly all the functions given to Lua are wrapped in guarded.
 */
#include "Platform/Scripting/ScriptBridge.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/Foundation/Array.h"
#include "Platform/Foundation/Dictionary.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Null.h"
#include "Platform/Foundation/Number.h"
#include "Platform/Foundation/ScriptBlock.h"
#include "Platform/Foundation/Set.h"
#include "Platform/Foundation/String.h"
#include "Platform/Scripting/LuaBlock.h"
#include "Platform/Scripting/LuaState.h"
#include "Platform/Scripting/ScriptInterpreter.h"

namespace ns::script {
namespace {

// Registry names of the two metatables. luaL_testudata compares against them, so a class handle is
// never read as an object handle or the other way round.
constexpr const char* objectMeta = "ns.Object";
constexpr const char* classMeta = "ns.Class";
// The outermost table has depth 0, so a table at depth 200 is still read and one at 201 fails.
constexpr int maxTableNesting = 200;
// What a copy out of the state takes, charged to the script's memory: per
// text its bytes and the object, per array element a reference and a
// number, per dictionary entry two references, a number and its index.
constexpr std::size_t objectBytes = 48;
constexpr std::size_t elementBytes = 48;
constexpr std::size_t entryBytes = 112;

struct ObjectHandle {
  Object* object;  // one retain, released by __gc
};
struct ClassHandle {
  Class* cls;  // classes live for the whole run
};

// Null both for a value that is no object handle and for a handle already collected. The pointer
// carries no retain of its own: it is good while the handle stays on the stack.
Object* objectAt(lua_State* L, int index) {
  auto* h = static_cast<ObjectHandle*>(luaL_testudata(L, index, objectMeta));
  return h ? h->object : nullptr;
}

Class* classAt(lua_State* L, int index) {
  auto* h = static_cast<ClassHandle*>(luaL_testudata(L, index, classMeta));
  return h ? h->cls : nullptr;
}

[[noreturn]] void fail(const std::string& reason) {
  Exception::raise(InvalidArgumentException, reason);
}

// "setPredicate_forKey_" -> "setPredicate:forKey:"
std::string selectorForKey(std::string_view key) {
  // Each underscore becomes a colon, so a selector that itself contains an underscore can only be
  // sent with perform, which takes its text unchanged.
  std::string selector(key);
  std::replace(selector.begin(), selector.end(), '_', ':');
  return selector;
}

// A nil argument becomes a null Ref and keeps its place, so obj:setName_(nil) still counts as one
// argument when send compares the number with the colons.
std::vector<Ref<Object>> argumentsFrom(lua_State* L, int first) {
  std::vector<Ref<Object>> args;
  for (int i = first, top = lua_gettop(L); i <= top; ++i) args.push_back(toObject(L, i));
  return args;
}

// Tables to arrays or dictionaries; a table met again (shared or cyclic)
// gives the same object.
class TableReader {
 public:
  explicit TableReader(lua_State* L) : L_(L) {}

  Ref<Object> read(int index, int depth) {
    // Made absolute because the pushes below would shift what a negative index refers to.
    index = lua_absindex(L_, index);
    const void* identity = lua_topointer(L_, index);
    if (auto found = made_.find(identity); found != made_.end()) return found->second;
    if (depth > maxTableNesting) fail("a table nested deeper than 200 levels cannot be passed");
    // Every level of nesting leaves its key and value, or its element, on the Lua stack while the
    // next is read, so room must be asked for at each level.
    if (!lua_checkstack(L_, 4)) fail("a table nested too deeply to be passed");
    if (isSequence(index)) {
      auto array = Array::mutableArray();
      // Recorded before the elements are read: with t[1] = t the inner read finds this entry and
      // returns the same array instead of recursing.
      made_[identity] = array;
      const lua_Integer n = lua_Integer(lua_rawlen(L_, index));
      for (lua_Integer i = 1; i <= n; ++i) {
        lua_rawgeti(L_, index, i);
        array->addObject(element(-1, depth).get());
        lua_pop(L_, 1);
      }
      // Covers only this array's own slots, 3 elements being 144 bytes; nested tables and texts
      // have charged for themselves while being read.
      LuaState::of(L_).charge(*array, array->count() * elementBytes);
      return array;
    }
    auto dictionary = Dictionary::mutableDictionary();
    made_[identity] = dictionary;
    lua_pushnil(L_);
    while (lua_next(L_, index) != 0) {
      // The key must stay unchanged for the next lua_next. toObject calls lua_tolstring only on
      // real strings, so a number key is not turned into text in place.
      Ref<Object> key = element(-2, depth);
      Ref<Object> value = element(-1, depth);
      dictionary->setObjectForKey(value.get(), key.get());
      // Drops the value and leaves the key, from which lua_next continues.
      lua_pop(L_, 1);
    }
    LuaState::of(L_).charge(*dictionary, dictionary->count() * entryBytes);
    return dictionary;
  }

 private:
  Ref<Object> element(int index, int depth) {
    // Nested tables stay with this reader; going through toObject would start another with an
    // empty made_ and depth 0, losing both shared tables and the nesting limit.
    if (lua_type(L_, index) == LUA_TTABLE) return read(index, depth + 1);
    Ref<Object> o = toObject(L_, index);
    return o ? o : Ref<Object>(Null::null());
  }
  // Keys 1..n and nothing else (the empty table counts as an array).
  bool isSequence(int index) {
    // Keys in a table are distinct, so n integer keys all within 1..n must be exactly 1..n. {10,
    // 20, nil, 40} fails whichever border lua_rawlen gives: with 4 only three keys are counted,
    // with 2 the key 4 is too large. It then becomes a dictionary.
    const lua_Unsigned n = lua_rawlen(L_, index);
    lua_Unsigned keys = 0;
    lua_pushnil(L_);
    while (lua_next(L_, index) != 0) {
      lua_pop(L_, 1);
      lua_Integer k = 0;
      if (!lua_isinteger(L_, -1) || (k = lua_tointeger(L_, -1)) < 1 || lua_Unsigned(k) > n) {
        // Leaving the loop early means the key is still on the stack and has to go.
        lua_pop(L_, 1);
        return false;
      }
      ++keys;
    }
    return keys == n;
  }

  lua_State* L_;
  // Lasts for one toObject call, so the same table passed as two arguments gives two separate
  // objects.
  std::unordered_map<const void*, Ref<Object>> made_;
};

// --- handles ---------------------------------------------------------------

int collectObject(lua_State* L) {
  // What the object's going releases may reach the state, on this thread.
  const auto bridge = LuaState::inBridge(L);
  // The field is cleared before the release, so anything that reaches this handle again reads null
  // and no second release can follow.
  if (auto* h = static_cast<ObjectHandle*>(luaL_testudata(L, 1, objectMeta)))
    if (Object* o = std::exchange(h->object, nullptr)) o->release();
  return 0;
}

int sendMethod(lua_State* L) {
  // obj:name(...) passes the handle first.
  Object* receiver = objectAt(L, 1);
  if (!receiver) fail("a method was called without its object (use obj:method(...))");
  const std::string selector = selectorForKey(lua_tostring(L, lua_upvalueindex(1)));
  // The arguments are held by their Refs during the send, the receiver by the handle in stack slot
  // 1.
  const std::vector<Ref<Object>> args = argumentsFrom(L, 2);
  Ref<Object> result = send(*receiver, selector, args);
  push(L, result.get());
  return 1;
}

int sendClassMethod(lua_State* L) {
  Class* cls = classAt(L, 1);
  if (!cls) fail("a class method was called without its class (use cls:method(...))");
  const std::string selector = selectorForKey(lua_tostring(L, lua_upvalueindex(1)));
  const std::vector<Ref<Object>> args = argumentsFrom(L, 2);
  Ref<Object> result;
  // A class operation called "new" takes precedence; plain instantiation is the fallback for
  // classes that define none.
  if (selector == "new" && !cls->respondsToClassOperation("new")) {
    if (!cls->canInstantiate()) fail("class " + cls->name() + " makes no instances");
    result = cls->instantiate();
  } else {
    if (!cls->respondsToClassOperation(selector))
      fail("+[" + cls->name() + " " + selector + "]: unrecognized selector sent to class");
    result = cls->performClassOperation(selector, args);
  }
  push(L, result.get());
  return 1;
}

// The method a text key names: a closure sending its selector; other keys name none.
int pushMethod(lua_State* L, lua_CFunction sender) {
  // The closure is made without asking whether the receiver answers the selector; that shows only
  // when it is called. Scripts that need to know beforehand use respondsTo.
  if (lua_type(L, 2) != LUA_TSTRING) {
    lua_pushnil(L);
    return 1;
  }
  lua_pushvalue(L, 2);
  lua_pushcclosure(L, sender, 1);
  return 1;
}

// Elements come before methods: a dictionary entry under "count" hides the method of that name,
// which perform still reaches. A text key with no entry falls through and yields a closure, not
// nil.
int indexObject(lua_State* L) {
  Object* o = objectAt(L, 1);
  if (auto* array = as<Array>(o); array && lua_isinteger(L, 2)) {
    const lua_Integer i = lua_tointeger(L, 2);
    // Lua's [1] is element 0 here. An index outside 1..count gives nil, as in a Lua table, which
    // is also what ends an ipairs loop.
    push(L, i >= 1 && lua_Unsigned(i) <= array->count() ? array->objectAtIndex(i - 1) : nullptr);
    return 1;
  }
  if (auto* dictionary = as<Dictionary>(o); dictionary && !lua_isnoneornil(L, 2)) {
    Ref<Object> key = toObject(L, 2);
    if (Object* value = dictionary->objectForKey(key.get())) {
      push(L, value);
      return 1;
    }
  }
  return pushMethod(L, guarded<sendMethod>);
}

int assignIndex(lua_State* L) {
  Object* o = objectAt(L, 1);
  // A table assigned here is stored as a copy, so later changes to the Lua table do not reach the
  // stored object.
  Ref<Object> value = toObject(L, 3);
  if (auto* array = as<Array>(o); array && lua_isinteger(L, 2)) {
    const lua_Integer i = lua_tointeger(L, 2);
    if (!value) fail("an array cannot hold nil");
    // With 3 elements, [1] to [3] replace, [4] appends, and [0] or [5] fails, so an array never
    // gets gaps.
    if (i >= 1 && lua_Unsigned(i) <= array->count())
      array->replaceObjectAtIndexWithObject(std::size_t(i - 1), value.get());
    else if (lua_Unsigned(i) == array->count() + 1)
      array->addObject(value.get());
    else
      fail("array index " + std::to_string(i) + " is out of range");
    return 0;
  }
  if (auto* dictionary = as<Dictionary>(o)) {
    Ref<Object> key = toObject(L, 2);
    if (!key) fail("a dictionary key cannot be nil");
    // Assigning nil removes the entry, as it does in a Lua table.
    if (value)
      dictionary->setObjectForKey(value.get(), key.get());
    else
      dictionary->removeObjectForKey(key.get());
    return 0;
  }
  fail("only arrays and dictionaries take assignments");
}

int lengthOf(lua_State* L) {
  Object* o = objectAt(L, 1);
  if (auto* a = as<Array>(o))
    lua_pushinteger(L, lua_Integer(a->count()));
  else if (auto* d = as<Dictionary>(o))
    lua_pushinteger(L, lua_Integer(d->count()));
  else if (auto* s = as<Set>(o))
    lua_pushinteger(L, lua_Integer(s->count()));
  else
    fail("only arrays, dictionaries and sets have a length");
  return 1;
}

int describe(lua_State* L) {
  Object* o = objectAt(L, 1);
  const std::string text = o ? o->description() : "nil";
  lua_pushlstring(L, text.data(), text.size());
  return 1;
}

// Needed because push makes a new handle each time, so two handles to one object are different
// userdata to Lua. As table keys they remain different, since key lookup does not use __eq.
int equal(lua_State* L) {
  lua_pushboolean(L, isEqual(objectAt(L, 1), objectAt(L, 2)));
  return 1;
}

// The value of a number operand: a Lua number, or a handle answering doubleValue.
double numberOperand(lua_State* L, int index) {
  // Tests the type itself, so a numeric text such as "5" is refused next to a handle.
  if (lua_type(L, index) == LUA_TNUMBER) return lua_tonumber(L, index);
  if (Object* o = objectAt(L, index); o && o->respondsTo("doubleValue"))
    if (Ref<Number> n = as<Number>(o->perform("doubleValue"))) return n->doubleValue();
  fail("attempt to perform arithmetic on an object that is no number");
}

// One instance per operator, since a metamethod is not told which operator called it. Results are
// always floats, even from whole operands.
template <int Op>
int arithmetic(lua_State* L) {
  const double a = numberOperand(L, 1);
  const double b = Op == LUA_OPUNM ? 0 : numberOperand(L, 2);
  double r = 0;
  switch (Op) {
    case LUA_OPADD:
      r = a + b;
      break;
    case LUA_OPSUB:
      r = a - b;
      break;
    case LUA_OPMUL:
      r = a * b;
      break;
    case LUA_OPDIV:
      r = a / b;
      break;
    case LUA_OPMOD:
      // Rounds the quotient down, so the result takes the divisor's sign as in Lua: -7 % 3 is -7 -
      // (-3 * 3) = 2.
      r = a - std::floor(a / b) * b;
      break;
    case LUA_OPPOW:
      r = std::pow(a, b);
      break;
    case LUA_OPUNM:
      r = -a;
      break;
  }
  lua_pushnumber(L, r);
  return 1;
}

// __lt and __le are enough, as Lua evaluates a > b as b < a.
template <bool OrEqual>
int compare(lua_State* L) {
  const double a = numberOperand(L, 1), b = numberOperand(L, 2);
  lua_pushboolean(L, OrEqual ? a <= b : a < b);
  return 1;
}

int indexClass(lua_State* L) { return pushMethod(L, guarded<sendClassMethod>); }

int describeClass(lua_State* L) {
  const std::string text = "class " + classAt(L, 1)->name();
  lua_pushlstring(L, text.data(), text.size());
  return 1;
}

// --- globals ---------------------------------------------------------------

int performGlobal(lua_State* L) {
  Object* receiver = objectAt(L, 1);
  const char* selector = lua_tostring(L, 2);
  if (!receiver || !selector) fail("perform takes an object and a selector text");
  const std::vector<Ref<Object>> args = argumentsFrom(L, 3);
  Ref<Object> result = send(*receiver, selector, args);
  push(L, result.get());
  return 1;
}

int respondsToGlobal(lua_State* L) {
  Object* receiver = objectAt(L, 1);
  const char* selector = lua_tostring(L, 2);
  if (!selector) fail("respondsTo takes an object and a selector text");
  // A nil receiver answers false instead of failing.
  lua_pushboolean(L, receiver && receiver->respondsTo(selector));
  return 1;
}

int classGlobal(lua_State* L) {
  const char* name = lua_tostring(L, 1);
  if (!name) fail("class takes a class name");
  Class* cls = Class::named(name);
  // An unknown name gives nil, so a script can test whether a class exists.
  if (!cls) {
    lua_pushnil(L);
    return 1;
  }
  auto* h = static_cast<ClassHandle*>(lua_newuserdatauv(L, sizeof(ClassHandle), 0));
  h->cls = cls;
  luaL_setmetatable(L, classMeta);
  return 1;
}

int browseGlobal(lua_State* L) {
  Ref<Object> root = toObject(L, 1);
  // Looked up by name at each call, so the bridge itself does not depend on the browser class.
  Class* browser = Class::named("TQKVBrowser");
  if (!browser) fail("no key-value browser is loaded");
  const Ref<Object> args[] = {root, Ref<Object>(&ScriptInterpreter::of(L))};
  push(L, browser->performClassOperation("kvBrowserWithRootObject:interpreter:", args).get());
  return 1;
}

int writeLine(lua_State* L) {
  std::size_t length = 0;
  const char* text = lua_tolstring(L, 1, &length);
  ScriptInterpreter::of(L).write(std::string_view(text, length));
  return 0;
}

// print: the arguments as tostring gives them, tab-separated, and a line end. Built with
// Lua's buffer (metamethods may raise) before any C++ object exists.
int print(lua_State* L) {
  const int n = lua_gettop(L);
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  for (int i = 1; i <= n; ++i) {
    if (i > 1) luaL_addchar(&b, '\t');
    luaL_tolstring(L, i, nullptr);
    luaL_addvalue(&b);
  }
  luaL_addchar(&b, '\n');
  luaL_pushresult(&b);
  // The writing is a separate guarded function, called once the text is complete, which keeps C++
  // objects out of this frame. lua_insert puts the function below its argument.
  lua_pushcfunction(L, guarded<writeLine>);
  lua_insert(L, -2);
  lua_call(L, 1, 0);
  return 0;
}

void newMetatable(lua_State* L, const char* name, const luaL_Reg* functions) {
  luaL_newmetatable(L, name);
  luaL_setfuncs(L, functions, 0);
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "__metatable");  // scripts cannot change it
  lua_pop(L, 1);
}

}  // namespace

void installBridge(lua_State* L) {
  // __gc must be in the metatable before any handle gets it, because Lua marks a value for
  // finalising at the moment its metatable is set.
  const luaL_Reg objectFunctions[] = {{"__gc", collectObject},
                                      {"__index", guarded<indexObject>},
                                      {"__newindex", guarded<assignIndex>},
                                      {"__len", guarded<lengthOf>},
                                      {"__tostring", guarded<describe>},
                                      {"__eq", guarded<equal>},
                                      {"__add", guarded<arithmetic<LUA_OPADD>>},
                                      {"__sub", guarded<arithmetic<LUA_OPSUB>>},
                                      {"__mul", guarded<arithmetic<LUA_OPMUL>>},
                                      {"__div", guarded<arithmetic<LUA_OPDIV>>},
                                      {"__mod", guarded<arithmetic<LUA_OPMOD>>},
                                      {"__pow", guarded<arithmetic<LUA_OPPOW>>},
                                      {"__unm", guarded<arithmetic<LUA_OPUNM>>},
                                      {"__lt", guarded<compare<false>>},
                                      {"__le", guarded<compare<true>>},
                                      {nullptr, nullptr}};
  newMetatable(L, objectMeta, objectFunctions);
  const luaL_Reg classFunctions[] = {
      {"__index", guarded<indexClass>}, {"__tostring", guarded<describeClass>}, {nullptr, nullptr}};
  newMetatable(L, classMeta, classFunctions);
  const luaL_Reg globals[] = {{"perform", guarded<performGlobal>},
                              {"respondsTo", guarded<respondsToGlobal>},
                              {"class", guarded<classGlobal>},
                              {"browse", guarded<browseGlobal>},
                              {"print", print},
                              {nullptr, nullptr}};
  lua_pushglobaltable(L);
  luaL_setfuncs(L, globals, 0);
  lua_pop(L, 1);
}

void push(lua_State* L, Object* o) {
  if (!o || as<Null>(o)) return lua_pushnil(L);
  if (auto* n = as<Number>(o)) {
    // A 'c' number holding another value, such as 65, goes on to become an integer.
    if (n->objCType() == 'c' && (n->longLongValue() == 0 || n->longLongValue() == 1))
      return lua_pushboolean(L, n->boolValue());
    if (n->isReal()) return lua_pushnumber(L, n->doubleValue());
    // Beyond the largest lua_Integer the value would turn negative, so it becomes a float and may
    // lose low digits: 2^64 - 1 arrives as 2^64.
    if (n->kind() == Number::Kind::Unsigned &&
        n->unsignedLongLongValue() > std::uint64_t(std::numeric_limits<lua_Integer>::max()))
      return lua_pushnumber(L, double(n->unsignedLongLongValue()));
    return lua_pushinteger(L, n->longLongValue());
  }
  if (auto* s = as<String>(o)) return (void)lua_pushlstring(L, s->str().data(), s->str().size());
  // A Lua function that went out as a block comes back as a function; if the block cannot push it,
  // it travels as a handle like other objects.
  if (auto* block = dynamic_cast<LuaBlock*>(o); block && block->pushFunction(L)) return;
  auto* h = static_cast<ObjectHandle*>(lua_newuserdatauv(L, sizeof(ObjectHandle), 0));
  // The handle is complete before it gets its metatable, since from then on collectObject will
  // release whatever it holds.
  h->object = o;
  o->retain();
  luaL_setmetatable(L, objectMeta);
}

// Null stands for nil or an absent argument only; any other value gives an object or raises.
Ref<Object> toObject(lua_State* L, int index) {
  switch (lua_type(L, index)) {
    case LUA_TNONE:
    case LUA_TNIL:
      return nullptr;
    case LUA_TBOOLEAN:
      return Number::withBool(lua_toboolean(L, index));
    case LUA_TNUMBER:
      // Keeps Lua's two kinds of number apart: 3 becomes an integer, 3.0 a double.
      if (lua_isinteger(L, index)) return Number::withLongLong(lua_tointeger(L, index));
      return Number::withDouble(lua_tonumber(L, index));
    case LUA_TSTRING: {
      std::size_t length = 0;
      const char* text = lua_tolstring(L, index, &length);
      Ref<String> copy = String::with(std::string_view(text, length));
      LuaState::of(L).charge(*copy, length + objectBytes);
      return copy;
    }
    case LUA_TTABLE:
      return TableReader(L).read(index, 0);
    case LUA_TFUNCTION: {
      lua_pushvalue(L, index);
      lua_Debug info;
      lua_pushvalue(L, -1);
      // The ">" option pops the function it inspects, hence the second copy; the first is still on
      // top of the stack when LuaBlock is made.
      lua_getinfo(L, ">u", &info);
      return make<LuaBlock>(ScriptInterpreter::of(L), L, int(info.nparams));
    }
    case LUA_TUSERDATA:
      if (Object* o = objectAt(L, index)) return Ref<Object>(o);
      if (classAt(L, index)) fail("a class cannot be passed as an object");
      break;
    default:
      break;
  }
  fail(std::string("a ") + luaL_typename(L, index) + " cannot be passed to an object");
}

Ref<Object> send(Object& receiver, std::string_view selector, Args args) {
  // "setPredicate:forKey:" has two colons and needs two arguments; with one the script reads
  // "setPredicate:forKey: takes 2 arguments, 1 given".
  const auto colons = std::size_t(std::count(selector.begin(), selector.end(), ':'));
  if (colons != args.size())
    fail(std::string(selector) + " takes " + std::to_string(colons) + " argument" +
         (colons == 1 ? "" : "s") + ", " + std::to_string(args.size()) + " given");
  return receiver.perform(selector, args);
}

}  // namespace ns::script
