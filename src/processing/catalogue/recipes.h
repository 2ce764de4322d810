// The recipes the catalogue's rows point at, grouped by the file that holds
// them. A family adds its functions here and points its rows at them in
// catalogue_table.cpp.
#pragma once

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

}  // namespace crv::processing::catalogue
