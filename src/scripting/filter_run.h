// The run in progress, as the script's functions see it: the two processing
// buffers, the page size, the run's bounds and the way to the host. One run
// at a time; the functions reach it through one pointer, so a pixel call
// costs no lookup.
#pragma once

#include <cstdint>

#include "platform/lua/lua.h"
#include "platform/lua/numbers.h"
#include "platform/lua/run_control.h"
#include "scripting/host_channel.h"

namespace crv::scripting {

struct FilterRun {
  uint8_t* source = nullptr;       // IPLSrcBuffer32
  uint8_t* destination = nullptr;  // IPLDstBuffer32, where every write goes
  const uint8_t* read = nullptr;   // source, or destination in single-buffer mode
  int32_t width = 0, height = 0;
  platform::lua::RunControl* control = nullptr;
  HostChannel* host = nullptr;
};

// The active run, or null outside CRV_LuaFilterRun.
inline FilterRun* gActiveRun = nullptr;

// Page coordinates of a Lua number: truncated toward zero, defined for any value.
inline int32_t Coordinate(double v) { return platform::lua::ClampToInt<int32_t>(v); }

// A colour value v in 0..1 as the byte trunc(v * 255) clamped to 0..255 (NaN 0).
inline uint8_t ColourByte(double v) {
  const double t = v * 255.0;
  if (!(t > 0.0)) return 0;
  if (t >= 255.0) return 255;
  return uint8_t(t);
}

// v kept to lo..hi; NaN gives lo.
inline double ClampUnit(double v, double lo, double hi) {
  if (!(v > lo)) return lo;
  return v > hi ? hi : v;
}

// The RGBA32 pixel at the coordinates in arguments 1 and 2, or null off the page.
template <class Byte>
inline Byte* PixelAt(Byte* buffer, lua_State* L) {
  const FilterRun& run = *gActiveRun;
  const int32_t x = Coordinate(lua_tonumber(L, 1));
  const int32_t y = Coordinate(lua_tonumber(L, 2));
  if (uint32_t(x) >= uint32_t(run.width) || uint32_t(y) >= uint32_t(run.height)) return nullptr;
  return buffer + (int64_t(y) * run.width + x) * 4;
}

}  // namespace crv::scripting
