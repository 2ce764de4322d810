// The current layer's flips, and the names run by effects the effect library
// already has: the rotation (with its alpha pass) and three generators.
#include "platform/imaging/geometry.h"
#include "processing/catalogue/generator_style.h"
#include "processing/catalogue/pipelines.h"
#include "processing/catalogue/recipes.h"

namespace crv::processing::catalogue {

// Flips the current layer, or hands the call to one numbered effect. The flips load the layer into
// the shared 32-bit source buffer, turn it there in place and write it back only when that worked,
// so the read has to come first. The generators take ink and style from the call, then send them
// with the seed and the scaled sliders.
void HorizontalFlip(const FilterCall&) {
  ReadLayerIntoSrc();
  uint8_t* s = Src32();
  if (s != nullptr && platform::imaging::HorizontalFlipImage(s, PageW(), PageH(), 4, PageW() * 4))
    WriteThroughSelection(s);
}

void VerticalFlip(const FilterCall&) {
  ReadLayerIntoSrc();
  uint8_t* s = Src32();
  // A vertical flip moves whole rows, so the row length in bytes and the row count are enough.
  if (s != nullptr && platform::imaging::VerticalFlipImage(s, int64_t(PageW()) * 4, PageH()))
    WriteThroughSelection(s);
}

void Rotate(const FilterCall& call) {
  // Slider 1 is centred on 50: 75 gives 540 - 360 = 180.
  EffectAlphaPass(51, {{3, Trunc(call.p1() * 7.2 - 360)}, {4, Trunc(call.p2() * 10)}},
                  AlphaPassFill::kPremultiplied);
}

void Plasma(const FilterCall& call) {
  const Ink ink = GeneratorInk(call);
  Effect(5, {{11, GeneratorStyle(call.variant)},
             {3, call.seed},
             {4, Trunc(call.p1() * 5)},
             {12, call.f[0]},
             {5, ink.r},
             {6, ink.g},
             {7, ink.b}});
}

// Block sizes in pixels, or with f2 as percentages of the page.
void GenerateNoise(const FilterCall& call) {
  const Ink ink = GeneratorInk(call);
  const bool relative = call.f[1] != 0;
  // The + 1 keeps a slider at 0 from giving an empty block. In relative mode a slider of 5 on a
  // page 1000 wide gives 50 + 1 = 51.
  const int32_t bw = relative ? Trunc(call.p1() * 0.01 * call.width + 1) : Trunc(call.p1() + 1);
  const int32_t bh = relative ? Trunc(call.p2() * 0.01 * call.height + 1) : Trunc(call.p2() + 1);
  Effect(21, {{13, GeneratorStyle(call.variant)},
              {3, call.seed},
              {4, bw},
              {5, bh},
              {6, Trunc(call.p3())},
              {14, call.f[0]},
              {7, ink.r},
              {8, ink.g},
              {9, ink.b}});
}

void GeneratePerlinNoise(const FilterCall& call) {
  const Ink ink = GeneratorInk(call);
  Effect(11, {{12, GeneratorStyle(call.variant)},
              {3, call.seed},
              {4, Trunc(call.p1() + 1)},
              {5, Trunc(call.p2() + 1)},
              {13, call.f[0]},
              {6, ink.r},
              {7, ink.g},
              {8, ink.b}});
}

}  // namespace crv::processing::catalogue
