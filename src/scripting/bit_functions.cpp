// bit_not, bit_and, bit_or, bit_xor, bit_shfr, bit_shfl on signed 32-bit integers.
#include <cmath>

#include "scripting/filter_functions.h"

namespace crv::scripting {
namespace {

int32_t Arg(lua_State* L, int idx) { return ToInt32Bits(lua_tonumber(L, idx)); }

int Push(lua_State* L, int32_t v) {
  lua_pushnumber(L, v);
  return 1;
}

}  // namespace

int32_t ToInt32Bits(double v) {
  if (!std::isfinite(v)) return 0;
  const double wrapped = std::fmod(std::trunc(v), 4294967296.0);  // exact, sign of v
  const int64_t n = int64_t(wrapped);
  return int32_t(uint32_t(uint64_t(n)));
}

int BitNot(lua_State* L) { return Push(L, ~Arg(L, 1)); }
int BitAnd(lua_State* L) { return Push(L, Arg(L, 1) & Arg(L, 2)); }
int BitOr(lua_State* L) { return Push(L, Arg(L, 1) | Arg(L, 2)); }
int BitXor(lua_State* L) { return Push(L, Arg(L, 1) ^ Arg(L, 2)); }
// a >> (n AND 31), sign-extending.
int BitShiftRight(lua_State* L) { return Push(L, Arg(L, 1) >> (Arg(L, 2) & 31)); }
// a << (n AND 31), in unsigned arithmetic so bits leave the top defined.
int BitShiftLeft(lua_State* L) { return Push(L, int32_t(uint32_t(Arg(L, 1)) << (Arg(L, 2) & 31))); }

}  // namespace crv::scripting
