// string, table, math and os in the sandbox: the replacements that bound a C
// loop the count hook cannot interrupt, the per-run random generator, and the
// four harmless os functions.
#include "platform/lua/sandbox_libs.h"

#include <cmath>
#include <cstring>

#include "platform/lua/numbers.h"
#include "platform/lua/run_control.h"
#include "platform/lua/sandbox.h"

namespace crv::platform::lua {
namespace {

// string.rep(s, n): the size is known before any work, so a huge or empty
// repetition cannot spin in C; the result is one allocation the cap sees.
int SafeRep(lua_State* L) {
  size_t length;
  const char* s = luaL_checklstring(L, 1, &length);
  const int64_t n = ClampToInt<int32_t>(luaL_checknumber(L, 2));
  if (n <= 0 || length == 0) {
    lua_pushliteral(L, "");
    return 1;
  }
  RunControl* rc = ActiveControl();
  const int64_t cap = rc != nullptr ? rc->limits().memoryBytes : int64_t(1) << 30;
  if (int64_t(length) > cap / n) return luaL_error(L, "string.rep: result too large");
  const size_t total = length * size_t(n);
  char* out = static_cast<char*>(lua_newuserdata(L, total));
  for (size_t done = 0; done < total; done += length) std::memcpy(out + done, s, length);
  lua_pushlstring(L, out, total);
  return 1;
}

// table.insert(t, [pos,] v) with pos in 1..#t+1: the interpreter would shift
// elements one by one from any position, two billion times for -2^31.
int SafeInsert(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  const int e = int(lua_objlen(L, 1)) + 1;  // first empty element
  int pos;
  switch (lua_gettop(L)) {
    case 2:
      pos = e;
      break;
    case 3: {
      const double d = luaL_checknumber(L, 2);
      if (!(d >= 1 && d < double(e) + 1))
        return luaL_error(L, "table.insert: position out of bounds");
      pos = int(d);
      for (int i = e; i > pos; i--) {  // move up the elements above pos
        lua_rawgeti(L, 1, i - 1);
        lua_rawseti(L, 1, i);
      }
      break;
    }
    default:
      return luaL_error(L, "wrong number of arguments to 'insert'");
  }
  lua_rawseti(L, 1, pos);
  return 0;
}

// The per-run generator (splitmix64): the interpreter's own calls the
// process-wide rand() and srand(), which belong to the host.
double NextUnit(RunControl* rc) {
  uint64_t z = (rc->rngState += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return double(z >> 11) * 0x1.0p-53;  // [0, 1)
}

int SafeRandom(lua_State* L) {
  RunControl* rc = ActiveControl();
  const double r = rc != nullptr ? NextUnit(rc) : 0.0;
  switch (lua_gettop(L)) {
    case 0:
      lua_pushnumber(L, r);
      break;
    case 1: {
      const double u = std::floor(luaL_checknumber(L, 1));
      luaL_argcheck(L, 1 <= u, 1, "interval is empty");
      lua_pushnumber(L, std::floor(r * u) + 1);
      break;
    }
    case 2: {
      const double l = std::floor(luaL_checknumber(L, 1));
      const double u = std::floor(luaL_checknumber(L, 2));
      luaL_argcheck(L, l <= u, 2, "interval is empty");
      lua_pushnumber(L, std::floor(r * (u - l + 1)) + l);
      break;
    }
    default:
      return luaL_error(L, "wrong number of arguments");
  }
  return 1;
}

int SafeRandomseed(lua_State* L) {
  if (RunControl* rc = ActiveControl())
    rc->rngState = uint64_t(ClampToInt<int64_t>(luaL_checknumber(L, 1)));
  return 0;
}

void RemoveField(lua_State* L, const char* name) {
  lua_pushnil(L);
  lua_setfield(L, -2, name);
}

}  // namespace

void SetFunctions(lua_State* L, int idx, const luaL_Reg* list) {
  if (idx < 0 && idx > LUA_REGISTRYINDEX) idx = lua_gettop(L) + idx + 1;
  for (; list->name != nullptr; ++list) {
    lua_pushcfunction(L, list->func);
    lua_setfield(L, idx, list->name);
  }
}

void RestrictString(lua_State* L) {
  // The strings' metatable indexes this very table, so s:find() is bounded too.
  static const luaL_Reg kString[] = {{"find", BoundedFind},     {"match", BoundedMatch},
                                     {"gmatch", BoundedGmatch}, {"gfind", BoundedGmatch},
                                     {"gsub", BoundedGsub},     {"rep", SafeRep},
                                     {nullptr, nullptr}};
  lua_getglobal(L, "string");
  SetFunctions(L, -1, kString);
  RemoveField(L, "dump");
  lua_pop(L, 1);
}

void RestrictTable(lua_State* L) {
  static const luaL_Reg kTable[] = {{"insert", SafeInsert}, {nullptr, nullptr}};
  lua_getglobal(L, "table");
  SetFunctions(L, -1, kTable);
  lua_pop(L, 1);
}

void RestrictMath(lua_State* L) {
  static const luaL_Reg kMath[] = {
      {"random", SafeRandom}, {"randomseed", SafeRandomseed}, {nullptr, nullptr}};
  lua_getglobal(L, "math");
  SetFunctions(L, -1, kMath);
  lua_pop(L, 1);
}

void RestrictOs(lua_State* L) {
  static const char* const kKept[] = {"clock", "date", "difftime", "time"};
  lua_getglobal(L, "os");
  lua_createtable(L, 0, 4);
  for (const char* name : kKept) {
    lua_getfield(L, -2, name);
    lua_setfield(L, -2, name);
  }
  lua_setglobal(L, "os");
  lua_pop(L, 1);
}

}  // namespace crv::platform::lua
