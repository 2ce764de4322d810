// The contrast, sharpen, glow, shadow and edge names on the platform's
// neighbourhood filters.
#include <algorithm>
#include <cstring>

#include "compositing/merge.h"
#include "core/alpha_ops.h"
#include "core/engine_state.h"
#include "core/layers.h"
#include "core/transfer.h"
#include "platform/filters/neighbourhood/neighbourhood.h"
#include "platform/imaging/channels.h"
#include "processing/adjust.h"
#include "processing/buffers.h"
#include "processing/catalogue/photo_pop.h"
#include "processing/catalogue/pipelines.h"
#include "processing/catalogue/recipes.h"

namespace crv::processing::catalogue {
namespace {

namespace pf = platform::filters;

// Blend mode numbers in the form Merge and compositing::MergeRGBA32Into take them.
constexpr int32_t kNormal = 0, kOverlay = 11, kSoftLight = 13, kTexturize = 27;

pf::Image Page(uint8_t* p, int32_t channels = 4) { return {p, PageW(), PageH(), channels}; }
pf::ConstImage PageIn(const uint8_t* p, int32_t channels = 4) {
  return {p, PageW(), PageH(), channels};
}

// The Gaussian of the native filters' slider: sigma p * 0.4 + 0.6.
double SliderSigma(double p) { return p * 0.4 + 0.6; }

// A contrast mask variant; `merge` false writes variant 0 instead of nothing
// else (the other variants always end in their soft-light merge).
void ContrastMaskVariant(const FilterCall& call, bool flag) {
  // The flag reaches only variant 0, which filters the page in place. The others build a
  // page-sized picture and soft-light it over the layer, returning before the merge if a filter
  // fails.
  switch (call.option) {
    case 0:
      InPlace([&](uint8_t* buf) { return pf::ContrastMask(Page(buf), flag, call.p1() / 18 + 2); });
      return;
    case 1: {
      Refresh();
      RunNative("Grayscale", Values({}));
      RunNative("Invert", Values({.inPlace = 1}));
      uint8_t *s = Src32(), *d = Dst32();
      // Blurring colour and alpha together on premultiplied pixels keeps the hidden colours of
      // transparent pixels from bleeding into visible ones. The source buffer serves as the blur's
      // output here, so it no longer holds the layer afterwards.
      Premultiply(d);
      if (!pf::GaussianBlur(PageIn(d), Page(s), SliderSigma(call.p1()), pf::kAllChannels)) return;
      Unpremultiply(s);
      Merge(s, kSoftLight, 255);
      return;
    }
    case 2: {
      const int32_t radius = std::max(1, Trunc(call.p1()));
      AllocSrcBuffer24();
      AllocDstBuffer24();
      // The outcome is held in a flag so that both 24-bit buffers are freed on failure as well as
      // on success.
      const bool done = Src24() != nullptr && Dst24() != nullptr &&
                        pf::Bilateral(PageIn(Src24(), 3), Page(Dst24(), 3), radius, 25.0);
      // The smoothed colours go into the 32-bit source, which the grey step then reads. A Refresh
      // in between would replace them with the layer again.
      if (done) core::RGBToRGBA(Src32(), PageW(), PageH(), Dst24());
      FreeBuffer(Engine().processing.source24);
      FreeBuffer(Engine().processing.destination24);
      if (!done) return;
      RunNative("Grayscale", Values({}));
      RunNative("Invert", Values({.inPlace = 1}));
      Merge(Dst32(), kSoftLight, 255);
      return;
    }
    default: {
      // The clamp must come before the narrowing, or a slider outside its range would wrap round.
      // 50 gives 127, close to the grey that soft light leaves unchanged, and 100 gives 255.
      const uint8_t v = uint8_t(std::clamp(Trunc(call.p1() * 2.559), 0, 255));
      Refresh();
      core::SetColorRGBABuf(Src32(), PageW(), PageH(), v, v, v);
      Merge(Src32(), kSoftLight, 255);
      return;
    }
  }
}

// Packs the glow colour with red in the low byte, then green, then blue. A non-zero f1 takes the
// high byte of each brush channel; otherwise sliders 100, 0, 50 give 255, 0, 127, packed as
// 0x7F00FF.
int32_t GlowColour(const FilterCall& call) {
  if (call.f[0] != 0) {
    const auto& c = Engine().brush.tool.dabColor;
    return int32_t((c.r >> 8) | ((c.g >> 8) << 8) | ((c.b >> 8) << 16));
  }
  const auto byte = [](double p) { return std::clamp(Trunc(p * 2.559), 0, 255); };
  return byte(call.p1()) | byte(call.p2()) << 8 | byte(call.p3()) << 16;
}

}  // namespace

void ContrastMask(const FilterCall& call) { ContrastMaskVariant(call, call.f[0] == 1); }

void PhotoDetailer(const FilterCall& call) {
  ContrastMaskVariant(call, false);
  // The contrast mask has already changed the layer, so the source is reloaded for the second pass
  // to build on it. If photo pop then returns 0, the contrast mask stays applied on its own.
  Refresh();
  if (RunPhotoPop(call.s[1], call.p3(), 0) == 0) return;
  RunNative("Invert", Values({.inPlace = 1}));
  RunNative("Value Blur", Values({.inPlace = 1, .s = {1000, 1000 - call.s[3]}}));
  Merge(Dst32(), kTexturize, 255);
}

void ToneMapping(const FilterCall& call) {
  Rgb24([&](const uint8_t* s, uint8_t* d) {
    // Over sliders 0..100 the first figure runs 8..208 and the last 0.1..1.0, so neither reaches
    // zero.
    return pf::ToneMap(PageIn(s, 3), Page(d, 3), 2 * call.p1() + 8, Trunc(call.p2()),
                       call.p3() * 0.009 + 0.1);
  });
}

void EnhanceDetail(const FilterCall& call) {
  Rgb24([&](const uint8_t* s, uint8_t* d) {
    return pf::EnhanceDetail(PageIn(s, 3), Page(d, 3), Trunc(2 * call.p1() + 20), call.p2() + 10);
  });
}

// From the source as it stands; the colour channels only, so a layer's
// transparency is not "enhanced" into holes.
void HDRI(const FilterCall& call) {
  uint8_t *s = Src32(), *d = Dst32();
  if (!pf::LocalStatisticsEnhance(PageIn(s), Page(d), call.p1() * 0.01, call.p2() * 0.001,
                                  call.p3() * 0.01, call.p4() * 0.05, pf::kColourChannels))
    return;
  WriteThroughSelection(d);
}

void SharpenMore(const FilterCall& call) {
  Rgb24([&](const uint8_t* s, uint8_t* d) {
    return pf::SharpenMore(PageIn(s, 3), Page(d, 3), Trunc(call.p1() * 0.1), call.p2() * 0.01,
                           pf::kColourChannels);
  });
}

void UnsharpMask(const FilterCall& call) {
  // One run per ten slider units, and at least one: p4 of 35 gives 3 runs, p4 of 5 still gives 1.
  const int32_t runs = std::max(1, Trunc(call.p4() * 0.1));
  Rgb24([&](const uint8_t* s, uint8_t* d) {
    for (int32_t i = 0; i < runs; ++i) {
      // Each later run sharpens the previous result, so that result is copied over the working
      // source first. The source no longer holds the original page after the second run starts.
      if (i > 0) std::memcpy(const_cast<uint8_t*>(s), d, size_t(PagePixels()) * 3);
      if (!pf::UnsharpMask(PageIn(s, 3), Page(d, 3), Trunc(call.p1() * 2.559), call.p2() * 0.01,
                           call.p3() * 0.04 + 0.2, pf::kColourChannels))
        return false;
    }
    return true;
  });
}

// The operation writes every destination pixel, so the straight copy laid
// there first is never un-premultiplied.
void AdaptiveUnsharpMask(const FilterCall& call) {
  uint8_t *s = Src32(), *d = Dst32();
  std::memcpy(d, s, size_t(PagePixels()) * 4);
  Premultiply(s);
  // The third argument falls as p1 rises: 0 gives 255 and 50 gives 127.
  if (!pf::AdaptiveUnsharpMask(PageIn(s), Page(d), Trunc(255 - call.p1() * 2.559), call.p2() * 0.01,
                               2.0))
    return;
  Unpremultiply(d);
  WriteThroughSelection(d);
}

void Radiant(const FilterCall& call) {
  Refresh();
  uint8_t *s = Src32(), *d = Dst32();
  Premultiply(s);
  if (!pf::GaussianBlur(PageIn(s), Page(d), SliderSigma(call.p1()), pf::kAllChannels)) return;
  Unpremultiply(d);
  // The blurred copy is laid over the layer, and p2 of 100 gives 250, just short of the full 255.
  Merge(d, kOverlay, Trunc(call.p2() * 2.5));
}

void Radiant2(const FilterCall& call) {
  Refresh();
  // 4.77778 is what ContrastMask's variant 0 computes, p1 / 18 + 2, at p1 = 50. The result stays
  // in the source, where Invert picks it up.
  if (!pf::ContrastMask(Page(Src32()), false, 4.77778)) return;
  RunNative("Invert", Values({}));
  Merge(Dst32(), kTexturize, Trunc(call.p1() * 2.559));
}

// Only the alpha changes: the eroded, blurred alpha is written, then the
// kept colours go back over it directly.
void Feather(const FilterCall& call) {
  // Written as a negated test so that NaN also returns here, along with zero and negative values.
  if (!(call.p1() > 0)) return;
  AllocSrcBuffer24();
  Refresh();
  uint8_t *s = Src32(), *d = Dst32();
  if (Src24() == nullptr ||
      !pf::Rank(PageIn(s), Page(d), pf::RankFilter::kMinimum, Trunc(call.p1()), pf::kAlphaChannel))
    return;
  // The eroded alpha becomes the blur's input. With p1 of 20 the erosion radius is 20 and the
  // blur's sigma 4, so the softening starts from an edge already pulled inwards.
  SetSrcBuffer32(d);
  if (!pf::GaussianBlur(PageIn(s), Page(d), call.p1() * 0.2, pf::kAlphaChannel)) return;
  WriteThroughSelection(d);
  // This has to follow the write above, which also carries the destination's colours to the layer.
  core::LoadRGB24(Src24(), PageW() * 3, false);
}

void DropShadow(const FilterCall& call) {
  const int32_t w = PageW(), h = PageH();
  // Slider 50 means no shift, 0 a full page back and 100 a full page forward. On a page 200 wide,
  // p1 of 75 gives 300 - 200 = 100.
  const int32_t dx = Trunc(2 * call.p1() * 0.01 * w - w), dy = Trunc(2 * call.p2() * 0.01 * h - h);
  Refresh();
  uint8_t *s = Src32(), *d = Dst32();
  // What the shift uncovers is the fill colour, transparent.
  const uint8_t fill[4] = {uint8_t(call.r), uint8_t(call.g), uint8_t(call.b), 0};
  if (!platform::imaging::ShiftImage(s, w, h, 4, d, dx, dy, platform::imaging::ShiftEdge::kFill,
                                     fill))
    return;
  Unpremultiply(d);
  // From here only the shifted alpha carries the shape; the colours become black before the blur
  // spreads them.
  core::SetColorRGBABuf(d, w, h, 0, 0, 0);
  Premultiply(d);
  if (!pf::GaussianBlur(PageIn(d), Page(s), SliderSigma(call.p3()), pf::kAllChannels)) return;
  Unpremultiply(s);
  SetDstBuffer32(s);
  AdjustRGBA32ByMaskAndTexture(d, w, h);
  // The blur used the source as its output, so the layer is read back into it. This must happen
  // before the first merge below, while the layer's pixels are still unchanged.
  Refresh();
  core::LayerSlot* layer = core::PageSlot(Engine().core.currentLayerIndex);
  if (layer == nullptr) return;
  const bool locked = layer->alphaLocked != 0;
  // The shadow goes into the layer first at the opacity from p4, then the saved copy of the layer
  // goes over it at full opacity. Swapping the two would put the shadow on top.
  if (!compositing::MergeRGBA32Into(d, layer->pixels, kNormal, 0, Trunc(call.p4() * 2.559), locked))
    return;
  compositing::MergeRGBA32Into(s, layer->pixels, kNormal, 0, 255, locked);
}

void GlowInner(const FilterCall& call) {
  const int32_t colour = GlowColour(call);
  Refresh();
  uint8_t* s = Src32();
  // The selection and texture are applied before the glow is computed, so the glow follows their
  // edges too. GlowOuter leaves this step out and works from the whole layer.
  AdjustRGBA32ByMaskAndTexture(s, PageW(), PageH());
  if (!pf::InnerGlow(Page(s), Trunc(call.p4()), call.p5() * 0.01, colour)) return;
  WriteThroughSelection(s);
}

void GlowOuter(const FilterCall& call) {
  const int32_t colour = GlowColour(call);
  Refresh();
  uint8_t* s = Src32();
  if (!pf::OuterGlow(Page(s), Trunc(call.p4()), call.p5() * 0.01, colour)) return;
  WriteThroughSelection(s);
}

// The 24-bit buffers and both planes are allocated here, for this step.
void Edge2(const FilterCall& call) {
  AllocSrcBuffer24();
  AllocDstBuffer24();
  TempBuffer grey(PagePixels()), edges(PagePixels());
  uint8_t *s = Src24(), *d = Dst24();
  if (s == nullptr || d == nullptr || !grey || !edges) return;
  platform::imaging::GreyPlane(s, PagePixels(), 3, grey.get());
  // For sliders 0..100 the second figure runs 0.2..0.5 and the third 0..0.18, so the third always
  // stays below the second.
  if (!pf::CannyEdges(PageIn(grey.get(), 1), Page(edges.get(), 1), call.p1() * 0.018 + 0.6,
                      call.p2() * 0.003 + 0.2, call.p3() * 0.0018))
    return;
  // The same edge plane feeds red, green and blue, which makes the result grey; a 3-channel target
  // has no use for the fourth entry.
  const uint8_t* planes[4] = {edges.get(), edges.get(), edges.get(), nullptr};
  platform::imaging::CombineChannels(d, PagePixels(), 3, planes);
  core::LoadRGB24(d, PageW() * 3, true);
}

void Gausy(const FilterCall& call) {
  Rgb24([&](const uint8_t* s, uint8_t* d) {
    // The lower bound keeps the first fraction above zero when p1 is 0.
    return pf::Gauzy(PageIn(s, 3), Page(d, 3), std::max(call.p1() * 0.01, 0.01), call.p2() * 0.01,
                     call.p3() * 0.01, call.option);
  });
}

}  // namespace crv::processing::catalogue
