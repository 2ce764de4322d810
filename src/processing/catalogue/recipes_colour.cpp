// Colour recipes on the page buffers: the hue-model shifts, the HSL mask, the
// catalogue's own grey, the saturation scale, photo pop and the sharpen.
#include "core/colour.h"
#include "core/transfer.h"
#include "mask/mask.h"
#include "platform/imaging/channels.h"
#include "processing/buffers.h"
#include "processing/catalogue/hsl_adjust.h"
#include "processing/catalogue/photo_pop.h"
#include "processing/catalogue/pipelines.h"
#include "processing/catalogue/recipes.h"

namespace crv::processing::catalogue {
namespace {

void AdjustModel(const FilterCall& call, HueModel model) {
  InPlace([&](uint8_t* buf) {
    AdjustHueModel(buf, PageW(), PageH(), Trunc(3.6 * call.p1() - 180), Trunc(2 * call.p2() - 100),
                   Trunc(2 * call.p3() - 100), model);
    return true;
  });
}

}  // namespace

void AdjustHSL(const FilterCall& call) { AdjustModel(call, HueModel::kHSL); }
void AdjustHSV(const FilterCall& call) { AdjustModel(call, HueModel::kHSV); }

// Reads the source as it stands: the host refreshes it after painting.
void MaskGenerateHSL(const FilterCall& call) {
  uint8_t r, g, b;
  core::HSLToRGB(3.6 * call.p1(), 0.01 * call.p3(), 0.01 * call.p5(), r, g, b);
  if (call.f[0] == 1) mask::ClearMask(0, 0, 0);
  mask::CreateMaskFromRGBAImageHSLRange(Src32(), r, g, b, 0.01 * call.p2(), 0.01 * call.p4(),
                                        0.01 * call.p6(), call.option == 0 ? 255 : 0);
}

// The grey of the source as it stands, written into the colours only.
void Grayscale(const FilterCall&) {
  const int64_t n = PagePixels();
  TempBuffer plane(n);
  AllocDstBuffer24();
  uint8_t *s = Src32(), *d = Dst24();
  if (!plane || s == nullptr || d == nullptr) return;
  platform::imaging::GreyPlane(s, n, 4, plane.get());
  const uint8_t* grey[4] = {plane.get(), plane.get(), plane.get(), nullptr};
  platform::imaging::CombineChannels(d, n, 3, grey);
  core::LoadRGB24(d, PageW() * 3, true);
}

// k = (p1 - 50) * 0.18 + 1 above 50, else p1 * 0.22 - 10: -10..10, 1 at 50.
void HyperSaturation(const FilterCall& call) {
  const double p = call.p1();
  const double k = p > 50 ? (p - 50) * 0.18 + 1 : p * 0.22 - 10;
  InPlace([&](uint8_t* buf) {
    platform::imaging::ModifySaturation(buf, PagePixels(), 4, k);
    return true;
  });
}

void PhotoPop(const FilterCall& call) { RunPhotoPop(call.s[0], call.p2(), call.f[0]); }

void Sharpen(const FilterCall& call) {
  const int32_t w = PageW(), h = PageH(), level = Trunc(call.p1());
  Rgb24([&](const uint8_t* src, uint8_t* dst) {
    return platform::imaging::SharpenImage(src, w, h, 3, w * 3, dst, w * 3, level, 7);
  });
}

}  // namespace crv::processing::catalogue
