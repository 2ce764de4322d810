// Noise recipes: noise added to the layer's copy and merged back in the
// chosen blend mode, and the noise generators written into the colours.
// Each draws from the call's seed.
#include "core/transfer.h"
#include "platform/imaging/channels.h"
#include "processing/buffers.h"
#include "processing/catalogue/noise_ops.h"
#include "processing/catalogue/pipelines.h"
#include "processing/catalogue/recipes.h"

namespace crv::processing::catalogue {
namespace {

constexpr uint32_t kColourChannels = 7;

bool AddToSource(const FilterCall& call, NoiseKind kind, double slider) {
  uint8_t* s = Src32();
  return s != nullptr && AddNoise(s, PageW(), PageH(), 4, kind, Trunc(slider * 200), 0.0,
                                  call.f[0] == 1, kColourChannels, call.seed);
}

// Read the layer, add the noise, merge it in blend mode `option` at the
// opacity of the second slider.
void AddNoiseMerged(const FilterCall& call, NoiseKind kind) {
  ReadLayerIntoSrc();
  if (AddToSource(call, kind, call.p1())) Merge(Src32(), call.option, Trunc(call.p2() * 2.559));
}

// A grey field made by make(plane) written into the colours.
template <class Make>
void GreyField(const Make& make) {
  TempBuffer grey(PagePixels());
  AllocDstBuffer24();
  uint8_t* d = Dst24();
  if (!grey || d == nullptr || !make(grey.get())) return;
  const uint8_t* planes[4] = {grey.get(), grey.get(), grey.get(), nullptr};
  platform::imaging::CombineChannels(d, PagePixels(), 3, planes);
  core::LoadRGB24(d, PageW() * 3, true);
}

}  // namespace

void AddGaussianNoise(const FilterCall& call) { AddNoiseMerged(call, NoiseKind::kGaussian); }
void AddNegativeExponentialNoise(const FilterCall& call) {
  AddNoiseMerged(call, NoiseKind::kNegativeExponential);
}
void AddRayleighNoise(const FilterCall& call) { AddNoiseMerged(call, NoiseKind::kRayleigh); }
void AddUniformNoise(const FilterCall& call) { AddNoiseMerged(call, NoiseKind::kUniform); }

// "Crayon", then Gaussian noise of the fourth slider on the result.
void Pointillism(const FilterCall& call) {
  Crayon(call);
  Refresh();
  ReadLayerIntoSrc();
  if (AddToSource(call, NoiseKind::kGaussian, call.p4())) WriteThroughSelection(Src32());
}

void ColorNoise(const FilterCall& call) {
  AllocSrcBuffer24();
  uint8_t* s = Src24();
  if (s != nullptr &&
      ColouredNoise(s, PageW(), PageH(), call.rgb, Trunc(call.p1()), call.option, call.seed))
    core::LoadRGB24(s, PageW() * 3, true);
}

void HugoNoise(const FilterCall& call) {
  GreyField([&](uint8_t* g) {
    return HugoNoiseField(g, PageW(), PageH(), Trunc(call.p1() * 0.04 + 2), 10 - call.p2() * 0.1,
                          1 - call.p3() * 0.01, call.seed);
  });
}

void PerlinNoise(const FilterCall& call) {
  GreyField([&](uint8_t* g) {
    return PerlinNoiseField(g, PageW(), PageH(), 1 - call.p1() * 0.01, call.seed);
  });
}

}  // namespace crv::processing::catalogue
