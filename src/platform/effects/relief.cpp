/*
 * Shades images by reading brightness as height: Sobel slopes of a grey plane become either a
 * signed light or a gradient magnitude per pixel, which is then blended into the colours. The
 * edge, emboss and bump effects first take a separate grey copy of their BGRA image, so writing
 * the result back in place cannot disturb the slopes. EmbossRGB is handed its grey plane
 * ready-made, and ShadeBevelEdge uses no heights, only the distance to the border. Slopes and
 * light are worked out in row bands, and nothing is kept between calls.
 */
#include "platform/effects/relief.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/row_pool.h"

namespace crv::platform::effects {
namespace {

constexpr int32_t kMinBandRows = 32;
constexpr double kDegree = std::numbers::pi / 180.0;

// Sobel gradients at (x, y) with the edges repeated.
void Sobel(const uint8_t* g, int32_t w, int32_t h, int32_t x, int32_t y, int32_t& gx, int32_t& gy) {
  // Clamped neighbours keep the reads inside the plane; in an image one pixel wide xl equals xr,
  // so gx is 0.
  const int32_t xl = std::max(0, x - 1), xr = std::min(w - 1, x + 1);
  const uint8_t* up = g + int64_t(std::max(0, y - 1)) * w;
  const uint8_t* mid = g + int64_t(y) * w;
  const uint8_t* down = g + int64_t(std::min(h - 1, y + 1)) * w;
  // The weights on each side sum to 4, so gx and gy stay within -1020..1020.
  gx = (up[xr] + 2 * mid[xr] + down[xr]) - (up[xl] + 2 * mid[xl] + down[xl]);
  gy = (down[xl] + 2 * down[x] + down[xr]) - (up[xl] + 2 * up[x] + up[xr]);
}

// The grey of a B, G, R, A image (Rec. 601 weights).
std::vector<uint8_t> GreyOf(const uint8_t* bgra, int32_t w, int32_t h) {
  std::vector<uint8_t> grey(size_t(w) * h);
  for (size_t i = 0; i < grey.size(); ++i) {
    const uint8_t* p = bgra + i * 4;
    // The weights sum to 256 and 128 rounds, so a pixel with equal channels keeps its value: 255
    // gives (65280 + 128) >> 8 = 255.
    grey[i] = uint8_t((p[2] * 77 + p[1] * 150 + p[0] * 29 + 128) >> 8);
  }
  return grey;
}

uint8_t Clamp(int32_t v) { return uint8_t(std::clamp(v, 0, 255)); }

}  // namespace

void ReliefLight(const uint8_t* height, int32_t w, int32_t h, double azimuth, double elevation,
                 double depth, int16_t* light) {
  const float lx = float(std::cos(elevation) * std::cos(azimuth));
  // Negated because y grows downwards: an azimuth of 90 degrees puts the light at the top of the
  // screen.
  const float ly = float(-std::cos(elevation) * std::sin(azimuth));
  const float lz = float(std::sin(elevation));
  const float k = float(depth / 64.0 / 8.0);
  core::ParallelRows(h, kMinBandRows, [&](int32_t y0, int32_t y1) {
    for (int32_t y = y0; y < y1; ++y)
      for (int32_t x = 0; x < w; ++x) {
        int32_t gx, gy;
        Sobel(height, w, h, x, y, gx, gy);
        const float nx = float(-gx) * k, ny = float(-gy) * k;
        // The normal is (nx, ny, 1) before the division by its length. Without slope the dot
        // product is lz, so flat areas get exactly 0.
        const float dot = (nx * lx + ny * ly + lz) / std::sqrt(nx * nx + ny * ny + 1.0f);
        const float v = 255.0f * (dot - lz);
        // The cast truncates towards zero, so half is added away from zero first: -2.6 becomes
        // -3.1, then -3.
        light[int64_t(y) * w + x] = int16_t(v < 0 ? v - 0.5f : v + 0.5f);
      }
  });
}

void ReliefGradient(const uint8_t* height, int32_t w, int32_t h, uint16_t* magnitude) {
  core::ParallelRows(h, kMinBandRows, [&](int32_t y0, int32_t y1) {
    for (int32_t y = y0; y < y1; ++y)
      for (int32_t x = 0; x < w; ++x) {
        int32_t gx, gy;
        Sobel(height, w, h, x, y, gx, gy);
        magnitude[int64_t(y) * w + x] = uint16_t(std::lround(std::hypot(gx, gy) * 0.25));
      }
  });
}

bool EmbossRGB(const uint8_t* grey, int32_t w, int32_t h, double azimuth, double elevation,
               int32_t depth, const uint8_t* src24, uint8_t* dst24) {
  if (grey == nullptr || src24 == nullptr || dst24 == nullptr || w < 1 || h < 1) return false;
  std::vector<int16_t> light(size_t(w) * h);
  ReliefLight(grey, w, h, azimuth, elevation, depth, light.data());
  core::ParallelRows(h, kMinBandRows, [&](int32_t y0, int32_t y1) {
    // Each output byte depends only on the same source byte and the finished light, so src24 and
    // dst24 may be the same buffer.
    for (int64_t i = int64_t(y0) * w; i < int64_t(y1) * w; ++i)
      for (int32_t c = 0; c < 3; ++c) dst24[i * 3 + c] = Clamp(src24[i * 3 + c] + light[size_t(i)]);
  });
  return true;
}

bool ShadeBevelEdge(uint8_t* rgb24, int32_t w, int32_t h, int32_t width, double highlight,
                    double shadow, double highlightLevel, double shadowLevel, double profile) {
  if (rgb24 == nullptr || w < 1 || h < 1) return false;
  // No bevel to draw counts as success, with the image untouched.
  if (width < 1) return true;
  const double exponent = std::max(0.0, profile) / 100.0;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const int32_t left = x, top = y, right = w - 1 - x, bottom = h - 1 - y;
      const int32_t t = std::min(std::min(left, top), std::min(right, bottom));
      if (t >= width) continue;
      // Ties count as lit, so the top right and bottom left corner pixels take the highlight.
      const bool lit = std::min(left, top) <= std::min(right, bottom);
      // t is below width here, so the base stays above 0. With width 4 and profile 100 the fade
      // runs 1, 0.75, 0.5, 0.25.
      const double fade = std::pow(1.0 - double(t) / width, exponent);
      const double opacity = (lit ? highlight : shadow) / 255.0 * fade;
      const double level = lit ? highlightLevel : shadowLevel;
      uint8_t* p = rgb24 + (int64_t(y) * w + x) * 3;
      for (int32_t c = 0; c < 3; ++c)
        p[c] = Clamp(int32_t(std::lround(p[c] + (level - p[c]) * std::clamp(opacity, 0.0, 1.0))));
    }
  return true;
}

