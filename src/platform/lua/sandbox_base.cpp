// The base library's replacements: protected calls that cannot swallow an
// abort, a text-only loadstring, a restricted collectgarbage, print to the
// run's text sink, and coroutine resumes with a nesting cap.
#include <cstring>

#include "platform/lua/numbers.h"
#include "platform/lua/sandbox.h"
#include "platform/lua/sandbox_libs.h"

namespace crv::platform::lua {
namespace {

// After a protected call: an aborting run re-raises instead of returning.
void ReraiseIfAborting(lua_State* L) {
  RunControl* rc = ActiveControl();
  if (rc != nullptr && rc->Aborting()) rc->Raise(L);
}

int SafePcall(lua_State* L) {
  luaL_checkany(L, 1);
  const int status = lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
  ReraiseIfAborting(L);
  lua_pushboolean(L, status == 0);
  lua_insert(L, 1);
  return lua_gettop(L);
}

// The script's message handler, skipped once the run is aborting: an abort
// raised by the count hook reaches the handler while the interpreter allows
// no hooks, so a handler that loops could not be stopped.
int GuardedHandler(lua_State* L) {
  RunControl* rc = ActiveControl();
  if (rc != nullptr && rc->Aborting()) return 1;  // the message; the caller re-raises
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, 1);
  return 1;
}

int SafeXpcall(lua_State* L) {
  luaL_checkany(L, 2);
  lua_settop(L, 2);
  lua_pushcclosure(L, GuardedHandler, 1);
  lua_insert(L, 1);  // the handler below the function
  const int status = lua_pcall(L, 0, LUA_MULTRET, 1);
  ReraiseIfAborting(L);
  lua_pushboolean(L, status == 0);
  lua_replace(L, 1);
  return lua_gettop(L);
}

int SafeLoadstring(lua_State* L) {
  size_t length;
  const char* text = luaL_checklstring(L, 1, &length);
  const char* name = luaL_optstring(L, 2, text);
  if (length > kMaxLoadstringBytes) return luaL_error(L, "loadstring: source larger than 1 MiB");
  if (IsBinaryChunk(text, length))
    return luaL_error(L, "loadstring: precompiled chunks are refused");
  if (luaL_loadbuffer(L, text, length, name) == 0) return 1;
  lua_pushnil(L);
  lua_insert(L, -2);  // nil, message
  return 2;
}

int SafeCollectgarbage(lua_State* L) {
  static const char* const kOptions[] = {"count", "collect", "step", nullptr};
  switch (luaL_checkoption(L, 1, "collect", kOptions)) {
    case 0:
      lua_pushnumber(L, lua_gc(L, LUA_GCCOUNT, 0) + lua_gc(L, LUA_GCCOUNTB, 0) / 1024.0);
      return 1;
    case 1:
      lua_pushinteger(L, lua_gc(L, LUA_GCCOLLECT, 0));
      return 1;
    default: {
      const int kb = ClampToInt<int32_t>(luaL_optnumber(L, 2, 0));
      lua_pushboolean(L, lua_gc(L, LUA_GCSTEP, kb < 0 ? 0 : kb));
      return 1;
    }
  }
}

// print(...): tostring of each argument, tab-separated, one line to the sink.
int SafePrint(lua_State* L) {
  const int n = lua_gettop(L);
  luaL_Buffer b;
  lua_getglobal(L, "tostring");
  const int tostringIndex = lua_gettop(L);
  luaL_buffinit(L, &b);
  for (int i = 1; i <= n; i++) {
    lua_pushvalue(L, tostringIndex);
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
    if (!lua_isstring(L, -1)) return luaL_error(L, "'tostring' must return a string to 'print'");
    if (i > 1) luaL_addchar(&b, '\t');
    luaL_addvalue(&b);
  }
  luaL_pushresult(&b);
  RunControl* rc = ActiveControl();
  if (rc != nullptr && rc->limits().print != nullptr) {
    size_t length;
    const char* text = lua_tolstring(L, -1, &length);
    rc->limits().print(rc->limits().printContext, text, length);
  }
  return 0;
}

const char* CoroutineStatus(lua_State* L, lua_State* co) {
  if (L == co) return "running";
  switch (lua_status(co)) {
    case LUA_YIELD:
      return "suspended";
    case 0: {
      lua_Debug ar;
      if (lua_getstack(co, 0, &ar) > 0) return "normal";
      return lua_gettop(co) == 0 ? "dead" : "suspended";
    }
    default:
      return "dead";
  }
}

// Resumes co with narg values from L: the number of results moved to L, or -1
// with the error message on L. Each nested resume adds C frames the
// interpreter does not count across coroutines, hence the depth cap.
int Resume(lua_State* L, lua_State* co, int narg) {
  const char* status = CoroutineStatus(L, co);
  if (std::strcmp(status, "suspended") != 0) {
    lua_pushfstring(L, "cannot resume %s coroutine", status);
    return -1;
  }
  PollOrRaise(L);
  RunControl* rc = ActiveControl();
  if (rc != nullptr && rc->coroutineDepth >= kMaxCoroutineDepth) {
    rc->Abort("coroutines nested too deeply");
    rc->Raise(L);
  }
  if (!lua_checkstack(co, narg)) return luaL_error(L, "too many arguments to resume");
  lua_xmove(L, co, narg);
  if (rc != nullptr) {
    rc->coroutineDepth++;
    rc->SetRunning(co);
  }
  const int result = lua_resume(co, narg);
  if (rc != nullptr) {
    rc->coroutineDepth--;
    rc->SetRunning(L);
  }
  ReraiseIfAborting(L);
  if (result == 0 || result == LUA_YIELD) {
    const int nres = lua_gettop(co);
    if (!lua_checkstack(L, nres + 1)) return luaL_error(L, "too many results to resume");
    lua_xmove(co, L, nres);
    return nres;
  }
  lua_xmove(co, L, 1);
  return -1;
}

int SafeResume(lua_State* L) {
  lua_State* co = lua_tothread(L, 1);
  luaL_argcheck(L, co != nullptr, 1, "coroutine expected");
  const int r = Resume(L, co, lua_gettop(L) - 1);
  if (r < 0) {
    lua_pushboolean(L, 0);
    lua_insert(L, -2);
    return 2;
  }
  lua_pushboolean(L, 1);
  lua_insert(L, -(r + 1));
  return r + 1;
}

int WrapStep(lua_State* L) {
  const int r = Resume(L, lua_tothread(L, lua_upvalueindex(1)), lua_gettop(L));
  if (r < 0) {
    if (lua_isstring(L, -1)) {  // add position information, as the interpreter does
      luaL_where(L, 1);
      lua_insert(L, -2);
      lua_concat(L, 2);
    }
    return lua_error(L);
  }
  return r;
}

int SafeWrap(lua_State* L) {
  luaL_argcheck(L, lua_isfunction(L, 1) && !lua_iscfunction(L, 1), 1, "Lua function expected");
  lua_State* co = lua_newthread(L);
  lua_pushvalue(L, 1);
  lua_xmove(L, co, 1);
  lua_pushcclosure(L, WrapStep, 1);
  return 1;
}

}  // namespace

void RestrictBase(lua_State* L) {
  static const char* const kRemoved[] = {"dofile",  "loadfile", "load",  "getfenv",
                                         "setfenv", "newproxy", "gcinfo"};
  for (const char* name : kRemoved) {
    lua_pushnil(L);
    lua_setglobal(L, name);
  }
  static const luaL_Reg kBase[] = {
      {"pcall", SafePcall},           {"xpcall", SafeXpcall},
      {"loadstring", SafeLoadstring}, {"collectgarbage", SafeCollectgarbage},
      {"print", SafePrint},           {nullptr, nullptr}};
  SetFunctions(L, LUA_GLOBALSINDEX, kBase);
  static const luaL_Reg kCoroutine[] = {
      {"resume", SafeResume}, {"wrap", SafeWrap}, {nullptr, nullptr}};
  lua_getglobal(L, "coroutine");
  SetFunctions(L, -1, kCoroutine);
  lua_pop(L, 1);
}

}  // namespace crv::platform::lua
