// The separable resampler behind the page resize: one engine, a kernel per
// method code, RGBA32 and RGBA64, parallel over output rows.
#pragma once

#include <cstdint>

namespace crv::platform::imaging {

// Method codes of the resize table (gaps are unused codes).
enum ResampleMethod : int32_t {
  kResampleBox = 0,
  kResampleTriangle = 1,
  kResampleHamming = 2,
  kResampleGaussian = 3,
  kResampleBell = 4,
  kResampleBSpline = 5,
  kResampleCubic1 = 6,
  kResampleCubic2 = 7,
  kResampleLanczos3 = 8,
  kResampleSinc = 10,
  kResampleHermite = 11,
  kResampleHanning = 12,
  kResampleCatrom = 13,
  kResampleAreaAverage = 15,
  kResampleBicubic = 17,
  kResampleNearest = 18,
};

// True when the code names a kernel.
bool IsResampleMethod(int32_t method);

// Resamples a w x h RGBA image into nw x nh. Strides are in bytes. Colour is
// filtered premultiplied by alpha, so transparent pixels do not bleed their
// colour; a result pixel with alpha 0 is transparent black. Returns false
// (nothing written) for an unknown method, a size below 1 or null pointers.
bool ResizeRGBA32(const uint8_t* src, int32_t w, int32_t h, int64_t srcStride, uint8_t* dst,
                  int32_t nw, int32_t nh, int64_t dstStride, int32_t method);
bool ResizeRGBA64(const uint16_t* src, int32_t w, int32_t h, int64_t srcStride, uint16_t* dst,
                  int32_t nw, int32_t nh, int64_t dstStride, int32_t method);

// Point sampling: output (x, y) takes source (floor((x + 0.5) * w / nw), ...).
bool SimpleResampleRGBA32(const uint8_t* src, int32_t w, int32_t h, int64_t srcStride, uint8_t* dst,
                          int32_t nw, int32_t nh, int64_t dstStride);

// Integer box reduction: each output pixel is the rounded mean of a
// factor x factor block (blocks cut at the right and bottom edges).
bool DecimateRGBA32(const uint8_t* src, int32_t w, int32_t h, int64_t srcStride, uint8_t* dst,
                    int64_t dstStride, int32_t factor);

}  // namespace crv::platform::imaging
