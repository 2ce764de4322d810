// The recipes the catalogue's rows point at, grouped by the file that holds
// them. A family adds its functions here and points its rows at them in
// catalogue_table.cpp.
#pragma once

#include <cstdint>

#include "processing/catalogue/filter_call.h"

namespace crv::processing::catalogue {

// recipes_buffers.cpp: the four work-buffer filters.
void CopyToBuffer(const FilterCall& call);
void SwapWithBuffer(const FilterCall& call);
void LoadFromBuffer(const FilterCall& call);
void MergeFromBuffer(const FilterCall& call);

// recipes_native.cpp: names run by the native filter of the same name.
void NativeByName(const FilterCall& call);               // Native, all arguments
void NativePremultipliedByName(const FilterCall& call);  // SrcToDst around the native filter
void SmartBlur(const FilterCall& call);
void MaskNativeByName(const FilterCall& call);  // "Mask Detail", "Mask High Low"

// recipes_chains.cpp: native chains ending in a merge or a write.
void Charcoal(const FilterCall& call);
void ColorContrast(const FilterCall& call);
void Glow(const FilterCall& call);
void Edge3(const FilterCall& call);
void HighPass(const FilterCall& call);
void Outliner1(const FilterCall& call);
void Outliner2(const FilterCall& call);
void ColorPencil(const FilterCall& call);
void Crayon(const FilterCall& call);

// recipes_colour.cpp: colour steps on the page buffers.
void AdjustHSL(const FilterCall& call);
void AdjustHSV(const FilterCall& call);
void MaskGenerateHSL(const FilterCall& call);
void Grayscale(const FilterCall& call);
void HyperSaturation(const FilterCall& call);
void PhotoPop(const FilterCall& call);
void Sharpen(const FilterCall& call);

// recipes_wand.cpp: the filters that run on the ImageMagick wand.
void Normalize(const FilterCall& call);
void SigmoidalContrast(const FilterCall& call);
void Darkness(const FilterCall& call);
void ReduceColors(const FilterCall& call);
void Charcoal2(const FilterCall& call);
void HazeBlur(const FilterCall& call);
void Denoise(const FilterCall& call);
void AdaptiveSharpen(const FilterCall& call);
void Emboss4(const FilterCall& call);

// recipes_effects.cpp: flips, and the effect-library names whose effects exist.
void HorizontalFlip(const FilterCall& call);
void VerticalFlip(const FilterCall& call);
void Rotate(const FilterCall& call);
void Plasma(const FilterCall& call);
void GenerateNoise(const FilterCall& call);
void GeneratePerlinNoise(const FilterCall& call);

// recipes_blur.cpp: blurs, streaks and the mean, order and median filters.
void Blur(const FilterCall& call);
void BlurMore(const FilterCall& call);
void GaussianBlur(const FilterCall& call);
void MotionBlur(const FilterCall& call);
void MotionBlur2(const FilterCall& call);
void RadialBlur(const FilterCall& call);
void RadialBlur2(const FilterCall& call);
void ZoomBlur(const FilterCall& call);
void ZoomBlur2(const FilterCall& call);
void SurfaceBlur(const FilterCall& call);  // also "Noise Reduction 2"
void ArithmeticMean(const FilterCall& call);
void GeometricMean(const FilterCall& call);
void HarmonicMean(const FilterCall& call);
void Maximum2(const FilterCall& call);
void Minimum2(const FilterCall& call);
void Midpoint(const FilterCall& call);
void Median(const FilterCall& call);
void Maximum(const FilterCall& call);
void Minimum(const FilterCall& call);
void Despeckle(const FilterCall& call);
void DustAndScratches(const FilterCall& call);
// CRV_BlurMoreBufferRGB24: the blur-more of size / 5 and amount percent on an
// RGB24 buffer in place; false (buffer untouched) for invalid arguments.
bool BlurMoreBufferRGB24(uint8_t* buffer, int32_t width, int32_t height, int32_t size,
                         int32_t amount);

// recipes_detail.cpp: contrast, sharpen, glow, shadow and edge names.
void ContrastMask(const FilterCall& call);
void PhotoDetailer(const FilterCall& call);
void ToneMapping(const FilterCall& call);
void EnhanceDetail(const FilterCall& call);
void HDRI(const FilterCall& call);
void SharpenMore(const FilterCall& call);
void UnsharpMask(const FilterCall& call);
void AdaptiveUnsharpMask(const FilterCall& call);
void Radiant(const FilterCall& call);
void Radiant2(const FilterCall& call);
void Feather(const FilterCall& call);
void DropShadow(const FilterCall& call);
void GlowInner(const FilterCall& call);
void GlowOuter(const FilterCall& call);
void Edge2(const FilterCall& call);
void Gausy(const FilterCall& call);
// recipes_tone.cpp: tone curves, histograms and colour point operations.
void BrightnessContrast(const FilterCall& call);
void Levels(const FilterCall& call);
void Gamma(const FilterCall& call);
void HistogramEqualize(const FilterCall& call);
void HistogramStretch(const FilterCall& call);
void HistogramEqualizeChannels(const FilterCall& call);  // "Histogram Equalize PHASED OUT"
void HistogramStretchChannels(const FilterCall& call);   // "Histogram Stretch PHASED OUT"
void BrightnessHistogramStretchHSL(const FilterCall& call);
void Colorize(const FilterCall& call);
void AdjustColorBalance(const FilterCall& call);
void Duotone(const FilterCall& call);
void Vibrance(const FilterCall& call);
void Negative(const FilterCall& call);
void Posterize(const FilterCall& call);
void Solarize(const FilterCall& call);
void Threshold(const FilterCall& call);
void Tint(const FilterCall& call);
void WatercolorTint(const FilterCall& call);

// recipes_noise.cpp: added noise and the noise generators.
void AddGaussianNoise(const FilterCall& call);
void AddNegativeExponentialNoise(const FilterCall& call);
void AddRayleighNoise(const FilterCall& call);
void AddUniformNoise(const FilterCall& call);
void Pointillism(const FilterCall& call);
void ColorNoise(const FilterCall& call);
void HugoNoise(const FilterCall& call);
void PerlinNoise(const FilterCall& call);

// recipes_media.cpp: point and neighbourhood media.
void Deinterlace(const FilterCall& call);
void Mosaic(const FilterCall& call);
void Halftone(const FilterCall& call);
void Stipple(const FilterCall& call);
void Crackle(const FilterCall& call);
void Fingerprint(const FilterCall& call);
void Scribble(const FilterCall& call);
void OilPaint(const FilterCall& call);
void WatercolorAndInk(const FilterCall& call);
// recipes_distort.cpp: the effect-library distortions (EffectAlphaPass).
void Twirl(const FilterCall& call);
void SineDistortion(const FilterCall& call);
void Kaleidoscope(const FilterCall& call);
void Scratch(const FilterCall& call);
void Waves(const FilterCall& call);
void Divider(const FilterCall& call);
void Carpet(const FilterCall& call);
void Glass(const FilterCall& call);
void Voxel(const FilterCall& call);
void Zoom(const FilterCall& call);
void Tilt(const FilterCall& call);
void Seamless(const FilterCall& call);
// recipes_pattern.cpp: pattern tiles from the layer or a cached script.
void Patternizer(const FilterCall& call);
void PatternExplorer(const FilterCall& call);

// recipes_host.cpp: the host plug-in filter (no plug-in host on this system).
void AdobePlugins(const FilterCall& call);

// recipes_lua.cpp: a filter script at the call's path.
void LuaFilter(const FilterCall& call);
// Coordinate transforms, four-corner warps and displacement.
// recipes_transform.cpp: the transform form's names, "Offset" and "Frosted Glass".
void Elliptical(const FilterCall& call);
void Lens(const FilterCall& call);
void MarbleOld(const FilterCall& call);
void Marble(const FilterCall& call);
void Offset(const FilterCall& call);
void Pinch(const FilterCall& call);
void Ripple(const FilterCall& call);
void Spin(const FilterCall& call);
void SpinWave(const FilterCall& call);
void Wave(const FilterCall& call);
void Wow(const FilterCall& call);
void ZigZag(const FilterCall& call);
void FrostedGlass(const FilterCall& call);
// recipes_warp.cpp: the four-corner warps.
void Perspective(const FilterCall& call);
void Warp(const FilterCall& call);
void WarpEdge(const FilterCall& call);
void Warp3Point(const FilterCall& call);
void Stretch(const FilterCall& call);
void StretchEdge(const FilterCall& call);
void VerticalPivot(const FilterCall& call);
void HorizontalPivot(const FilterCall& call);
void Skew(const FilterCall& call);
// recipes_displacement.cpp: bump displacement and the page reduction.
void DistortByScratchLayer(const FilterCall& call);
void DisplacementBump(const FilterCall& call);  // the five "Displacement Bump ..." names
void Reduce(const FilterCall& call);

// recipes_generators.cpp: the drawn generators.
void Lines(const FilterCall& call);
void Points(const FilterCall& call);
void Circles(const FilterCall& call);
void Rectangles(const FilterCall& call);
void Splines(const FilterCall& call);
void Worms(const FilterCall& call);
void Fibers(const FilterCall& call);
void Trees(const FilterCall& call);
void Blobs(const FilterCall& call);
void SinePlasma(const FilterCall& call);
void FractalPlasma(const FilterCall& call);
void Pattern(const FilterCall& call);

// recipes_relief.cpp: emboss, bump, edge and bevel.
void Emboss(const FilterCall& call);
void Emboss2(const FilterCall& call);
void Emboss3(const FilterCall& call);
void ColorPencil2(const FilterCall& call);
void Bump(const FilterCall& call);
void Edge(const FilterCall& call);
void Bevel(const FilterCall& call);

// recipes_textures.cpp: the script-file families and the import-buffer fill.
void Backgrounds(const FilterCall& call);      // "Backgrounds ..." (five names)
void TexturizeEmboss(const FilterCall& call);  // "Texturize Emboss ..." (five names)
void TexturizeBump(const FilterCall& call);    // "Texturize Bump ..." (five names)
void ClipFill(const FilterCall& call);

}  // namespace crv::processing::catalogue
