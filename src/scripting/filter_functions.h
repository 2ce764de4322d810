// The functions and globals a filter script sees (the table is in
// filter_functions.cpp). Reads come from the source buffer, or from the
// destination in single-buffer mode; writes go to the destination. Off the
// page a read gives zeros (a colour-model read converts black) and a write
// does nothing.
#pragma once

#include <cstdint>

#include "platform/lua/lua.h"

namespace crv::scripting {

// The dialog values a run passes to the script's globals.
struct FilterArgs {
  int32_t variant = 0;
  int32_t sliders[6] = {};
  int32_t styles[2] = {};
  int32_t flags[6] = {};
};

// Registers every function and global of a filter script (inside a protected call).
void RegisterFilterScriptApi(lua_State* L, const FilterArgs& args, int32_t width, int32_t height);

// Pixel access (pixel_functions.cpp).
int GetValue(lua_State* L);
int SetValue(lua_State* L);
int GetRgb(lua_State* L);
int SetRgb(lua_State* L);
int GetAlpha(lua_State* L);
int SetAlpha(lua_State* L);
int GetRgba(lua_State* L);
int SetRgba(lua_State* L);
int GetMask(lua_State* L);
int SetMask(lua_State* L);

// Colour models (colour_functions.cpp).
int GetHsv(lua_State* L);
int SetHsv(lua_State* L);
int GetHsl(lua_State* L);
int SetHsl(lua_State* L);
int GetLab(lua_State* L);
int SetLab(lua_State* L);
int GetCmyk(lua_State* L);
int SetCmyk(lua_State* L);

// The page, the tool and the host (engine_functions.cpp).
int GetColor(lua_State* L);
int GetColor1(lua_State* L);
int GetColor2(lua_State* L);
int GetColor3(lua_State* L);
int GetColor4(lua_State* L);
int Flush(lua_State* L);
int Merge(lua_State* L);
int SingleBuffer(lua_State* L);
int Progress(lua_State* L);
int MessageBox(lua_State* L);
int IsEscape(lua_State* L);
int OutputDebugString(lua_State* L);

// 32-bit integer arithmetic (bit_functions.cpp).
int BitNot(lua_State* L);
int BitAnd(lua_State* L);
int BitOr(lua_State* L);
int BitXor(lua_State* L);
int BitShiftRight(lua_State* L);
int BitShiftLeft(lua_State* L);

// The signed 32-bit integer of a Lua number: truncated toward zero and taken
// modulo 2^32 (so 0xFFFFFFFF is -1); NaN and infinities give 0.
int32_t ToInt32Bits(double v);

}  // namespace crv::scripting
