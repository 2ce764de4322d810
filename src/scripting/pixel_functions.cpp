// get_/set_ value, rgb, alpha, rgba and mask. These run once per pixel in most
// scripts, so each is a bounds check and a few stack operations: no
// allocation, no lookup by name.
#include <array>

#include "core/engine_state.h"
#include "scripting/filter_functions.h"
#include "scripting/filter_run.h"

namespace crv::scripting {
namespace {

// byte / 255 for every byte, computed once.
const std::array<double, 256> kUnit = [] {
  std::array<double, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = i / 255.0;
  return t;
}();

constexpr uint8_t kZeros[4] = {0, 0, 0, 0};

// The read pixel, or zeros off the page.
inline const uint8_t* Read(lua_State* L) {
  const uint8_t* p = PixelAt(gActiveRun->read, L);
  return p != nullptr ? p : kZeros;
}

inline uint8_t* Write(lua_State* L) { return PixelAt(gActiveRun->destination, L); }

inline uint8_t Byte(lua_State* L, int idx) { return ColourByte(lua_tonumber(L, idx)); }

}  // namespace

// (R + G + B) / 255 / 3
int GetValue(lua_State* L) {
  const uint8_t* p = Read(L);
  lua_pushnumber(L, double(p[0] + p[1] + p[2]) / 255.0 / 3.0);
  return 1;
}

int SetValue(lua_State* L) {
  if (uint8_t* p = Write(L)) p[0] = p[1] = p[2] = Byte(L, 3);
  return 0;
}

int GetRgb(lua_State* L) {
  const uint8_t* p = Read(L);
  lua_pushnumber(L, kUnit[p[0]]);
  lua_pushnumber(L, kUnit[p[1]]);
  lua_pushnumber(L, kUnit[p[2]]);
  return 3;
}

int SetRgb(lua_State* L) {
  if (uint8_t* p = Write(L)) {
    p[0] = Byte(L, 3);
    p[1] = Byte(L, 4);
    p[2] = Byte(L, 5);
  }
  return 0;
}

int GetAlpha(lua_State* L) {
  lua_pushnumber(L, kUnit[Read(L)[3]]);
  return 1;
}

int SetAlpha(lua_State* L) {
  if (uint8_t* p = Write(L)) p[3] = Byte(L, 3);
  return 0;
}

int GetRgba(lua_State* L) {
  const uint8_t* p = Read(L);
  for (int c = 0; c < 4; ++c) lua_pushnumber(L, kUnit[p[c]]);
  return 4;
}

int SetRgba(lua_State* L) {
  if (uint8_t* p = Write(L))
    for (int c = 0; c < 4; ++c) p[c] = Byte(L, 3 + c);
  return 0;
}

// The selection mask at (x, y) / 65535; 0 off the page or without a mask.
int GetMask(lua_State* L) {
  const mask::MaskState& m = Engine().mask;
  const FilterRun& run = *gActiveRun;
  const int32_t x = Coordinate(lua_tonumber(L, 1)), y = Coordinate(lua_tonumber(L, 2));
  double v = 0;
  if (m.mask != nullptr && uint32_t(x) < uint32_t(run.width) && uint32_t(y) < uint32_t(run.height))
    v = m.mask[int64_t(y) * run.width + x] / 65535.0;
  lua_pushnumber(L, v);
  return 1;
}

// trunc(v * 65535) with v kept to 0..1, like every other setter (a wrapped
// negative value would select almost fully).
int SetMask(lua_State* L) {
  mask::MaskState& m = Engine().mask;
  const FilterRun& run = *gActiveRun;
  const int32_t x = Coordinate(lua_tonumber(L, 1)), y = Coordinate(lua_tonumber(L, 2));
  if (m.mask != nullptr && uint32_t(x) < uint32_t(run.width) && uint32_t(y) < uint32_t(run.height))
    m.mask[int64_t(y) * run.width + x] = uint16_t(ClampUnit(lua_tonumber(L, 3), 0, 1) * 65535.0);
  return 0;
}

}  // namespace crv::scripting
