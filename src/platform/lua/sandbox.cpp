#include "platform/lua/sandbox.h"

#include <stdexcept>

#include "platform/lua/allocator.h"
#include "platform/lua/sandbox_libs.h"

namespace crv::platform::lua {
namespace {

// Everything runs under lua_pcall or lua_cpcall, so a panic (an error outside
// any protected call) is an engine fault: it unwinds to the caller instead of
// ending the process.
int Panic(lua_State*) { throw std::runtime_error("Lua panic"); }

int OpenSandbox(lua_State* L) {
  static const lua_CFunction kLibraries[] = {luaopen_base, luaopen_table, luaopen_string,
                                             luaopen_math, luaopen_os};
  for (lua_CFunction open : kLibraries) {
    lua_pushcfunction(L, open);
    lua_call(L, 0, 0);
  }
  RestrictBase(L);
  RestrictString(L);
  RestrictTable(L);
  RestrictMath(L);
  RestrictOs(L);
  // The libraries also sit in the registry's _LOADED table; only the reduced
  // os table may be found there.
  lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
  if (lua_istable(L, -1)) {
    lua_getglobal(L, "os");
    lua_setfield(L, -2, "os");
  }
  lua_pop(L, 1);
  return 0;
}

}  // namespace

lua_State* NewSandbox(RunControl& control) {
  lua_State* L = lua_newstate(CappedAlloc, &control);
  if (L == nullptr) return nullptr;
  lua_atpanic(L, Panic);
  if (lua_cpcall(L, OpenSandbox, nullptr) != 0) {
    lua_close(L);
    return nullptr;
  }
  return L;
}

std::string ErrorText(lua_State* L, int idx) {
  switch (lua_type(L, idx)) {
    case LUA_TSTRING:
    case LUA_TNUMBER: {
      size_t length;
      const char* text = lua_tolstring(L, idx, &length);
      return std::string(text, length);
    }
    default:
      return std::string("(error object is a ") + luaL_typename(L, idx) + " value)";
  }
}

}  // namespace crv::platform::lua
