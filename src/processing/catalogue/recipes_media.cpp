// Media recipes: line and block operations, screens, seeded dots, cracks and
// strokes, oil paint, and the watercolour-and-ink chain.
#include <algorithm>

#include "core/engine_state.h"
#include "core/transfer.h"
#include "platform/filters/media/media.h"
#include "platform/imaging/channels.h"
#include "processing/buffers.h"
#include "processing/catalogue/photo_pop.h"
#include "processing/catalogue/pipelines.h"
#include "processing/catalogue/recipes.h"
#include "processing/catalogue/stroke_ops.h"

namespace crv::processing::catalogue {
namespace {

namespace pf = platform::filters;
constexpr int32_t kTexturize2 = 28;

bool On(uint8_t flag) { return flag == 1; }

}  // namespace

void Deinterlace(const FilterCall& call) {
  InPlace([&](uint8_t* buf) {
    return pf::Deinterlace(buf, PageW(), PageH(), 4, On(call.f[0]) ? 1 : 5);
  });
}

// A block of 0 or 1 pixels leaves the layer as it is (no premultiply round
// trip either).
void Mosaic(const FilterCall& call) {
  const int32_t block = Trunc(call.p1() * 0.5);
  if (block <= 1) return;
  Refresh();
  uint8_t* s = Src32();
  if (s == nullptr) return;
  Premultiply(s);
  if (!pf::Mosaic(s, PageW(), PageH(), 4, block)) return;
  Unpremultiply(s);
  WriteThroughSelection(s);
}

void Halftone(const FilterCall& call) {
  Rgb24([&](const uint8_t*,
            uint8_t* buf) { return pf::Halftone(buf, PageW(), PageH(), 3, On(call.f[0])); },
        true);
}

void Stipple(const FilterCall& call) {
  Rgb24([&](const uint8_t* src, uint8_t* dst) {
    return StippleDots(src, PageW(), PageH(), dst, Trunc(call.p1()), call.option, call.variant,
                       call.seed);
  });
}

void Crackle(const FilterCall& call) {
  Rgb24([&](const uint8_t* src, uint8_t* dst) {
    return CrackleCells(src, PageW(), PageH(), dst, call.option, Trunc(call.p1()), On(call.f[0]),
                        call.seed);
  });
}

// The grey of the source as it stands (no refresh), ridged, into the colours.
void Fingerprint(const FilterCall& call) {
  const int64_t n = PagePixels();
  TempBuffer grey(n), ridges(n);
  AllocDstBuffer24();
  uint8_t *s = Src32(), *d = Dst24();
  if (!grey || !ridges || s == nullptr || d == nullptr) return;
  platform::imaging::GreyPlane(s, n, 4, grey.get());
  if (!pf::Fingerprint(grey.get(), PageW(), PageH(), ridges.get(), Trunc(call.p1()),
                       Trunc(call.p2() * 0.1), On(call.f[0])))
    return;
  const uint8_t* planes[4] = {ridges.get(), ridges.get(), ridges.get(), nullptr};
  platform::imaging::CombineChannels(d, n, 3, planes);
  core::LoadRGB24(d, PageW() * 3, true);
}

void Scribble(const FilterCall& call) {
  Rgb24([&](const uint8_t* src, uint8_t* dst) {
    return ScribbleStrokes(src, PageW(), PageH(), dst, call.option, On(call.f[0]), Trunc(call.p1()),
                           call.seed);
  });
}

void OilPaint(const FilterCall& call) {
  const int32_t mode = (On(call.f[0]) ? 1 : 0) + (On(call.f[1]) ? 2 : 0);
  Rgb24([&](const uint8_t* src, uint8_t* dst) {
    return pf::OilPaint(src, PageW(), PageH(), dst, Trunc(call.p1() * 0.1 + 2),
                        Trunc(call.p2() * 2.55), mode);
  });
}

// Photo pop, then the inverted grey scribbled at full density, value-blurred
// and laid on as Texturize2. The 24-bit buffers are allocated here: the photo
// pop's own 24-bit step has freed them.
void WatercolorAndInk(const FilterCall& call) {
  Refresh();
  RunPhotoPop(call.s[0], call.p2(), call.f[0]);
  RunNative("Grayscale", Values({}));
  RunNative("Invert", Values({.inPlace = 1}));
  AllocSrcBuffer24();
  AllocDstBuffer24();
  uint8_t *s24 = Src24(), *d24 = Dst24(), *d32 = Dst32();
  if (s24 == nullptr || d24 == nullptr || d32 == nullptr) return;
  core::RGBAToRGB(s24, PageW(), PageH(), d32);
  if (!ScribbleStrokes(s24, PageW(), PageH(), d24, 0, On(call.f[1]), 100, call.seed)) return;
  core::RGBToRGBA(d32, PageW(), PageH(), d24);
  FreeBuffer(Engine().processing.source24);
  FreeBuffer(Engine().processing.destination24);
  const int32_t blur2 =
      int32_t(std::clamp<int64_t>(1000 - int64_t(call.s[2]), INT32_MIN, INT32_MAX));
  RunNative("Value Blur", Values({.inPlace = 1, .s = {1000, blur2}}));
  Merge(d32, kTexturize2, 255);
}

}  // namespace crv::processing::catalogue
