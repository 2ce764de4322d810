// The two tables of the levels filter: input black and white points, then the
// output range. Exact arithmetic; see each function.
#pragma once

#include <cstdint>

#include "platform/filters/tone/histogram.h"

namespace crv::platform::filters {

// Input table for black point bk and white point wt (0..255): mid = bk +
// (wt - bk) / 2 (toward zero, taken modulo 256); v starts at 0 at bk and
// grows by 127 / (mid - bk) a level up to mid - 1, then by 127 / (wt - mid)
// up to wt - 1, never above 255, T[i] = trunc(v). An increment is computed
// only over a non-empty range. T[i] = 255 from wt up, and T[i] = 0 below bk
// is applied last, so a black point above the white point thresholds at bk.
void LevelsInputLut(int32_t bk, int32_t wt, Lut out);

// Output table: T[j] = trunc(lo + j (hi - lo) / 255), held to 0..255. With
// hi below lo the ramp falls from lo to hi (an inverted output range).
void LevelsOutputLut(int32_t lo, int32_t hi, Lut out);

// Automatic points from a brightness histogram of `pixels` pixels: with
// n = pixels / 100, bk is the first level 0..254 whose running count from 0
// exceeds n, wt the first level counting down from 254 whose running count
// from 255 exceeds n (0 and 255 when never exceeded).
void LevelsAutoPoints(const Histogram hist, int64_t pixels, int32_t& bk, int32_t& wt);

}  // namespace crv::platform::filters
