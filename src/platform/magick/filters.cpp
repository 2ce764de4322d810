// The wand filters of the catalogue: one row per filter, each one call.
#include <iterator>

#include "platform/magick/wand.h"

namespace crv::platform::magick {
namespace {

using Call = MagickBooleanType (*)(MagickWand*, const WandFilterArgs&);

MagickBooleanType Bool(bool v) { return v ? MagickTrue : MagickFalse; }

// Indexed by WandFilter.
constexpr Call kCalls[] = {
    [](MagickWand* w, const WandFilterArgs&) { return MagickNormalizeImage(w); },
    [](MagickWand* w, const WandFilterArgs& a) {
      // The flag picks the direction: true raises the contrast, false lowers it.
      return MagickSigmoidalContrastImage(w, Bool(a.flag), a.a, a.b);
    },
    [](MagickWand* w, const WandFilterArgs& a) { return MagickBlueShiftImage(w, a.a); },
    [](MagickWand* w, const WandFilterArgs& a) {
      // Tree depth 0 lets ImageMagick choose the depth; the last argument turns off its error
      // measurement.
      return MagickQuantizeImage(w, a.count, RGBColorspace, 0, Bool(a.flag), MagickFalse);
    },
    [](MagickWand* w, const WandFilterArgs& a) { return MagickCharcoalImage(w, a.a, a.b); },
    [](MagickWand* w, const WandFilterArgs& a) { return MagickAdaptiveBlurImage(w, a.a, a.b); },
    [](MagickWand* w, const WandFilterArgs&) { return MagickEnhanceImage(w); },
    [](MagickWand* w, const WandFilterArgs& a) { return MagickAdaptiveSharpenImage(w, a.a, a.b); },
    [](MagickWand* w, const WandFilterArgs& a) {
      return MagickShadeImage(w, Bool(a.flag), a.a, a.b);
    },
};
// Counts the rows but cannot check their order. A WandFilter value added after kShade needs a row
// at the end and must replace kShade here, or the missing row goes unnoticed.
static_assert(std::size(kCalls) == size_t(WandFilter::kShade) + 1);

}  // namespace

Status FilterRGBA32(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height,
                    WandFilter filter, const WandFilterArgs& args) {
  // The enum can carry any uint8_t value, so it is checked before it indexes the table: with 9
  // rows, 8 is the last valid value.
  if (size_t(filter) >= std::size(kCalls)) return Failure(Stage::kInput, "unknown filter");
  const Call call = kCalls[size_t(filter)];
  // RGBAImage has one mutable pointer type for both directions; src goes in as the const input of
  // RunOnWand.
  RGBAImage in{const_cast<uint8_t*>(src), width, height, Depth::k8};
  RGBAImage out{dst, width, height, Depth::k8};
  return RunOnWand(in, out, [&](MagickWand* wand) { return call(wand, args); });
}

}  // namespace crv::platform::magick
