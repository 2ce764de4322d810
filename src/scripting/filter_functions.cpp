// Everything a filter script finds in its globals besides the sandboxed
// standard library: the engine's functions (one table), the dialog values,
// the page bounds and the blend-mode constants.
#include "scripting/filter_functions.h"

#include "core/merge_modes.h"
#include "platform/lua/sandbox_libs.h"
#include "scripting/paint_script.h"

namespace crv::scripting {
namespace {

// Pairs each script name with its C++ function. The closing null pair marks the end of the list by
// Lua's luaL_Reg convention, so new entries belong above it.
constexpr luaL_Reg kFilterFunctions[] = {
    {"get_value", GetValue},    {"set_value", SetValue},
    {"get_rgb", GetRgb},        {"set_rgb", SetRgb},
    {"get_alpha", GetAlpha},    {"set_alpha", SetAlpha},
    {"get_rgba", GetRgba},      {"set_rgba", SetRgba},
    {"get_hsv", GetHsv},        {"set_hsv", SetHsv},
    {"get_hsl", GetHsl},        {"set_hsl", SetHsl},
    {"get_lab", GetLab},        {"set_lab", SetLab},
    {"get_cmyk", GetCmyk},      {"set_cmyk", SetCmyk},
    {"get_mask", GetMask},      {"set_mask", SetMask},
    {"get_color", GetColor},    {"get_color1", GetColor1},
    {"get_color2", GetColor2},  {"get_color3", GetColor3},
    {"get_color4", GetColor4},  {"flush", Flush},
    {"merge", Merge},           {"single_buffer", SingleBuffer},
    {"progress", Progress},     {"message_box", MessageBox},
    {"is_escape", IsEscape},    {"bit_not", BitNot},
    {"bit_and", BitAnd},        {"bit_or", BitOr},
    {"bit_xor", BitXor},        {"bit_shfr", BitShiftRight},
    {"bit_shfl", BitShiftLeft}, {"output_debug_string", OutputDebugString},
    {nullptr, nullptr},
};

// One blend-mode constant; name may be null for a mode that scripts get no constant for, and the
// registration loop skips those.
struct MergeConstant {
  const char* name;
  int32_t mode;
};

// The colour modes' script constants, from the one blend-mode list.
constexpr MergeConstant kMergeConstants[] = {
#define CRV_MERGE_CONSTANT(n, name, constant, tag) {constant, n},
    CRV_MERGE_MODES(CRV_MERGE_CONSTANT)
#undef CRV_MERGE_CONSTANT
};

void SetNumber(lua_State* L, const char* name, double v) {
  lua_pushnumber(L, v);
  lua_setglobal(L, name);
}

// Builds the global's name from stem and index, such as sliderVal1, then stores the value under
// it. lua_settable pops both key and value, so the stack ends as it began.
void SetIndexed(lua_State* L, const char* stem, int i, double v) {
  lua_pushfstring(L, "%s%d", stem, i);
  lua_pushnumber(L, v);
  lua_settable(L, LUA_GLOBALSINDEX);
}

}  // namespace

// Fills the globals of L before a script runs. The values are copied in as plain numbers and
// booleans, so a script that assigns to them changes neither args nor the page.
void RegisterFilterScriptApi(lua_State* L, const FilterArgs& args, int32_t width, int32_t height) {
  platform::lua::SetFunctions(L, LUA_GLOBALSINDEX, kFilterFunctions);
  RegisterPaintFunctions(L);

  SetNumber(L, "width", width);
  SetNumber(L, "height", height);
  SetNumber(L, "bound_x0", 0);
  SetNumber(L, "bound_y0", 0);
  // The upper bounds are inclusive: a page 800 wide gives bound_x1 = 799, which suits Lua's
  // numeric for, whose end value is included.
  SetNumber(L, "bound_x1", width - 1);
  SetNumber(L, "bound_y1", height - 1);
  SetNumber(L, "variantVal", args.variant);
  // Script names count from 1 and sliders arrive in thousandths: sliders[0] = 250 becomes
  // sliderVal1 = 0.25.
  for (int i = 0; i < 6; ++i) SetIndexed(L, "sliderVal", i + 1, args.sliders[i] * 0.001);
  // Styles are shifted to count from 1, so a stored 0 reads as 1; converting to double first keeps
  // the addition from overflowing.
  for (int i = 0; i < 2; ++i) SetIndexed(L, "styleVal", i + 1, double(args.styles[i]) + 1);
  // Flags need real Lua booleans, because the number 0 counts as true in Lua, so SetIndexed, which
  // pushes numbers, does not fit. Only the low byte decides: 256 gives false.
  for (int i = 0; i < 6; ++i) {
    lua_pushfstring(L, "flagVal%d", i + 1);
    lua_pushboolean(L, (args.flags[i] & 0xFF) != 0);
    lua_settable(L, LUA_GLOBALSINDEX);
  }
  for (const MergeConstant& c : kMergeConstants)
    if (c.name != nullptr) SetNumber(L, c.name, c.mode);
}

}  // namespace crv::scripting
