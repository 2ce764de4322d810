/*
 * Turns a filter name and the caller's numbers into a run over a source and a destination image.
 * Both entry points load buffers and size into one shared parameter block, then the scaled
 * numbers, then dispatch through a name table to a function without arguments that reads its
 * settings from that block. Runs must therefore not overlap. Filters that work in stages commit in
 * between, so the next stage reads the previous result.
 */
#include "processing/native_filters/native_filters.h"

#include <cstring>

#include "core/colour.h"
#include "core/transfer.h"
#include "processing/buffers.h"
#include "processing/native_filters/filter_access.h"

namespace crv::processing::native {
namespace {

struct NativeFilter {
  const char* name;
  void (*run)();
};

// In the order the dispatcher compares them.
constexpr NativeFilter kNativeFilters[] = {
    {"Anti Alias", AntiAlias},
    {"Adaptive Blur", AdaptiveBlur},
    {"Line Art Cleaner", LineArtCleaner},
    {"Basic Threshold", BasicThreshold},
    {"Alpha Edge Color", AlphaEdgeColor},
    {"Adjust Lab", AdjustLab},
    {"Detail Blur", DetailBlur},
    {"Value Blur", ValueBlur},
    {"Noise Reduction", NoiseReduction},
    {"Noise Reduction RGB", NoiseReductionRGB},
    {"Hyper Contrast", HyperContrast},
    {"Bas Relief", BasRelief},
    {"Grayscale", Grayscale},
    {"Invert", Invert},
    {"Vignette", Vignette},
    {"Channel", Channel},
    {"Reflection", Reflection},
    {"Mirror", Mirror},
    {"Gallery Wrap Mirror Auto", GalleryWrapMirrorAuto},
    {"Auto Tile", AutoTile},
    {"Auto Mirror", AutoMirror},
    {"Fader", Fader},
    {"Adjust RGBA", AdjustRGBA},
    {"Borderize", Borderize},
    {"Clamp", Clamp},
    {"Mask Detail", MaskDetail},
    {"Mask High Low", MaskHighLow},
    {"Box Blur", BoxBlur},
};

// Needs width and height already set, since the clip rectangle comes from them; its right and
// bottom are inclusive, so a width of 100 gives 99.
void Fill(FilterParams& p, const NativeArgs& a) {
  p.inPlace = uint8_t(a.inPlace);
  double* k[6] = {&p.k1, &p.k2, &p.k3, &p.k4, &p.k5, &p.k6};
  uint8_t* f[6] = {&p.f1, &p.f2, &p.f3, &p.f4, &p.f5, &p.f6};
  // Slider 250 becomes 0.25; a flag keeps its low byte, so 256 reads as 0.
  for (int i = 0; i < 6; ++i) {
    *k[i] = a.s[i] * 0.001;
    *f[i] = uint8_t(a.f[i]);
  }
  p.option = a.option;
  p.variant = a.variant;
  p.cr = a.r / 255.0, p.cg = a.g / 255.0, p.cb = a.b / 255.0;
  p.clipLeft = 0, p.clipTop = 0, p.clipRight = p.width - 1, p.clipBottom = p.height - 1;
}

void Start(const char* name) {
  FilterParams& p = Params();
  // Gives pixels that a filter skips their source value. The copy takes rows as packed, 4 bytes
  // per pixel. An unknown name then leaves dst as this plain copy.
  if (p.inPlace == 0) std::memcpy(p.dst, p.src, size_t(p.width) * p.height * 4);
  RunNativeFilter(name);
}

}  // namespace

void SetNativeFilterParams(const char* name, const NativeArgs& args) {
  ProcessingState& ps = Engine().processing;
  uint8_t* src = PageBuffer(ps.source32, 4);
  uint8_t* dst = PageBuffer(ps.destination32, 4);
  if (src == nullptr || dst == nullptr) return;
  FilterParams& p = ps.filter;
  p.src = src, p.dst = dst;
  p.width = Engine().core.pageWidth, p.height = Engine().core.pageHeight;
  p.rowBytes = Engine().core.pageRowStride;
  p.seed = args.seed;
  Fill(p, args);
  Start(name);
}

void SetNativeFilterParams(uint8_t* src, uint8_t* dst, int32_t width, int32_t height,
                           const char* name, const NativeArgs& args) {
  if (src == nullptr || dst == nullptr || width < 0 || height < 0) return;
  FilterParams& p = Params();
  p.src = src, p.dst = dst;
  p.width = width, p.height = height, p.rowBytes = width * 4;
  Fill(p, args);
  Start(name);
}

bool RunNativeFilter(const char* name) {
  if (name == nullptr) return false;
  bool ran = false;
  // Exact, case-sensitive match; the scan goes on after a hit.
  for (const NativeFilter& f : kNativeFilters)
    if (std::strcmp(f.name, name) == 0) {
      f.run();
      ran = true;
    }
  return ran;
}

void Commit() {
  FilterParams& p = Params();
  const ProcessingState& ps = Engine().processing;
  // Pointers and size must both match, so a page-sized image in other buffers stays off the layer.
  const bool onPage = p.dst == PageBuffer(ps.destination32, 4) &&
                      p.src == PageBuffer(ps.source32, 4) && p.width == Engine().core.pageWidth &&
                      p.height == Engine().core.pageHeight;
  if (onPage) core::LoadRGBA32(p.dst, p.width * 4, true);
  // With one shared buffer there is nothing to carry over, and memcpy must not get overlapping
  // ranges.
  if (p.src != p.dst) std::memcpy(p.src, p.dst, size_t(p.width) * p.height * 4);
}

// Alpha in dst stays as it was, because only RGB is written.
void Access::WriteHSL(int32_t x, int32_t y, double h, double s, double l) {
  uint8_t r, g, b;
  core::HSLToRGB(std::clamp(h, 0.0, 359.0), std::clamp(s, 0.0, 1.0), std::clamp(l, 0.0, 1.0), r, g,
                 b);
  WriteRGB(x, y, r, g, b);
}

}  // namespace crv::processing::native
