// Pixel access shared by the native filters: reads follow inPlace and yield
// transparent black outside the image, writes go to dst and are clipped.
#pragma once

#include <algorithm>
#include <cstdint>

#include "core/engine_state.h"
#include "processing/processing_state.h"

namespace crv::processing::native {

struct Px {
  int32_t r = 0, g = 0, b = 0, a = 0;
  int32_t& operator[](int i) { return (&r)[i]; }
  int32_t operator[](int i) const { return (&r)[i]; }
};

inline FilterParams& Params() { return Engine().processing.filter; }

inline uint8_t Clamp8(int64_t v) { return uint8_t(std::clamp<int64_t>(v, 0, 255)); }
// A fraction to a byte: clamped to 0..1, times 255, truncated.
inline uint8_t FracTo8(double v) { return uint8_t(std::clamp(v, 0.0, 1.0) * 255.0); }

class Access {
 public:
  Access() : p_(Params()) {}
  int32_t W() const { return p_.width; }
  int32_t H() const { return p_.height; }
  bool Inside(int32_t x, int32_t y) const {
    return x >= 0 && y >= 0 && x < p_.width && y < p_.height;
  }

  Px Read(int32_t x, int32_t y) const {
    if (!Inside(x, y)) return {};
    const uint8_t* s = (p_.inPlace ? p_.dst : p_.src) + int64_t(y) * p_.rowBytes + int64_t(x) * 4;
    return {s[0], s[1], s[2], s[3]};
  }
  // lum = (R + G + B) / 3, truncated.
  int32_t Lum(int32_t x, int32_t y) const {
    const Px p = Read(x, y);
    return (p.r + p.g + p.b) / 3;
  }
  void Write(int32_t x, int32_t y, const Px& v) {
    if (!Inside(x, y)) return;
    uint8_t* d = Dst(x, y);
    for (int c = 0; c < 4; ++c) d[c] = Clamp8(v[c]);
  }
  void WriteRGB(int32_t x, int32_t y, int32_t r, int32_t g, int32_t b) {
    if (!Inside(x, y)) return;
    uint8_t* d = Dst(x, y);
    d[0] = Clamp8(r), d[1] = Clamp8(g), d[2] = Clamp8(b);
  }
  void WriteChannel(int32_t x, int32_t y, int c, int64_t v) {
    if (Inside(x, y)) Dst(x, y)[c] = Clamp8(v);
  }
  // Writes RGB from HSL (hue clamped to 0..359, s and l to 0..1).
  void WriteHSL(int32_t x, int32_t y, double h, double s, double l);

 private:
  uint8_t* Dst(int32_t x, int32_t y) { return p_.dst + int64_t(y) * p_.rowBytes + int64_t(x) * 4; }
  FilterParams& p_;
};

// blend(a, b, w): a keeps weight w of 65535, b the rest:
// (((w a) >> 8) + ((b (65535 - w)) >> 8)) >> 8, clamped.
inline int32_t Blend(int32_t a, int32_t b, int32_t w) {
  const int64_t v = ((int64_t(w) * a) >> 8) + ((int64_t(b) * (65535 - w)) >> 8);
  return Clamp8(v >> 8);
}

// Writes dst into the current layer through the selection, then copies dst
// over src. Only a run on the page's own buffers reaches the layer; a run on
// other images (brush tips) just carries dst over to src.
void Commit();

// The filters of the table, one function each.
void AntiAlias();
void ValueBlur();
void NoiseReduction();
void NoiseReductionRGB();
void AdaptiveBlur();
void DetailBlur();
void LineArtCleaner();
void BasRelief();
void BasicThreshold();
void AlphaEdgeColor();
void AdjustLab();
void HyperContrast();
void Grayscale();
void Invert();
void Channel();
void AdjustRGBA();
void Clamp();
void Fader();
void Vignette();
void Reflection();
void Mirror();
void GalleryWrapMirrorAuto();
void AutoTile();
void AutoMirror();
void Borderize();
void MaskDetail();
void MaskHighLow();
void BoxBlur();

}  // namespace crv::processing::native
