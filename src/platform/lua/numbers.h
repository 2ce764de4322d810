// Defined conversions of Lua numbers (doubles) to integers: NaN gives 0 and
// values beyond the target's range are clamped, so no cast is undefined.
#pragma once

#include <cstdint>
#include <limits>

namespace crv::platform::lua {

template <class Int>
constexpr Int ClampToInt(double d) {
  constexpr double lo = double(std::numeric_limits<Int>::min());
  constexpr double hi = double(std::numeric_limits<Int>::max());
  if (d >= lo && d < hi) return Int(d);  // truncates toward zero
  if (d > 0) return std::numeric_limits<Int>::max();
  if (d < 0) return std::numeric_limits<Int>::min();
  return 0;  // NaN
}

}  // namespace crv::platform::lua
