// The largest and smallest of a pixel's three colour bytes without branches:
// on real images the order of the channels changes from pixel to pixel, and
// a mispredicted compare costs more than the whole look-up it feeds.
#pragma once

#include <cstdint>

namespace crv::platform::filters {

// The all-ones mask when a < b, else 0 (a and b in 0..255).
inline int32_t LessMask(int32_t a, int32_t b) { return (a - b) >> 31; }
inline int32_t Max2(int32_t a, int32_t b) { return a - ((a - b) & LessMask(a, b)); }
inline int32_t Min2(int32_t a, int32_t b) { return b + ((a - b) & LessMask(a, b)); }
inline int32_t Max3(int32_t a, int32_t b, int32_t c) { return Max2(a, Max2(b, c)); }
inline int32_t Min3(int32_t a, int32_t b, int32_t c) { return Min2(a, Min2(b, c)); }

}  // namespace crv::platform::filters
