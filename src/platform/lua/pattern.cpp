// string.find, match, gmatch and gsub with the interpreter's pattern semantics,
// but bounded: the matcher recurses at most kMaxMatchDepth levels ("pattern too
// complex") and polls the run's bounds every few thousand steps, so neither a
// deep pattern nor exponential backtracking can outlast the run's budget
// inside one C call. Plain searches use memmem (linear).
#include <cctype>
#include <cstring>

#include "platform/lua/numbers.h"
#include "platform/lua/run_control.h"
#include "platform/lua/sandbox.h"

namespace crv::platform::lua {
namespace {

constexpr int kMaxCaptures = LUA_MAXCAPTURES;
// Only constructs that call Match again use a level: captures, the repeated items and a taken '?'.
// Literals and classes advance by jumps. "(a*)" reaches its end at level 4: the '(', the a*, the
// ')' and the terminator.
constexpr int kMaxMatchDepth = 200;
constexpr uint32_t kPollSteps = 4096;
// Both sentinels are negative, so they cannot collide with a real length, which may be 0.
// CaptureToClose looks for the first one and passes over position captures.
constexpr ptrdiff_t kCapUnfinished = -1;
constexpr ptrdiff_t kCapPosition = -2;
constexpr char kEsc = '%';
constexpr const char* kSpecials = "^$*+?.([%-";

// State of one search, shared by the matcher's functions. The entry points set it up with
// InitState and put level back to 0 before each start position, while steps runs on across them so
// that many short attempts still reach a poll. The capture pointers point into the subject, which
// must stay reachable by Lua while they are in use.
struct MatchState {
  const char* srcInit;
  const char* srcEnd;
  lua_State* L;
  int level;
  int depth;
  uint32_t steps;
  struct {
    const char* init;
    ptrdiff_t len;
  } capture[kMaxCaptures];
};

// The <cctype> functions are undefined for negative values other than EOF, and ranges must compare
// as bytes 0 to 255, so chars pass through here first.
inline int U(char c) { return static_cast<unsigned char>(c); }

int CheckCapture(MatchState* ms, int l) {
  l -= '1';
  // Rejects %0, groups not yet opened and a group that refers to itself while still open, as in
  // "(a%1)".
  if (l < 0 || l >= ms->level || ms->capture[l].len == kCapUnfinished)
    return luaL_error(ms->L, "invalid capture index");
  return l;
}

int CaptureToClose(MatchState* ms) {
  // Searches from the newest capture down, so a ')' closes the innermost open group.
  for (int level = ms->level - 1; level >= 0; level--)
    if (ms->capture[level].len == kCapUnfinished) return level;
  return luaL_error(ms->L, "invalid pattern capture");
}

// Returns the position just past one single-character item, where a quantifier may stand.
// luaL_error does not return, so the reads after each check stay within the pattern's terminator.
const char* ClassEnd(MatchState* ms, const char* p) {
  switch (*p++) {
    case kEsc:
      if (*p == '\0') luaL_error(ms->L, "malformed pattern (ends with '%%')");
      return p + 1;
    case '[':
      if (*p == '^') p++;
      // The body runs before the first test for ']', so a ']' directly after '[' or '[^' is a
      // member of the set: "[]a]" holds ']' and 'a'.
      do {  // look for the closing ']'
        if (*p == '\0') luaL_error(ms->L, "malformed pattern (missing ']')");
        if (*(p++) == kEsc && *p != '\0') p++;  // skip escapes such as '%]'
      } while (*p != ']');
      return p + 1;
    default:
      return p;
  }
}

int MatchClass(int c, int cl) {
  int res;
  switch (std::tolower(cl)) {
    case 'a':
      res = std::isalpha(c);
      break;
    case 'c':
      res = std::iscntrl(c);
      break;
    case 'd':
      res = std::isdigit(c);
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
    case 'z':
      res = (c == 0);
      break;
    default:
      // Returns before the inversion below, so an escaped character that names no class stands for
      // itself, upper-case letters included.
      return cl == c;
  }
  // An upper-case class letter is the complement: %D accepts whatever %d rejects.
  if (std::isupper(cl)) res = !res;
  return res;
}

// p points at '[', ec at the closing ']'.
int MatchBracketClass(int c, const char* p, const char* ec) {
  // sig is the answer for a character found in the set; a leading '^' flips it, and falling off
  // the end gives the opposite.
  int sig = 1;
  if (*(p + 1) == '^') {
    sig = 0;
    p++;
  }
  while (++p < ec) {
    if (*p == kEsc) {
      p++;
      // An escape is consumed here as a whole, so it cannot begin a range: "[%a-z]" means letters,
      // '-' and 'z'.
      if (MatchClass(c, U(*p))) return sig;
    } else if (*(p + 1) == '-' && p + 2 < ec) {
      p += 2;
      if (U(*(p - 2)) <= c && c <= U(*p)) return sig;
    } else if (U(*p) == c) {
      return sig;
    }
  }
  return !sig;
}

int SingleMatch(int c, const char* p, const char* ep) {
  switch (*p) {
    case '.':
      return 1;
    case kEsc:
      return MatchClass(c, U(*(p + 1)));
    case '[':
      return MatchBracketClass(c, p, ep - 1);
    default:
      return U(*p) == c;
  }
}

const char* Match(MatchState* ms, const char* s, const char* p);

const char* MatchBalance(MatchState* ms, const char* s, const char* p) {
  if (*p == 0 || *(p + 1) == 0) luaL_error(ms->L, "unbalanced pattern");
  // At the end of the subject *s is the string's terminator, which cannot equal *p because a zero
  // delimiter was refused above.
  if (*s != *p) return nullptr;
  const int b = *p, e = *(p + 1);
  int cont = 1;
  while (++s < ms->srcEnd) {
    // The closer is tested before the opener, so when both are the same character the next
    // occurrence ends the match. For "%b()" on "(a(b)c)" cont goes 1, 2, 1, 0 and the whole text
    // matches.
    if (*s == e) {
      if (--cont == 0) return s + 1;
    } else if (*s == b) {
      cont++;
    }
  }
  return nullptr;
}

const char* MaxExpand(MatchState* ms, const char* s, const char* p, const char* ep) {
  ptrdiff_t i = 0;
  while (s + i < ms->srcEnd && SingleMatch(U(*(s + i)), p, ep)) i++;
  // Try the longest run first, then one repetition fewer at a time.
  while (i >= 0) {
    // ep points at the quantifier, so ep + 1 is the rest of the pattern. With "a*ab" on "aaab", i
    // starts at 3, where "ab" fails against "b"; at i = 2 it matches.
    if (const char* res = Match(ms, s + i, ep + 1)) return res;
    i--;
  }
  return nullptr;
}

// Tries the rest of the pattern before taking another character, so the shortest repetition that
// lets the whole pattern match wins.
const char* MinExpand(MatchState* ms, const char* s, const char* p, const char* ep) {
  for (;;) {
    if (const char* res = Match(ms, s, ep + 1)) return res;
    if (s < ms->srcEnd && SingleMatch(U(*s), p, ep))
      s++;
    else
      return nullptr;
  }
}

const char* StartCapture(MatchState* ms, const char* s, const char* p, ptrdiff_t what) {
  const int level = ms->level;
  if (level >= kMaxCaptures) luaL_error(ms->L, "too many captures");
  ms->capture[level].init = s;
  ms->capture[level].len = what;
  ms->level = level + 1;
  const char* res = Match(ms, s, p);
  // Gives the slot back on failure, so another branch of the backtracking sees the level it
  // started with.
  if (res == nullptr) ms->level--;
  return res;
}

const char* EndCapture(MatchState* ms, const char* s, const char* p) {
  const int l = CaptureToClose(ms);
  ms->capture[l].len = s - ms->capture[l].init;
  const char* res = Match(ms, s, p);
  // Reopens the group on failure: a repetition inside it may try another length and arrive at this
  // ')' again.
  if (res == nullptr) ms->capture[l].len = kCapUnfinished;
  return res;
}

const char* MatchCapture(MatchState* ms, const char* s, int l) {
  l = CheckCapture(ms, l);
  // A position capture's length of -2 becomes a huge size_t here, so a back reference to it fails
  // the length test and memcmp is not reached.
  const size_t len = size_t(ms->capture[l].len);
  if (size_t(ms->srcEnd - s) >= len && std::memcmp(ms->capture[l].init, s, len) == 0)
    return s + len;
  return nullptr;
}

// Every call counts as a step and as a level of recursion.
struct Depth {
  // The destructor gives the level back on return and also when a Lua error unwinds through Match.
  // Steps are not given back; they count total work, with a poll at 4096, 8192 and so on.
  explicit Depth(MatchState* ms) : ms_(ms) {
    if (++ms->depth > kMaxMatchDepth) luaL_error(ms->L, "pattern too complex");
    if (++ms->steps % kPollSteps == 0) PollOrRaise(ms->L);
  }
  ~Depth() { ms_->depth--; }
  MatchState* ms_;
};

const char* Match(MatchState* ms, const char* s, const char* p) {
  Depth depth(ms);
init:  // tail calls become jumps, as in the interpreter's own matcher
  switch (*p) {
    case '(':
      if (*(p + 1) == ')') return StartCapture(ms, s, p + 2, kCapPosition);
      return StartCapture(ms, s, p + 1, kCapUnfinished);
    case ')':
      return EndCapture(ms, s, p + 1);
    case kEsc:
      switch (*(p + 1)) {
        case 'b':
          s = MatchBalance(ms, s, p + 2);
          if (s == nullptr) return nullptr;
          p += 4;
          goto init;
        case 'f': {
          p += 2;
          if (*p != '[') luaL_error(ms->L, "missing '[' after '%%f' in pattern");
          const char* ep = ClassEnd(ms, p);
          // The frontier treats both ends of the subject as '\0': here before the first character,
          // and through the string's own terminator when s is at the end. So "%f[%w]" can match at
          // the start of a word that opens the text.
          const char previous = (s == ms->srcInit) ? '\0' : *(s - 1);
          if (MatchBracketClass(U(previous), p, ep - 1) || !MatchBracketClass(U(*s), p, ep - 1))
            return nullptr;
          p = ep;
          goto init;
        }
        default:
          // A digit after '%' is a back reference. Other escapes go to the single-character path,
          // where ClassEnd also reports a pattern that ends in '%'.
          if (std::isdigit(U(*(p + 1)))) {
            s = MatchCapture(ms, s, U(*(p + 1)));
            if (s == nullptr) return nullptr;
            p += 2;
            goto init;
          }
          goto dflt;
      }
    case '\0':
      return s;
    case '$':
      // '$' is an anchor only as the last pattern character; elsewhere it matches a literal '$'.
      if (*(p + 1) == '\0') return (s == ms->srcEnd) ? s : nullptr;
      goto dflt;
    default:
    dflt : {
      const char* ep = ClassEnd(ms, p);
      // The bounds test keeps '.' or a negated class from consuming the terminator at the end of
      // the subject.
      const int m = s < ms->srcEnd && SingleMatch(U(*s), p, ep);
      switch (*ep) {
        case '?': {
          const char* res;
          // Takes the optional character first, and goes on without it only if the rest then
          // fails.
          if (m && (res = Match(ms, s + 1, ep + 1)) != nullptr) return res;
          p = ep + 1;
          goto init;
        }
        case '*':
          return MaxExpand(ms, s, p, ep);
        case '+':
          return m ? MaxExpand(ms, s + 1, p, ep) : nullptr;
        case '-':
          return MinExpand(ms, s, p, ep);
        default:
          if (!m) return nullptr;
          s++;
          p = ep;
          goto init;
      }
    }
  }
}

void InitState(MatchState& ms, lua_State* L, const char* s, size_t length) {
  ms.L = L;
  ms.srcInit = s;
  ms.srcEnd = s + length;
  ms.level = 0;
  ms.depth = 0;
  ms.steps = 0;
}

void PushOneCapture(MatchState* ms, int i, const char* s, const char* e) {
  if (i >= ms->level) {
    // With no captures, index 0 stands for the whole match, which is why "%1" in a gsub
    // replacement works for a pattern without groups.
    if (i == 0)
      lua_pushlstring(ms->L, s, size_t(e - s));  // the whole match
    else
      luaL_error(ms->L, "invalid capture index");
    return;
  }
  const ptrdiff_t l = ms->capture[i].len;
  // A pattern such as "(a" can match with its group still open, as Match does not check this at
  // the pattern's end; the error comes here.
  if (l == kCapUnfinished) luaL_error(ms->L, "unfinished capture");
  if (l == kCapPosition)
    lua_pushinteger(ms->L, ms->capture[i].init - ms->srcInit + 1);
  else
    lua_pushlstring(ms->L, ms->capture[i].init, size_t(l));
}

int PushCaptures(MatchState* ms, const char* s, const char* e) {
  // FindAux passes a null s for find, which already returns the bounds, so a pattern without
  // captures adds no values.
  const int levels = (ms->level == 0 && s != nullptr) ? 1 : ms->level;
  luaL_checkstack(ms->L, levels, "too many captures");
  for (int i = 0; i < levels; i++) PushOneCapture(ms, i, s, e);
  return levels;
}

// A relative string position: negative counts back from the end.
ptrdiff_t RelativePosition(lua_State* L, int idx, double def, size_t len) {
  ptrdiff_t pos = ClampToInt<int32_t>(luaL_optnumber(L, idx, def));
  // For length 5, -2 becomes 4, while -9 becomes -3 and is then raised to 0. FindAux turns 0 into
  // the first offset.
  if (pos < 0) pos += ptrdiff_t(len) + 1;
  return pos >= 0 ? pos : 0;
}

int FindAux(lua_State* L, bool find) {
  size_t l1, l2;
  const char* s = luaL_checklstring(L, 1, &l1);
  const char* p = luaL_checklstring(L, 2, &l2);
  ptrdiff_t init = RelativePosition(L, 3, 1, l1) - 1;
  if (init < 0)
    init = 0;
  else if (size_t(init) > l1)
    init = ptrdiff_t(l1);
  // ')' and ']' are not in kSpecials, so find looks for a pattern such as "a)" as plain text,
  // whereas match would raise an error for the unopened group.
  if (find && (lua_toboolean(L, 4) || std::strpbrk(p, kSpecials) == nullptr)) {
    // An empty needle matches at init: find("abc", "", 10) cuts init to 3 and returns 4, 3.
    const void* hit = l2 == 0 ? s + init : memmem(s + init, l1 - size_t(init), p, l2);
    if (hit != nullptr) {
      const char* s2 = static_cast<const char*>(hit);
      lua_pushinteger(L, s2 - s + 1);
      lua_pushinteger(L, ptrdiff_t(s2 - s) + ptrdiff_t(l2));
      return 2;
    }
  } else {
    MatchState ms;
    // '^' ties the match to init, not to the start of the subject.
    const bool anchor = (*p == '^');
    if (anchor) p++;
    const char* s1 = s + init;
    InitState(ms, L, s, l1);
    do {
      ms.level = 0;
      if (const char* res = Match(&ms, s1, p)) {
        if (find) {
          lua_pushinteger(L, s1 - s + 1);
          lua_pushinteger(L, res - s);
          return PushCaptures(&ms, nullptr, nullptr) + 2;
        }
        return PushCaptures(&ms, s1, res);
      }
    } while (s1++ < ms.srcEnd && !anchor);
  }
  lua_pushnil(L);
  return 1;
}

// Iterator behind gmatch: upvalues 1 and 2 hold the subject and pattern, 3 the offset to resume
// from. A leading '^' is not stripped here, so Match takes it as a literal character.
int GmatchStep(lua_State* L) {
  size_t ls;
  const char* s = lua_tolstring(L, lua_upvalueindex(1), &ls);
  const char* p = lua_tostring(L, lua_upvalueindex(2));
  MatchState ms;
  InitState(ms, L, s, ls);
  const ptrdiff_t start = ClampToInt<int32_t>(lua_tonumber(L, lua_upvalueindex(3)));
  for (const char* src = s + start; src <= ms.srcEnd; src++) {
    ms.level = 0;
    if (const char* e = Match(&ms, src, p)) {
      ptrdiff_t next = e - s;
      // Without this step an empty match would be found again at the same place forever. At the
      // end of the subject it moves next past srcEnd, so the following call returns nothing and
      // the loop ends.
      if (e == src) next++;  // an empty match moves on by one
      lua_pushinteger(L, next);
      lua_replace(L, lua_upvalueindex(3));
      return PushCaptures(&ms, src, e);
    }
  }
  return 0;
}

void AddString(MatchState* ms, luaL_Buffer* b, const char* s, const char* e) {
  size_t l;
  const char* news = lua_tolstring(ms->L, 3, &l);
  for (size_t i = 0; i < l; i++) {
    if (news[i] != kEsc) {
      luaL_addchar(b, news[i]);
      continue;
    }
    i++;  // the character after '%' (the terminator when '%' ends the text)
    if (!std::isdigit(U(news[i]))) {
      luaL_addchar(b, news[i]);
    } else if (news[i] == '0') {
      luaL_addlstring(b, s, size_t(e - s));
    } else {
      // Pushes exactly one value, which luaL_addvalue takes from the top of the stack; nothing
      // else may be left above the buffer's own entries.
      PushOneCapture(ms, news[i] - '1', s, e);
      luaL_addvalue(b);
    }
  }
}

void AddValue(MatchState* ms, luaL_Buffer* b, const char* s, const char* e) {
  lua_State* L = ms->L;
  switch (lua_type(L, 3)) {
    case LUA_TNUMBER:
    case LUA_TSTRING:
      AddString(ms, b, s, e);
      return;
    case LUA_TFUNCTION: {
      lua_pushvalue(L, 3);
      const int n = PushCaptures(ms, s, e);
      lua_call(L, n, 1);
      break;
    }
    case LUA_TTABLE:
      // The lookup key is the first capture, or the whole match when there are none; further
      // captures are ignored.
      PushOneCapture(ms, 0, s, e);
      lua_gettable(L, 3);
      break;
  }
  if (!lua_toboolean(L, -1)) {  // nil or false keeps the original text
    lua_pop(L, 1);
    lua_pushlstring(L, s, size_t(e - s));
  } else if (!lua_isstring(L, -1)) {
    luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
  }
  luaL_addvalue(b);
}

}  // namespace

int BoundedFind(lua_State* L) { return FindAux(L, true); }
int BoundedMatch(lua_State* L) { return FindAux(L, false); }

int BoundedGmatch(lua_State* L) {
  // These checks also turn number arguments into strings in place, so the upvalues hold strings by
  // the time GmatchStep reads them.
  luaL_checkstring(L, 1);
  luaL_checkstring(L, 2);
  // Drops extra arguments so that the subject, the pattern and the 0 pushed next are the three
  // values the closure takes.
  lua_settop(L, 2);
  lua_pushinteger(L, 0);
  lua_pushcclosure(L, GmatchStep, 3);
  return 1;
}

int BoundedGsub(lua_State* L) {
  size_t srcl;
  const char* src = luaL_checklstring(L, 1, &srcl);
  const char* p = luaL_checkstring(L, 2);
  const int tr = lua_type(L, 3);
  // The default allows one match at each position and one at the end: gsub("abc", "", "-") makes 4
  // and gives "-a-b-c-". A limit of 0 or less skips the loop and copies the subject unchanged.
  const int64_t maxSubs = ClampToInt<int32_t>(luaL_optnumber(L, 4, double(srcl) + 1));
  luaL_argcheck(L,
                tr == LUA_TNUMBER || tr == LUA_TSTRING || tr == LUA_TFUNCTION || tr == LUA_TTABLE,
                3, "string/function/table expected");
  const bool anchor = (*p == '^');
  if (anchor) p++;
  int64_t n = 0;
  MatchState ms;
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  InitState(ms, L, src, srcl);
  while (n < maxSubs) {
    ms.level = 0;
    const char* e = Match(&ms, src, p);
    if (e != nullptr) {
      n++;
      AddValue(&ms, &b, src, e);
    }
    // A non-empty match moves src to its end; otherwise one character is copied so that the loop
    // advances. "%w*" on "abc" matches "abc" and then the empty end, so the count is 2.
    if (e != nullptr && e > src)
      src = e;
    else if (src < ms.srcEnd)
      luaL_addchar(&b, *src++);
    else
      break;
    if (anchor) break;
  }
  // Copies what the loop did not reach, because of the limit or an anchor; at the end of the
  // subject this adds nothing.
  luaL_addlstring(&b, src, size_t(ms.srcEnd - src));
  luaL_pushresult(&b);
  lua_pushinteger(L, lua_Integer(n));
  return 2;
}

}  // namespace crv::platform::lua
