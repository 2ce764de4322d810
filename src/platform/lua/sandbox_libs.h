// The per-library restrictions NewSandbox applies (see sandbox.h).
#pragma once

#include "platform/lua/lua.h"

namespace crv::platform::lua {

// Sets each function of the list in the table at idx.
void SetFunctions(lua_State* L, int idx, const luaL_Reg* list);

void RestrictBase(lua_State* L);
void RestrictString(lua_State* L);
void RestrictTable(lua_State* L);
void RestrictMath(lua_State* L);
void RestrictOs(lua_State* L);

}  // namespace crv::platform::lua
