// Values the drawn generators pass to the effect library besides their own.
#pragma once

#include <cstdint>

#include "processing/catalogue/filter_call.h"

namespace crv::processing::catalogue {

// The host's style index (variant) as the library numbers it: 0 becomes 12,
// 1..12 become 0..11, every other value stays.
constexpr int32_t GeneratorStyle(int32_t variant) {
  if (variant == 0) return 12;
  if (variant >= 1 && variant <= 12) return variant - 1;
  return variant;
}

// The ink: white when option is 0, else the call's colour.
struct Ink {
  int32_t r, g, b;
};
constexpr Ink GeneratorInk(const FilterCall& call) {
  return call.option == 0 ? Ink{255, 255, 255} : Ink{call.r, call.g, call.b};
}

}  // namespace crv::processing::catalogue
