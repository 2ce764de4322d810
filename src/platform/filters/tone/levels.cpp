/*
 * Builds the levels filter's input and output tables and picks black and white points from a
 * histogram. The functions share no state; the chosen points can be passed straight to the input
 * table.
 */
#include "platform/filters/tone/levels.h"

#include <algorithm>
#include <cmath>

namespace crv::platform::filters {

void LevelsInputLut(int32_t bk, int32_t wt, Lut out) {
  bk = std::clamp(bk, 0, 255), wt = std::clamp(wt, 0, 255);
  const int32_t mid = ((bk + (wt - bk) / 2) % 256 + 256) % 256;
  std::fill_n(out, 256, uint8_t(0));
  double v = 0;
  // v lives outside the lambda, so the second ramp goes on from where the first stopped: with
  // points 0 and 255 it enters level 127 at v = 127.
  const auto ramp = [&](int32_t from, int32_t to, int32_t span) {
    if (to <= from || span <= 0) return;
    const double step = 127.0 / span;
    for (int32_t i = from; i < to; ++i, v = std::min(255.0, v + step)) out[i] = uint8_t(v);
  };
  ramp(bk, mid, mid - bk);
  ramp(std::max(mid, bk), wt, wt - mid);
  for (int32_t i = wt; i < 256; ++i) out[i] = 255;
  for (int32_t i = 0; i < bk; ++i) out[i] = 0;
}

void LevelsOutputLut(int32_t lo, int32_t hi, Lut out) {
  lo = std::clamp(lo, 0, 255), hi = std::clamp(hi, 0, 255);
  for (int32_t j = 0; j < 256; ++j)
    out[j] = uint8_t(std::clamp(int32_t(std::trunc(lo + j * double(hi - lo) / 255)), 0, 255));
}

void LevelsAutoPoints(const Histogram hist, int64_t pixels, int32_t& bk, int32_t& wt) {
  // The division truncates: 1000 pixels give n = 10, and fewer than 100 give 0, so one pixel is
  // then enough to set a point.
  const int64_t n = pixels / 100;
  bk = 0, wt = 255;
  int64_t run = 0;
  for (int32_t i = 0; i <= 254; ++i)
    if ((run += hist[i]) > n) {
      bk = i;
      break;
    }
  // Level 255 is counted in the run but cannot be picked by the loop, which starts at 254.
  run = hist[255];
  for (int32_t i = 254; i >= 0; --i)
    if ((run += hist[i]) > n) {
      wt = i;
      break;
    }
}

}  // namespace crv::platform::filters
