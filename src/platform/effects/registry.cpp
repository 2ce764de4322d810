#include <algorithm>
#include <iterator>
#include <new>

#include "platform/effects/distort_kernels.h"
#include "platform/effects/distort_slots.h"
#include "platform/effects/drawn.h"
#include "platform/effects/drawn_slots.h"
#include "platform/effects/effects.h"
#include "platform/effects/kernels.h"
#include "platform/effects/relief.h"

namespace crv::platform::effects {
namespace {

// Slots as the callers pass them: 3 = seed, then the shape values, a flag, the
// style (how the generated value meets the image) and an ink colour.
constexpr ValueSlot kPlasmaSlots[] = {
    {3, 0, INT32_MIN, INT32_MAX},               // seed
    {4, 250, 0, 500},                           // roughness
    {5, 255, 0, 255},                           // ink red
    {6, 255, 0, 255},                           // ink green
    {7, 255, 0, 255},                           // ink blue
    {11, kStyleReplace, INT32_MIN, INT32_MAX},  // style
    {12, 0, 0, 1},                              // invert
};

constexpr ValueSlot kPerlinSlots[] = {
    {3, 0, INT32_MIN, INT32_MAX},  // seed
    {4, 32, 1, kMaxSide},          // cell width in pixels
    {5, 32, 1, kMaxSide},          // cell height in pixels
    {6, 255, 0, 255},
    {7, 255, 0, 255},
    {8, 255, 0, 255},
    {12, kStyleReplace, INT32_MIN, INT32_MAX},
    {13, 0, 0, 1},  // turbulence: four octaves of |noise|
};

constexpr ValueSlot kNoiseSlots[] = {
    {3, 0, INT32_MIN, INT32_MAX},  // seed
    {4, 1, 1, kMaxSide},           // block width in pixels
    {5, 1, 1, kMaxSide},           // block height in pixels
    {6, 100, 0, 100},              // percent of blocks drawn
    {7, 255, 0, 255},
    {8, 255, 0, 255},
    {9, 255, 0, 255},
    {13, kStyleReplace, INT32_MIN, INT32_MAX},
    {14, 0, 0, 1},  // colour noise: each channel its own value
};

constexpr ValueSlot kRotateSlots[] = {
    {3, 0, INT32_MIN, INT32_MAX},  // angle in degrees, clockwise on screen
    {4, 100, 1, 1000},             // scale in percent
};

constexpr ValueSlot kMorphologySlots[] = {
    {3, 1, 1, 64},  // radius in pixels
};

// Colour effects.
constexpr ValueSlot kColorizeSlots[] = {
    {3, 0, 0, 255},    // hue, 0..255 for 0..360 degrees
    {4, 128, 0, 255},  // saturation
    {5, 128, 0, 255},  // lightness, 128 keeps the grey
};

template <size_t N>
constexpr EffectSpec Entry(int32_t id, const char* name, const ValueSlot (&slots)[N], EffectFn fn) {
  return {id, name, slots, int32_t(N), fn};
}

constexpr EffectSpec BytesAlike(EffectSpec e) {
  e.bytesAlike = true;
  return e;
}

// The registry, by id.
constexpr EffectSpec kEffects[] = {
    Entry(5, "plasma", kPlasmaSlots, RunPlasma),
    Entry(11, "perlin-noise", kPerlinSlots, RunPerlinNoise),
    Entry(21, "noise", kNoiseSlots, RunNoise),
    BytesAlike(Entry(25, "maximum", kMorphologySlots, RunMaximum)),
    BytesAlike(Entry(26, "minimum", kMorphologySlots, RunMinimum)),
    Entry(28, "colorize", kColorizeSlots, RunColorize),
    BytesAlike(Entry(51, "rotate", kRotateSlots, RunRotate)),
    // The distortions (distort_*.cpp).
    BytesAlike(Entry(6, "twirl", kTwirlSlots, RunTwirl)),
    BytesAlike(Entry(13, "sine-distortion", kSineDistortSlots, RunSineDistort)),
    BytesAlike(Entry(16, "waves", kWavesSlots, RunWaves)),
    BytesAlike(Entry(17, "divider", kDividerSlots, RunDivider)),
    BytesAlike(Entry(18, "carpet", kCarpetSlots, RunCarpet)),
    BytesAlike(Entry(22, "voxel", kVoxelSlots, RunVoxel)),
    BytesAlike(Entry(39, "glass", kGlassSlots, RunGlass)),
    BytesAlike(Entry(49, "kaleidoscope", kKaleidoscopeSlots, RunKaleidoscope)),
    BytesAlike(Entry(50, "zoom", kZoomSlots, RunZoom)),
    BytesAlike(Entry(52, "seamless", kSeamlessSlots, RunSeamless)),
    BytesAlike(Entry(54, "tilt", kTiltSlots, RunTilt)),
    BytesAlike(Entry(56, "scratch", kScratchSlots, RunScratch)),
    // Drawn generators and relief shading.
    Entry(1, "lines", drawn_slots::kLines, RunLines),
    Entry(2, "circles", drawn_slots::kCircles, RunCircles),
    Entry(3, "rectangles", drawn_slots::kRectangles, RunRectangles),
    Entry(4, "splines", drawn_slots::kSplines, RunSplines),
    Entry(19, "edge", drawn_slots::kEdge, RunEdge),
    Entry(20, "blobs", drawn_slots::kBlobs, RunBlobs),
    Entry(23, "emboss", drawn_slots::kEmboss, RunEmboss),
    Entry(24, "sine-plasma", drawn_slots::kSinePlasma, RunSinePlasma),
    Entry(27, "bump", drawn_slots::kBump, RunBump),
    Entry(37, "worms", drawn_slots::kWorms, RunWorms),
    Entry(42, "pattern", drawn_slots::kPattern, RunPattern),
    Entry(43, "points", drawn_slots::kPoints, RunPoints),
    Entry(55, "fractal-plasma", drawn_slots::kFractalPlasma, RunFractalPlasma),
    Entry(58, "trees", drawn_slots::kTrees, RunTrees),
    Entry(59, "fibers", drawn_slots::kFibers, RunFibers),
};

}  // namespace

const EffectSpec* FindEffect(int32_t id) {
  for (const EffectSpec& e : kEffects)
    if (e.id == id) return &e;
  return nullptr;
}

const ValueSlot* FindSlot(const EffectSpec& effect, int32_t slot) {
  for (int32_t i = 0; i < effect.slotCount; ++i)
    if (effect.slots[i].index == slot) return &effect.slots[i];
  return nullptr;
}

bool IsImageSizeAllowed(int32_t width, int32_t height) {
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return false;
  return int64_t(width) * height * 4 <= kMaxImageBytes;
}

bool EffectChain::AddEffect(int32_t id) {
  const EffectSpec* found = FindEffect(id);
  if (found == nullptr) return false;
  EffectStep step;
  step.effect = found;
  for (int32_t i = 0; i < found->slotCount; ++i)
    step.values.v[found->slots[i].index] = found->slots[i].defaultValue;
  steps_.push_back(step);
  return true;
}

bool EffectChain::SetEffectValue(int32_t effect, int32_t slot, int32_t value) {
  if (effect < 0 || effect >= int32_t(steps_.size())) return false;
  EffectStep& step = steps_[size_t(effect)];
  const ValueSlot* s = FindSlot(*step.effect, slot);
  if (s == nullptr) return false;
  step.values.v[slot] = std::clamp(value, s->min, s->max);
  return true;
}

bool EffectChain::ExecuteOnImage(uint8_t* bgra, int32_t width, int32_t height) const {
  if (steps_.empty() || bgra == nullptr || !IsImageSizeAllowed(width, height)) return false;
  try {
    for (const EffectStep& step : steps_) step.effect->run(step.values, bgra, width, height);
  } catch (const std::bad_alloc&) {
    return false;  // an effect's working copy did not fit; it allocates before writing
  }
  return true;
}

}  // namespace crv::platform::effects
