// Recipes chained from native steps: grey, invert and value-blur copies merged
// back over the layer, and the relief-contrast-saturation media.
#include <algorithm>
#include <cstdint>

#include "platform/imaging/channels.h"
#include "processing/catalogue/photo_pop.h"
#include "processing/catalogue/pipelines.h"
#include "processing/catalogue/recipes.h"

namespace crv::processing::catalogue {
namespace {

constexpr int32_t kNormal = 0, kOverlay = 11, kSoftLight = 13, kDodge = 14, kBurn = 15,
                  kSubtract = 19, kTexturize = 27;

void WriteDst() { WriteThroughSelection(Dst32()); }

// 1000 - s, the slider read from its other end; held inside 32 bits for any
// host value.
int32_t FromTop(int32_t s) {
  return int32_t(std::clamp<int64_t>(1000 - int64_t(s), INT32_MIN, INT32_MAX));
}

// The media saturation factor: 0 gives -2, 50 gives 1, 100 gives 3.
double MediaSaturation(double x) { return x > 50 ? (x - 50) * 0.04 + 1 : x * 0.06 - 2; }

// Value-blurred inverted grey of the layer merged as Texturize; s2 is the
// value blur's second slider.
void OutlinerSteps(const FilterCall& call, int32_t blur2) {
  Refresh();
  RunNative("Grayscale", Values({.option = call.option}));
  RunNative("Invert", Values({.inPlace = 1}));
  RunNative("Value Blur", Values({.inPlace = 1, .s = {1000, blur2}}));
  Merge(Dst32(), kTexturize, 255);
}

}  // namespace

void Charcoal(const FilterCall& call) {
  Refresh();
  RunNative("Grayscale", Values({.option = call.option}));
  WriteDst();
  Refresh();
  RunNative("Invert", Values({.option = call.option}));
  RunNative("Value Blur", Values({.inPlace = 1, .s = {call.s[0], call.s[1]}}));
  Merge(Dst32(), kDodge, 255);
}

void ColorContrast(const FilterCall& call) {
  Refresh();
  RunNative("Grayscale", Values({.option = call.option}));
  RunNative("Invert", Values({.inPlace = 1}));
  if (call.option == 0) Merge(Dst32(), kSoftLight, 255);
  if (call.option == 1) Merge(Dst32(), kOverlay, 255);
  Refresh();
  RunNative("Hyper Contrast", Values({.s = {call.s[0]}}));
  WriteDst();
}

void Glow(const FilterCall& call) {
  Refresh();
  RunNative("Invert", Values({}));
  RunNative("Value Blur", Values({.inPlace = 1, .s = {FromTop(call.s[0]), 1000}}));
  Merge(Dst32(), call.f[0] != 0 ? kBurn : kSubtract, 255);
}

void Edge3(const FilterCall& call) {
  Refresh();
  RunNative("Grayscale", Values({.option = call.option}));
  WriteDst();
  Refresh();
  RunNative("Invert", Values({.option = call.option}));
  RunNative("Value Blur", Values({.inPlace = 1, .s = {FromTop(call.s[0]), FromTop(call.s[1])}}));
  Merge(Dst32(), kDodge, 255);
}

void HighPass(const FilterCall& call) {
  Refresh();
  RunNative("Invert", Values({}));
  CopyDstToSrc();
  RunNative("Box Blur", Values({.s = {call.s[0]}}));
  Merge(Dst32(), kNormal, 128);
}

void Outliner1(const FilterCall& call) { OutlinerSteps(call, FromTop(call.s[0])); }

void Outliner2(const FilterCall& call) {
  Refresh();
  if (RunPhotoPop(call.s[0], call.p2(), call.f[0]) == 0) return;
  OutlinerSteps(call, FromTop(call.s[2]));
}

void ColorPencil(const FilterCall& call) {
  Refresh();
  RunNative("Bas Relief", Values({.s = {300}, .option = call.option}));
  WriteDst();
  Refresh();
  RunNative("Hyper Contrast", Values({.s = {call.s[0]}}));
  WriteDst();
  Refresh();
  platform::imaging::ModifySaturation(Src32(), PagePixels(), 4, MediaSaturation(call.p2()));
  WriteThroughSelection(Src32());
}

// Color Pencil, then a value blur of the saturated source.
void Crayon(const FilterCall& call) {
  ColorPencil(call);
  RunNative("Value Blur", Values({.s = {call.s[2], call.s[2]}}));
  WriteDst();
}

}  // namespace crv::processing::catalogue
