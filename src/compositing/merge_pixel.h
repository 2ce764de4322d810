// One pixel of the blend modes, for everyone who composites outside the
// region merge (the page display, the script host, CRV_MergePixel itself).
// Colour channels are 16-bit values in 32-bit integers; alpha 0..65535.
#pragma once

#include <cstdint>

namespace crv::compositing {

// The global alpha-mode parameters, read once per call from the engine state.
struct AlphaModeParams {
  uint32_t layerOpacity = 65535;  // AO, alphaLayerOpacity
  float lumHighlightStrength = 1.0f;
  float lumHighlightTransparent = 1.0f;
  int32_t smoothLumLow = 0;
  float smoothLumSlope = 1.0f;
  int32_t smoothLumKnee = 65535;
  float smoothLumBoost = 0.0f;
};
AlphaModeParams CurrentAlphaModeParams();

// Blends the source pixel into the destination in place with the full
// per-pixel algorithm at strength 255, without layer mask and without the
// same-mode rule. The transparent-destination test uses the mode the alpha
// transform switched to, so modes 41 and 42 count as Texturize2 there.
// Modes outside 0..54 blend as the unused mode 31 (Normal without shortcut).
void MergePixel(uint32_t& dR, uint32_t& dG, uint32_t& dB, uint32_t& dA, uint32_t sR, uint32_t sG,
                uint32_t sB, uint32_t sA, int32_t mode, int32_t opacity, bool alphaLocked,
                const AlphaModeParams& params);
// The same with the parameters of the engine state.
void MergePixel(uint32_t& dR, uint32_t& dG, uint32_t& dB, uint32_t& dA, uint32_t sR, uint32_t sG,
                uint32_t sB, uint32_t sA, int32_t mode, int32_t opacity, bool alphaLocked);

// The alpha-mode transform (first column, no same-mode variant) on a source
// pixel whose alpha already carries any layer mask. Modes below 32 are left
// alone. Returns the mode that blends the result: 1 or 28 where the transform
// switches, else the mode itself (which blends as Normal for 31..54).
int32_t ShapeAlphaMode(int32_t mode, uint32_t& r, uint32_t& g, uint32_t& b, uint32_t& a,
                       const AlphaModeParams& params);

// True for the modes that leave a transparent destination transparent black
// instead of copying the source: 20, 21, 27, 28, 29.
bool KeepsEmptyDestination(int32_t mode);

// Inputs of the blend formula: premultiplied source S = c * sa / 65280 and
// destination D = d * da / 65280 per channel (1.0 = full), the alphas as
// fractions, and the straight 16-bit source colour (Texturize and the HSL
// modes read it).
struct BlendInput {
  double S[3];
  double D[3];
  double sa;
  double da;
  uint32_t src[3];
};

// The blend formula of one mode: the premultiplied result R per channel and
// the result alpha ra, both unclamped. Modes 31..54 (and unknown) blend as Normal.
void BlendPremultiplied(int32_t mode, const BlendInput& in, double R[3], double& ra);

}  // namespace crv::compositing
