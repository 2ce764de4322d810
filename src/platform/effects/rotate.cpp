// Turning an image in place about its centre by an angle in degrees
// (clockwise on screen, y down) and a scale in percent, keeping its size;
// what comes from outside the image is zero. Effect 51 samples every byte
// alike (the catalogue premultiplies around it and carries planes in any
// byte); the brushes sample premultiplied values so transparent pixels lend
// no colour.
#include "platform/effects/rotate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "core/row_pool.h"
#include "platform/effects/kernels.h"

namespace crv::platform::effects {
namespace {

constexpr int32_t kShift = 16;
constexpr int64_t kOne = int64_t(1) << kShift;

// Premultiplied copy with a one-pixel transparent border, so every bilinear
// footprint that touches the image reads inside this buffer. Left
// uninitialised by the allocation, every element is written below.
std::unique_ptr<uint32_t[]> PaddedPremultiplied(const uint8_t* bgra, int32_t w, int32_t h) {
  const size_t pw = size_t(w) + 2, rowUnits = pw * 4;
  std::unique_ptr<uint32_t[]> out(new uint32_t[rowUnits * (size_t(h) + 2)]);
  std::fill_n(out.get(), rowUnits, 0u);
  std::fill_n(out.get() + rowUnits * (size_t(h) + 1), rowUnits, 0u);
  // Each band writes only its own rows of the copy (border columns included).
  core::ParallelRows(h, 32, [&](int32_t y0, int32_t y1) {
    for (int32_t y = y0; y < y1; ++y) {
      uint32_t* d = out.get() + rowUnits * (size_t(y) + 1);
      std::fill_n(d, 4, 0u);
      std::fill_n(d + (pw - 1) * 4, 4, 0u);
      d += 4;
      const uint8_t* s = bgra + int64_t(y) * w * 4;
      for (int32_t x = 0; x < w; ++x, s += 4, d += 4) {
        for (int32_t k = 0; k < 3; ++k) d[k] = uint32_t(s[k]) * s[3];
        d[3] = uint32_t(s[3]) * 255u;
      }
    }
  });
  return out;
}

// Row y of the turned image: the source position stepped in 16.16 fixed
// point; sample(d, p00, p10, p01, p11, fx, fy) writes dest pixel d from the
// four padded source pixels around it with 8-bit bilinear weights. What
// comes from outside the padded copy is zero.
template <typename Unit, typename Sample>
void StepRow(const Unit* src, int32_t pw, int32_t width, int32_t height, int32_t y, double c,
             double s, uint8_t* bgra, const Sample& sample) {
  const double cx = width * 0.5, cy = height * 0.5;
  const double oy = y + 0.5 - cy, ox = 0.5 - cx;
  // Source position of pixel (0, y) in padded coordinates, pixel centres at +0.5.
  int64_t sx = std::llround((ox * c + oy * s + cx - 0.5 + 1.0) * kOne);
  int64_t sy = std::llround((-ox * s + oy * c + cy - 0.5 + 1.0) * kOne);
  const int64_t dxdx = std::llround(c * kOne), dydx = std::llround(-s * kOne);
  uint8_t* row = bgra + int64_t(y) * width * 4;
  for (int32_t x = 0; x < width; ++x, sx += dxdx, sy += dydx) {
    uint8_t* d = row + x * 4;
    const int64_t ix = sx >> kShift, iy = sy >> kShift;
    if (ix < 0 || iy < 0 || ix > width || iy > height) {
      std::memset(d, 0, 4);
      continue;
    }
    const uint32_t fx = uint32_t(sx & (kOne - 1)) >> 8, fy = uint32_t(sy & (kOne - 1)) >> 8;
    const Unit* p00 = src + (size_t(iy) * pw + size_t(ix)) * 4;
    const Unit* p01 = p00 + size_t(pw) * 4;
    sample(d, p00, p00 + 4, p01, p01 + 4, fx, fy);
  }
}

// Premultiplied sampling: colour unpremultiplied with one reciprocal.
void SamplePremultiplied(uint8_t* d, const uint32_t* p00, const uint32_t* p10, const uint32_t* p01,
                         const uint32_t* p11, uint32_t fx, uint32_t fy) {
  uint64_t acc[4];  // value * 65536
  for (int32_t k = 0; k < 4; ++k) {
    const uint64_t top = uint64_t(p00[k]) * (256 - fx) + uint64_t(p10[k]) * fx;
    const uint64_t bottom = uint64_t(p01[k]) * (256 - fx) + uint64_t(p11[k]) * fx;
    acc[k] = top * (256 - fy) + bottom * fy;
  }
  const uint64_t alpha = acc[3];  // alpha * 255 * 65536
  if (alpha < (uint64_t(255) << 16) / 2) {
    std::memset(d, 0, 4);
    return;
  }
  // colour = acc / alpha * 255 (acc holds colour * alpha * 65536).
  const double scale = 255.0 / double(alpha);
  for (int32_t k = 0; k < 3; ++k)
    d[k] = static_cast<uint8_t>(std::min(255.0, double(acc[k]) * scale + 0.5));
  d[3] = static_cast<uint8_t>((alpha + (uint64_t(255) << 15)) / (uint64_t(255) << 16));
}

// Each byte alone, rounded.
void SampleBytes(uint8_t* d, const uint8_t* p00, const uint8_t* p10, const uint8_t* p01,
                 const uint8_t* p11, uint32_t fx, uint32_t fy) {
  for (int32_t k = 0; k < 4; ++k) {
    const uint32_t top = p00[k] * (256 - fx) + p10[k] * fx;
    const uint32_t bottom = p01[k] * (256 - fx) + p11[k] * fx;
    d[k] = uint8_t((top * (256 - fy) + bottom * fy + 32768u) >> 16);
  }
}

// The bytes as they are with a one-pixel zero border.
std::unique_ptr<uint8_t[]> PaddedBytes(const uint8_t* bgra, int32_t w, int32_t h) {
  const size_t rowBytes = (size_t(w) + 2) * 4;
  std::unique_ptr<uint8_t[]> out(new uint8_t[rowBytes * (size_t(h) + 2)]);
  std::memset(out.get(), 0, rowBytes);
  std::memset(out.get() + rowBytes * (size_t(h) + 1), 0, rowBytes);
  core::ParallelRows(h, 32, [&](int32_t y0, int32_t y1) {
    for (int32_t y = y0; y < y1; ++y) {
      uint8_t* d = out.get() + rowBytes * (size_t(y) + 1);
      std::memset(d, 0, 4);
      std::memcpy(d + 4, bgra + int64_t(y) * w * 4, size_t(w) * 4);
      std::memset(d + rowBytes - 4, 0, 4);
    }
  });
  return out;
}

}  // namespace

void RotateImage(uint8_t* bgra, int32_t width, int32_t height, int32_t degrees,
                 int32_t scalePercent, RotateSampling sampling) {
  const double turn = std::fmod(double(degrees), 360.0);
  if (turn == 0.0 && scalePercent == 100) return;
  const double scale = double(scalePercent) / 100.0;
  const double radians = turn * 3.14159265358979323846 / 180.0;
  // Inverse map: source = R(-angle) * (dest - centre) / scale + centre.
  const double c = std::cos(radians) / scale, s = std::sin(radians) / scale;
  const int32_t pw = width + 2;
  // Each band writes only its own rows of the image; reads come from the copy.
  if (sampling == RotateSampling::kPremultiplied) {
    const std::unique_ptr<uint32_t[]> src = PaddedPremultiplied(bgra, width, height);
    core::ParallelRows(height, 16, [&](int32_t y0, int32_t y1) {
      for (int32_t y = y0; y < y1; ++y)
        StepRow(src.get(), pw, width, height, y, c, s, bgra, SamplePremultiplied);
    });
    return;
  }
  const std::unique_ptr<uint8_t[]> src = PaddedBytes(bgra, width, height);
  core::ParallelRows(height, 16, [&](int32_t y0, int32_t y1) {
    for (int32_t y = y0; y < y1; ++y)
      StepRow(src.get(), pw, width, height, y, c, s, bgra, SampleBytes);
  });
}

void RunRotate(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height) {
  RotateImage(bgra, width, height, v[3], v[4], RotateSampling::kBytesAlike);
}

}  // namespace crv::platform::effects
