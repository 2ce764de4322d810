/*
 * Blends one pixel at a time for a mode chosen at run time. A table built at compile time maps the
 * mode number to an unlocked and a locked pixel function and to the bare blend formula. MergePixel
 * clamps its inputs and goes through the first two, BlendPremultiplied calls the formula directly,
 * and ShapeAlphaMode runs only the alpha transform.
 */
#include "compositing/merge_pixel.h"

#include <array>

#include "compositing/pixel_pipeline.h"
#include "core/engine_state.h"
#include "core/merge_modes.h"

namespace crv::compositing {
namespace {

using PixelFn = void (*)(uint32_t px[4], uint32_t r, uint32_t g, uint32_t b, uint32_t a0,
                         uint32_t opacity, const AlphaModeParams& p);
using BlendFn = void (*)(const BlendInput& in, double R[3], double& ra);

// Stage 1 (a transparent source leaves colour modes alone), then the rest.
template <int32_t kMode, bool kLocked>
void PixelOf(uint32_t px[4], uint32_t r, uint32_t g, uint32_t b, uint32_t a0, uint32_t opacity,
             const AlphaModeParams& p) {
  if (kMode < core::kFirstAlphaMode && a0 == 0) return;
  BlendPixel<kMode, false, kLocked, false>(px, r, g, b, a0, opacity, p);
}

// The defaults matter: a mode number that CRV_MERGE_MODES does not list keeps the functions of 31
// and the Normal formula, so no entry is null.
struct ModeEntry {
  PixelFn plain = &PixelOf<31, false>;
  PixelFn locked = &PixelOf<31, true>;
  BlendFn blend = &kernels::Blend<kernels::NORMAL>;
};

constexpr std::array<ModeEntry, core::kMaxMergeMode + 1> MakeModeTable() {
  std::array<ModeEntry, core::kMaxMergeMode + 1> t{};
#define CRV_MODE_ENTRY(n, name, constant, tag) \
  t[n] = {&PixelOf<n, false>, &PixelOf<n, true>, &kernels::Blend<kernels::tag>};
  CRV_MERGE_MODES(CRV_MODE_ENTRY)
#undef CRV_MODE_ENTRY
  return t;
}
constexpr std::array<ModeEntry, core::kMaxMergeMode + 1> kModes = MakeModeTable();

const ModeEntry& EntryOf(int32_t mode) {
  return kModes[mode >= 0 && mode <= core::kMaxMergeMode ? mode : 31];
}

}  // namespace

// Returns a copy, so later changes to the engine state do not reach a blend already under way.
AlphaModeParams CurrentAlphaModeParams() {
  const CompositingState& c = Engine().compositing;
  AlphaModeParams p;
  p.layerOpacity = Engine().core.alphaLayerOpacity;
  p.lumHighlightStrength = c.lumHighlightStrength;
  p.lumHighlightTransparent = c.lumHighlightTransparent;
  p.smoothLumLow = c.smoothLumLow;
  p.smoothLumSlope = c.smoothLumSlope;
  p.smoothLumKnee = c.smoothLumKnee;
  p.smoothLumBoost = c.smoothLumBoost;
  return p;
}

void MergePixel(uint32_t& dR, uint32_t& dG, uint32_t& dB, uint32_t& dA, uint32_t sR, uint32_t sG,
                uint32_t sB, uint32_t sA, int32_t mode, int32_t opacity, bool alphaLocked,
                const AlphaModeParams& params) {
  const ModeEntry& e = EntryOf(mode);
  // Works on clamped copies. A negative number stored in a uint32_t is huge here and becomes
  // 65535, not 0.
  uint32_t px[4] = {Channel16(dR), Channel16(dG), Channel16(dB), Channel16(dA)};
  (alphaLocked ? e.locked : e.plain)(px, Channel16(sR), Channel16(sG), Channel16(sB), Channel16(sA),
                                     OpacityArg(opacity), params);
  // Written back even when the pixel function returned early, so out-of-range destination channels
  // come back clamped.
  dR = px[0], dG = px[1], dB = px[2], dA = px[3];
}

void MergePixel(uint32_t& dR, uint32_t& dG, uint32_t& dB, uint32_t& dA, uint32_t sR, uint32_t sG,
                uint32_t sB, uint32_t sA, int32_t mode, int32_t opacity, bool alphaLocked) {
  // Reads the engine state anew for each pixel; a loop can fetch the parameters once and call the
  // other overload.
  MergePixel(dR, dG, dB, dA, sR, sG, sB, sA, mode, opacity, alphaLocked, CurrentAlphaModeParams());
}

int32_t ShapeAlphaMode(int32_t mode, uint32_t& r, uint32_t& g, uint32_t& b, uint32_t& a,
                       const AlphaModeParams& params) {
  // Returns before any clamping, so the channels of these modes stay exactly as passed.
  if (mode < core::kFirstAlphaMode || mode > core::kMaxMergeMode) return mode;
  // The blend mode starts out as mode itself, which is what the caller gets back unless ShapeFirst
  // switches it.
  Shaped s{Channel16(r), Channel16(g), Channel16(b), Channel16(a), mode, false};
  ShapeFirst(mode, s, s.a, params, false);
  r = s.r, g = s.g, b = s.b, a = s.a;
  return s.blendAs;
}

bool KeepsEmptyDestination(int32_t mode) { return ClearsEmptyDestination(mode); }

void BlendPremultiplied(int32_t mode, const BlendInput& in, double R[3], double& ra) {
  EntryOf(mode).blend(in, R, ra);
}

}  // namespace crv::compositing
