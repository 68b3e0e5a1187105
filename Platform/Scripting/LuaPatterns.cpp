/*
 * Matches Lua patterns by backtracking over raw byte pointers and serves find, match, gmatch and
 * gsub from that one matcher. Each entry point fills a MatchState once with prepare, then calls
 * reprepare and match for every start position it tries. Inside, match walks the pattern and hands
 * captures and repetitions to helpers that call match again for the rest of the pattern, so an
 * answer other than null means that everything to the pattern's end fitted. Captures collect in
 * the MatchState and are pushed onto the Lua stack only after a match succeeds.
 */
#include "Platform/Scripting/LuaPatterns.h"

#include <cctype>
#include <cstring>

#include "Platform/Scripting/ScriptInterpreter.h"

// Written in the manner of C: Lua errors unwind these frames with longjmp,
// so none of them holds an object with a destructor.

namespace ns::script {
namespace {

constexpr int maxCaptures = 32;  // as Lua's own
// Stands in a capture's len while its ')' has not been reached; real lengths are never negative,
// so the two marks cannot be mistaken for one.
constexpr std::ptrdiff_t capUnfinished = -1;
// Marks a "()" capture, which records a place in the text and has no length.
constexpr std::ptrdiff_t capPosition = -2;
constexpr int maxMatchDepth = 200;  // Lua's own bound on nested items
// Steps between two looks at the pause hook and the stop request.
constexpr long stepsPerLook = 1 << 16;
constexpr char escape = '%';
// A pattern with none of these lets find search for plain text. ')' and ']' are not listed, so
// find takes "a)" literally, while match raises an error for it.
constexpr const char* specials = "^$*+?.([%-";

// The pointers lead into Lua's own strings, so those must stay on the stack or in upvalues while
// the state is used. Ends are kept as pointers because text and pattern may both contain zero
// bytes. Entries of capture below level are in use; the rest hold leftovers.
struct MatchState {
  const char* srcInit;
  const char* srcEnd;
  const char* pEnd;
  lua_State* L;
  int matchDepth;
  int level;
  long steps;  // until the next look
  struct {
    const char* init;
    std::ptrdiff_t len;
  } capture[maxCaptures];
};

// Counts one step; every so often the interface may repaint, and a stop
// request ends the match.
void step(MatchState* ms) {
  if (--ms->steps > 0) return;
  ms->steps = stepsPerLook;
  if (ScriptInterpreter::of(ms->L).shouldStop(ms->L)) luaL_error(ms->L, "interrupted");
}

// The pattern's character at p, or 0 past its end (as a C text's end).
char at(const MatchState* ms, const char* p) { return p < ms->pEnd ? *p : '\0'; }

// Turns the digit of a back reference into an index: '1' becomes 0, and '0' becomes -1 and is
// refused. A capture still open is refused too, as in "(a%1)", because it has no length yet.
int checkCapture(MatchState* ms, int l) {
  l -= '1';
  if (l < 0 || l >= ms->level || ms->capture[l].len == capUnfinished)
    return luaL_error(ms->L, "invalid capture index %%%d", l + 1);
  return l;
}

// Searches from the newest capture down, so that brackets nest: in "((a)b)" the first ')' closes
// capture 1, and the second finds that one closed and takes capture 0.
int captureToClose(MatchState* ms) {
  for (int level = ms->level - 1; level >= 0; level--)
    if (ms->capture[level].len == capUnfinished) return level;
  return luaL_error(ms->L, "invalid pattern capture");
}

// Answers the place just after the single item at p, where a suffix may stand: two on for "%a",
// past the ']' for a set. Malformed items raise an error here, so singleMatch and
// matchBracketClass can read an item without checking its bounds.
const char* classEnd(MatchState* ms, const char* p) {
  switch (*p++) {
    case escape:
      if (p == ms->pEnd) luaL_error(ms->L, "malformed pattern (ends with '%%')");
      return p + 1;
    case '[':
      if (at(ms, p) == '^') p++;
      // The test comes after the first character is taken, so a ']' directly after '[' or '[^'
      // belongs to the set: "[]a]" holds ']' and 'a'.
      do {  // look for a ']'
        if (p == ms->pEnd) luaL_error(ms->L, "malformed pattern (missing ']')");
        if (*(p++) == escape && p < ms->pEnd) p++;  // skip escapes (e.g. '%]')
      } while (at(ms, p) != ']');
      return p + 1;
    default:
      return p;
  }
}

// The C locale's classes, whatever the process's locale.
bool matchClass(int c, int cl) {
  bool res;
  switch (std::tolower(cl)) {
    case 'a':
      res = std::isalpha(c);
      break;
    case 'c':
      res = std::iscntrl(c);
      break;
    case 'd':
      res = c >= '0' && c <= '9';
      break;
    case 'g':
      res = std::isgraph(c);
      break;
    case 'l':
      res = std::islower(c);
      break;
    case 'p':
      res = std::ispunct(c);
      break;
    case 's':
      res = std::isspace(c);
      break;
    case 'u':
      res = std::isupper(c);
      break;
    case 'w':
      res = std::isalnum(c);
      break;
    case 'x':
      res = std::isxdigit(c);
      break;
    case 'z':  // NUL, which Lua still takes
      res = c == 0;
      break;
    default:
      // Any other character after '%' stands for itself, so "%." matches only a dot.
      return cl == c;
  }
  // A capital letter asks for the complement: "%D" matches whatever "%d" does not.
  return std::isupper(cl) ? !res : res;
}

// ec points at the ']' that ends the class at p.
bool matchBracketClass(int c, const char* p, const char* ec) {
  bool sig = true;
  // Moving p onto the '^' makes the loop below begin after it; sig then holds the answer to give
  // when a member is found.
  if (*(p + 1) == '^') {
    sig = false;
    p++;
  }
  while (++p < ec) {
    if (*p == escape) {
      p++;
      if (matchClass(c, static_cast<unsigned char>(*p))) return sig;
    } else if (*(p + 1) == '-' && p + 2 < ec) {
      // A range such as "a-z", both ends included. A '-' just before the closing ']' has no upper
      // end and is taken as a member: "[a-]" holds 'a' and '-'.
      p += 2;
      if (static_cast<unsigned char>(*(p - 2)) <= c && c <= static_cast<unsigned char>(*p))
        return sig;
    } else if (static_cast<unsigned char>(*p) == c) {
      return sig;
    }
  }
  return !sig;
}

// Tests one character against the item from p to ep without moving. At the end of the text it
// answers false, so the repeating loops need no bounds check of their own.
bool singleMatch(MatchState* ms, const char* s, const char* p, const char* ep) {
  if (s >= ms->srcEnd) return false;
  // Bytes above 127 must not turn negative: the ctype functions take only unsigned char values or
  // EOF.
  const int c = static_cast<unsigned char>(*s);
  switch (*p) {
    case '.':
      return true;
    case escape:
      return matchClass(c, static_cast<unsigned char>(*(p + 1)));
    case '[':
      return matchBracketClass(c, p, ep - 1);
    default:
      return static_cast<unsigned char>(*p) == c;
  }
}

const char* match(MatchState* ms, const char* s, const char* p);

// Here p points at the two delimiters after "%b". On "(a(b)c)d" with "()" the count of open ones
// goes 1, 2, 1, 0, and the answer is the place before 'd'.
const char* matchBalance(MatchState* ms, const char* s, const char* p) {
  if (p >= ms->pEnd - 1) luaL_error(ms->L, "malformed pattern (missing arguments to '%%b')");
  if (s >= ms->srcEnd || *s != *p) return nullptr;
  const char b = *p, e = *(p + 1);
  int open = 1;
  while (++s < ms->srcEnd) {
    // This loop can cross the whole text without calling match, so it counts its own steps.
    step(ms);
    // The closing delimiter is tested first, so when both are the same character the next one
    // found ends the item.
    if (*s == e) {
      if (--open == 0) return s + 1;
    } else if (*s == b) {
      open++;
    }
  }
  return nullptr;  // the text ends out of balance
}

// Counts how often the item fits, then gives repetitions back one by one until the rest matches.
// For "a*ab" on "aaab" it counts 3, fails on the rest there, and succeeds with 2. Each attempt
// returns before the next, so long runs do not use up matchDepth.
const char* maxExpand(MatchState* ms, const char* s, const char* p, const char* ep) {
  std::ptrdiff_t i = 0;
  while (singleMatch(ms, s + i, p, ep)) {
    step(ms);
    i++;
  }
  // The most repetitions first.
  for (; i >= 0; i--)
    if (const char* res = match(ms, s + i, ep + 1)) return res;
  return nullptr;
}

// Tries the rest first and takes one more character only when that fails, so the shortest run
// wins. The steps are counted by match, which runs once a round.
const char* minExpand(MatchState* ms, const char* s, const char* p, const char* ep) {
  for (;;) {
    if (const char* res = match(ms, s, ep + 1)) return res;
    if (!singleMatch(ms, s, p, ep)) return nullptr;
    s++;  // one more repetition
  }
}

// Opens a capture and matches the rest of the pattern within this call, so that a failure can take
// the capture back before the caller tries another way.
const char* startCapture(MatchState* ms, const char* s, const char* p, std::ptrdiff_t what) {
  const int level = ms->level;
  if (level >= maxCaptures) luaL_error(ms->L, "too many captures");
  ms->capture[level].init = s;
  ms->capture[level].len = what;
  ms->level = level + 1;
  const char* res = match(ms, s, p);
  if (!res) ms->level--;  // undo the capture
  return res;
}

// On failure the capture is opened again, because an earlier repetition may give back characters
// and reach this ')' at another place.
const char* endCapture(MatchState* ms, const char* s, const char* p) {
  const int l = captureToClose(ms);
  ms->capture[l].len = s - ms->capture[l].init;
  const char* res = match(ms, s, p);
  if (!res) ms->capture[l].len = capUnfinished;
  return res;
}

const char* matchCapture(MatchState* ms, const char* s, int l) {
  l = checkCapture(ms, l);
  const std::ptrdiff_t len = ms->capture[l].len;
  // A position capture has a negative length and so never matches as a back reference. The room
  // left is checked before memcmp reads the text.
  if (len >= 0 && ms->srcEnd - s >= len &&
      std::memcmp(ms->capture[l].init, s, std::size_t(len)) == 0)
    return s + len;
  return nullptr;
}

const char* match(MatchState* ms, const char* s, const char* p) {
  // Each nested call uses one level, so the 201st raises the error before recursion can exhaust
  // the C stack.
  if (ms->matchDepth-- == 0) luaL_error(ms->L, "pattern too complex");
  step(ms);
  for (;;) {  // the tail of the pattern by looping, not by recursion
    if (p == ms->pEnd) break;
    if (*p == '(') {
      // "()" is skipped whole and is complete at once; captureToClose passes over it, as it is not
      // marked unfinished.
      s = *(p + 1) == ')' && p + 1 < ms->pEnd ? startCapture(ms, s, p + 2, capPosition)
                                              : startCapture(ms, s, p + 1, capUnfinished);
      break;
    }
    if (*p == ')') {
      s = endCapture(ms, s, p + 1);
      break;
    }
    // Only a '$' that ends the pattern is an anchor; elsewhere it falls through to the single
    // characters.
    if (*p == '$' && p + 1 == ms->pEnd) {
      s = s == ms->srcEnd ? s : nullptr;
      break;
    }
    if (*p == escape && at(ms, p + 1) == 'b') {
      s = matchBalance(ms, s, p + 2);
      if (!s) break;
      // Skips '%', 'b' and the two delimiters.
      p += 4;
      continue;
    }
    if (*p == escape && at(ms, p + 1) == 'f') {
      p += 2;
      if (at(ms, p) != '[') luaL_error(ms->L, "missing '[' after '%%f' in pattern");
      const char* ep = classEnd(ms, p);
      // Both ends of the text count as a zero byte, so a frontier can lie there. In "hi yo" the
      // set "[%w]" has one at offset 3: the space before is outside it, the 'y' inside. Nothing is
      // consumed.
      const int previous = s == ms->srcInit ? 0 : static_cast<unsigned char>(*(s - 1));
      const int current = s < ms->srcEnd ? static_cast<unsigned char>(*s) : 0;
      if (!matchBracketClass(previous, p, ep - 1) && matchBracketClass(current, p, ep - 1)) {
        p = ep;
        continue;
      }
      s = nullptr;
      break;
    }
    if (*p == escape && std::isdigit(static_cast<unsigned char>(at(ms, p + 1)))) {
      s = matchCapture(ms, s, static_cast<unsigned char>(*(p + 1)));
      if (!s) break;
      p += 2;
      continue;
    }
    // A single character class with its optional suffix.
    const char* ep = classEnd(ms, p);
    const char suffix = at(ms, ep);
    if (!singleMatch(ms, s, p, ep)) {
      // The item does not fit here, which these three suffixes allow; '+' or no suffix makes the
      // match fail.
      if (suffix == '*' || suffix == '?' || suffix == '-') {  // may match nothing
        p = ep + 1;
        continue;
      }
      s = nullptr;
      break;
    }
    if (suffix == '?') {
      // First with the character; if the rest then fails, the loop goes on without it from the
      // same s.
      if (const char* res = match(ms, s + 1, ep + 1)) {
        s = res;
        break;
      }
      p = ep + 1;
      continue;
    }
    if (suffix == '+') {
      // One repetition is already proved, so maxExpand starts after it and may go down to none
      // more.
      s = maxExpand(ms, s + 1, p, ep);
      break;
    }
    if (suffix == '*') {
      s = maxExpand(ms, s, p, ep);
      break;
    }
    if (suffix == '-') {
      s = minExpand(ms, s, p, ep);
      break;
    }
    s++;
    p = ep;
  }
  // Gives the level back on each normal return. A raised error skips this, which does no harm
  // because reprepare sets the depth again.
  ms->matchDepth++;
  return s;
}

// The capture i of a match from s to e (the whole match when the pattern
// has none); a position capture is pushed and answers capPosition.
std::ptrdiff_t oneCapture(MatchState* ms, int i, const char* s, const char* e, const char** cap) {
  if (i >= ms->level) {
    // Without captures, index 0 stands for the whole match, so "%1" in a replacement works like
    // "%0".
    if (i != 0) luaL_error(ms->L, "invalid capture index %%%d", i + 1);
    *cap = s;
    return e - s;
  }
  const std::ptrdiff_t len = ms->capture[i].len;
  *cap = ms->capture[i].init;
  if (len == capUnfinished) luaL_error(ms->L, "unfinished capture");
  if (len == capPosition) lua_pushinteger(ms->L, (ms->capture[i].init - ms->srcInit) + 1);
  return len;
}

void pushOneCapture(MatchState* ms, int i, const char* s, const char* e) {
  const char* cap = nullptr;
  const std::ptrdiff_t len = oneCapture(ms, i, s, e, &cap);
  if (len != capPosition) lua_pushlstring(ms->L, cap, std::size_t(len));
}

int pushCaptures(MatchState* ms, const char* s, const char* e) {
  // find passes null for s, since it has already pushed the bounds; then a pattern without
  // captures adds nothing.
  const int levels = ms->level == 0 && s ? 1 : ms->level;
  luaL_checkstack(ms->L, levels, "too many captures");
  for (int i = 0; i < levels; i++) pushOneCapture(ms, i, s, e);
  return levels;
}

// Called once per library call, with p already past an anchoring '^'. The step count is set only
// here, so many short matches add up towards a look as one long match does.
void prepare(MatchState* ms, lua_State* L, const char* s, std::size_t ls, const char* p,
             std::size_t lp) {
  ms->L = L;
  ms->steps = stepsPerLook;
  ms->srcInit = s;
  ms->srcEnd = s + ls;
  ms->pEnd = p + lp;
}

// Needed before every attempt: a successful match leaves its captures in place, and they would be
// numbered ahead of the new ones.
void reprepare(MatchState* ms) {
  ms->level = 0;
  ms->matchDepth = maxMatchDepth;
}

// The position from which a search starts, counted from 1 (negative from
// the end), as a zero-based offset that may lie past the end.
std::size_t startOffset(lua_Integer pos, std::size_t len) {
  if (pos > 0) return std::size_t(pos) - 1;
  if (pos == 0 || pos < -lua_Integer(len)) return 0;
  // The unsigned sum wraps round to the right offset: -2 in a text of 5 gives 3, its fourth
  // character.
  return len + std::size_t(pos);
}

bool hasSpecials(const char* p, std::size_t lp) {
  for (std::size_t i = 0; i < lp; i++)
    if (p[i] && std::strchr(specials, p[i])) return true;
  return false;
}

int findOrMatch(lua_State* L, bool find) {
  std::size_t ls = 0, lp = 0;
  const char* s = luaL_checklstring(L, 1, &ls);
  const char* p = luaL_checklstring(L, 2, &lp);
  const std::size_t init = startOffset(luaL_optinteger(L, 3, 1), ls);
  // A start equal to the length is allowed, because an empty match can lie at the very end.
  if (init > ls) {
    luaL_pushfail(L);
    return 1;
  }
  if (find && (lua_toboolean(L, 4) || !hasSpecials(p, lp))) {
    // A plain search: memmem takes linear time, so it needs no looks.
    const void* found = lp == 0 ? s + init : ::memmem(s + init, ls - init, p, lp);
    if (found) {
      const auto start = static_cast<const char*>(found) - s;
      lua_pushinteger(L, start + 1);
      lua_pushinteger(L, lua_Integer(start + lp));
      return 2;
    }
  } else {
    MatchState ms;
    const char* s1 = s + init;
    // The anchor is handled here and cut off; match itself would take '^' as an ordinary
    // character.
    const bool anchor = lp > 0 && *p == '^';
    if (anchor) {
      p++;
      lp--;
    }
    prepare(&ms, L, s, ls, p, lp);
    do {
      reprepare(&ms);
      if (const char* res = match(&ms, s1, p)) {
        if (find) {
          lua_pushinteger(L, (s1 - s) + 1);
          // The zero-based offset after the match equals the one-based position of its last
          // character: "a+" in "baa" gives 2 and 3.
          lua_pushinteger(L, res - s);
          return pushCaptures(&ms, nullptr, nullptr) + 2;
        }
        return pushCaptures(&ms, s1, res);
      }
    } while (s1++ < ms.srcEnd && !anchor);
  }
  luaL_pushfail(L);
  return 1;
}

int find(lua_State* L) { return findOrMatch(L, true); }
int matchText(lua_State* L) { return findOrMatch(L, false); }

// Lives in a Lua userdata between the iterator's calls. It is freed without a destructor, so its
// members must stay plain data.
struct GMatchState {
  const char* src;
  const char* p;
  const char* lastMatch;  // the end of the last match, which may not match empty again
  MatchState ms;
};

// Continues where the last match ended and tries each later start. An empty match at lastMatch is
// passed over, which keeps the iteration moving; answering no values ends the loop of the script.
int gmatchNext(lua_State* L) {
  auto* gm = static_cast<GMatchState*>(lua_touserdata(L, lua_upvalueindex(3)));
  // The iterator may be called from another coroutine than the one that made it; results and
  // errors belong to the caller's stack.
  gm->ms.L = L;
  for (const char* src = gm->src; src <= gm->ms.srcEnd; src++) {
    reprepare(&gm->ms);
    const char* e = match(&gm->ms, src, gm->p);
    if (e && e != gm->lastMatch) {
      gm->src = gm->lastMatch = e;
      return pushCaptures(&gm->ms, src, e);
    }
  }
  return 0;
}

int gmatch(lua_State* L) {
  std::size_t ls = 0, lp = 0;
  const char* s = luaL_checklstring(L, 1, &ls);
  const char* p = luaL_checklstring(L, 2, &lp);
  std::size_t init = startOffset(luaL_optinteger(L, 3, 1), ls);
  // The start position is read before this drops it. The closure then takes exactly three
  // upvalues: text, pattern and the userdata.
  lua_settop(L, 2);  // the texts stay alive as upvalues
  auto* gm = static_cast<GMatchState*>(lua_newuserdatauv(L, sizeof(GMatchState), 0));
  // One past the end makes the iterator's loop stop before its first attempt.
  if (init > ls) init = ls + 1;
  prepare(&gm->ms, L, s, ls, p, lp);
  gm->src = s + init;
  // A leading '^' is left in the pattern, so here it matches a literal '^'.
  gm->p = p;
  gm->lastMatch = nullptr;
  lua_pushcclosure(L, gmatchNext, 3);
  return 1;
}

// Copies the replacement in pieces between escapes. With "<%1>" it adds "<", then the first
// capture, and goes on with the one character left.
void addReplacementText(MatchState* ms, luaL_Buffer* b, const char* s, const char* e) {
  lua_State* L = ms->L;
  std::size_t l = 0;
  const char* news = lua_tolstring(L, 3, &l);
  const char* p;
  while ((p = static_cast<const char*>(std::memchr(news, escape, l))) != nullptr) {
    luaL_addlstring(b, news, std::size_t(p - news));
    p++;  // the escape
    // A '%' that ends the text yields 0 here and so reaches the error below.
    const char next = p < news + l ? *p : '\0';
    if (next == escape) {
      luaL_addchar(b, *p);
    } else if (next == '0') {
      luaL_addlstring(b, s, std::size_t(e - s));
    } else if (std::isdigit(static_cast<unsigned char>(next))) {
      const char* cap = nullptr;
      const std::ptrdiff_t len = oneCapture(ms, next - '1', s, e, &cap);
      if (len == capPosition)
        luaL_addvalue(b);  // the position pushed
      else
        luaL_addlstring(b, cap, std::size_t(len));
    } else {
      luaL_error(L, "invalid use of '%c' in replacement string", escape);
    }
    l -= std::size_t(p + 1 - news);
    news = p + 1;
  }
  luaL_addlstring(b, news, l);
}

// Adds the replacement of the match from s to e; answers whether it changed anything.
bool addReplacement(MatchState* ms, luaL_Buffer* b, const char* s, const char* e, int kind) {
  lua_State* L = ms->L;
  if (kind == LUA_TFUNCTION) {
    lua_pushvalue(L, 3);
    const int n = pushCaptures(ms, s, e);
    lua_call(L, n, 1);
  } else if (kind == LUA_TTABLE) {
    // The first capture is the key, or the whole match when there is none.
    pushOneCapture(ms, 0, s, e);
    lua_gettable(L, 3);
  } else {
    addReplacementText(ms, b, s, e);
    return true;
  }
  if (!lua_toboolean(L, -1)) {  // nil or false keep the original
    lua_pop(L, 1);
    luaL_addlstring(b, s, std::size_t(e - s));
    return false;
  }
  // Numbers pass this test as well and are added as text.
  if (!lua_isstring(L, -1)) luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
  luaL_addvalue(b);
  return true;
}

int gsub(lua_State* L) {
  std::size_t srcl = 0, lp = 0;
  const char* src = luaL_checklstring(L, 1, &srcl);
  const char* p = luaL_checklstring(L, 2, &lp);
  const char* lastMatch = nullptr;
  const int kind = lua_type(L, 3);
  // A text of n characters has at most n + 1 matches, the last one empty at its end, so the
  // default sets no real limit. Zero or less replaces nothing.
  const lua_Integer maxN = luaL_optinteger(L, 4, lua_Integer(srcl) + 1);
  const bool anchor = lp > 0 && *p == '^';
  lua_Integer n = 0;
  bool changed = false;
  MatchState ms;
  luaL_Buffer b;
  luaL_argexpected(
      L, kind == LUA_TNUMBER || kind == LUA_TSTRING || kind == LUA_TFUNCTION || kind == LUA_TTABLE,
      3, "string/function/table");
  luaL_buffinit(L, &b);
  if (anchor) {
    p++;
    lp--;
  }
  prepare(&ms, L, src, srcl, p, lp);
  while (n < maxN) {
    reprepare(&ms);
    const char* e = match(&ms, src, p);
    // Refuses an empty match where the last one ended: "%w*" on "abc" counts one match, not a
    // second at the end.
    if (e && e != lastMatch) {
      n++;
      changed = addReplacement(&ms, &b, src, e, kind) || changed;
      src = lastMatch = e;
    } else if (src < ms.srcEnd) {
      // No match starts here, so the character is kept and the next start tried.
      luaL_addchar(&b, *src++);
    } else {
      break;
    }
    if (anchor) break;
  }
  // The original string is answered when nothing changed. What the buffer left on the stack lies
  // below the two results and is dropped by Lua.
  if (!changed) {
    lua_pushvalue(L, 1);
  } else {
    luaL_addlstring(&b, src, std::size_t(ms.srcEnd - src));
    luaL_pushresult(&b);
  }
  lua_pushinteger(L, n);
  return 2;
}

}  // namespace

// The string library must be open already. Its table also serves the methods of texts, so s:find
// changes together with string.find; the library's other functions stay as they are.
void installPatternFunctions(lua_State* L) {
  const luaL_Reg functions[] = {
      {"find", find}, {"match", matchText}, {"gmatch", gmatch}, {"gsub", gsub}, {nullptr, nullptr}};
  lua_getglobal(L, LUA_STRLIBNAME);
  luaL_setfuncs(L, functions, 0);
  lua_pop(L, 1);
}

}  // namespace ns::script
