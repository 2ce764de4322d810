// The distortion effects: they move pixels, or mix neighbouring pixels, and
// treat the four bytes of a pixel alike (no alpha weighting, no colour-only
// arithmetic), so a plane carried in any byte moves exactly as the colours.
// Positions outside the image follow each effect's edge rule.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/effects/effects.h"
#include "platform/imaging/remap.h"

namespace crv::platform::effects {

// A copy of the image, made on the pool, for as long as the object lives
// (throws std::bad_alloc). Its memory is reused by later copies.
class ImageCopy {
 public:
  ImageCopy(const uint8_t* bgra, int32_t width, int32_t height);
  ~ImageCopy();
  ImageCopy(const ImageCopy&) = delete;
  ImageCopy& operator=(const ImageCopy&) = delete;
  const uint8_t* get() const { return data_; }

 private:
  std::unique_ptr<uint8_t[]> own_;
  uint8_t* data_ = nullptr;
  bool kept_ = false;
};
// The image in place from a copy of itself through the remap frame.
void RemapInPlace(uint8_t* bgra, int32_t width, int32_t height, const imaging::InverseRowMap& map,
                  imaging::RemapEdge edge);
// Benchmarks: while set, RemapInPlace hands its row map (positions already
// brought near the image) and edge rule here and moves no pixel, so the bare
// sampler can be timed on the very maps an effect makes. Empty to clear.
using RemapCapture =
    std::function<void(const imaging::InverseRowMap& map, imaging::RemapEdge edge)>;
void SetRemapCaptureForBenchmarks(RemapCapture capture);

void RunTwirl(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height);         // 6
void RunSineDistort(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height);   // 13
void RunWaves(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height);         // 16
void RunDivider(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height);       // 17
void RunCarpet(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height);        // 18
void RunVoxel(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height);         // 22
void RunGlass(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height);         // 39
void RunKaleidoscope(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height);  // 49
void RunZoom(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height);          // 50
void RunSeamless(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height);      // 52
void RunTilt(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height);          // 54
void RunScratch(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height);       // 56

}  // namespace crv::platform::effects