// 3 strength (0..255), 4 threshold (percent of 255), 5 colour kept (percent):
// the Sobel edge strength of the image's grey, as grey or as the image's
// colour scaled by it. Alpha is kept.
void RunEdge(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height) {
  const std::vector<uint8_t> grey = GreyOf(bgra, width, height);
  std::vector<uint16_t> mag(grey.size());
  ReliefGradient(grey.data(), width, height, mag.data());
  const int32_t threshold = v[4] * 255 / 100, keep = v[5];
  for (size_t i = 0; i < mag.size(); ++i) {
    // A strength of 32 keeps the magnitude as it is; the cap at 255 comes before the threshold
    // test.
    int32_t e = std::min(255, mag[i] * v[3] / 32);
    if (e < threshold) e = 0;
    uint8_t* p = bgra + i * 4;
    // With e = 128, a channel of 200 and keep = 50, the scaled colour is 100 and the result (6400
    // + 5000) / 100 = 114.
    for (int32_t c = 0; c < 3; ++c) p[c] = Clamp((e * (100 - keep) + p[c] * e / 255 * keep) / 100);
  }
}

// 3 depth (1..256), 4 azimuth (degrees), 5 elevation (degrees), 7 colour
// kept (percent): the relief of the image's own grey, on mid grey or added
// to the image's colours. Alpha is kept.
void RunEmboss(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height) {
  const std::vector<uint8_t> grey = GreyOf(bgra, width, height);
  std::vector<int16_t> light(grey.size());
  ReliefLight(grey.data(), width, height, v[4] * kDegree, v[5] * kDegree, v[3], light.data());
  const int32_t keep = v[7];
  for (size_t i = 0; i < light.size(); ++i) {
    uint8_t* p = bgra + i * 4;
    // Both parts are clamped before mixing. Light -60 on a channel of 100 gives 68 and 40, so keep
    // = 50 yields 54.
    const int32_t flat = Clamp(128 + light[i]);
    for (int32_t c = 0; c < 3; ++c)
      p[c] = Clamp((flat * (100 - keep) + Clamp(p[c] + light[i]) * keep) / 100);
  }
}

// 3 depth (1..256), 4 light direction (1/50 turns), 5 light elevation in
// degrees from 45 (-25..25): the image's colours lit by the relief of their
// own grey. Alpha is kept.
void RunBump(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height) {
  const std::vector<uint8_t> grey = GreyOf(bgra, width, height);
  std::vector<int16_t> light(grey.size());
  // One step of v[4] is 360 / 50 = 7.2 degrees, and the offset in v[5] puts the elevation at
  // 20..70 degrees.
  ReliefLight(grey.data(), width, height, v[4] * 7.2 * kDegree, (45 + v[5]) * kDegree, v[3],
              light.data());
  for (size_t i = 0; i < light.size(); ++i) {
    uint8_t* p = bgra + i * 4;
    for (int32_t c = 0; c < 3; ++c) p[c] = Clamp(p[c] + light[i]);
  }
}

}  // namespace crv::platform::effects
