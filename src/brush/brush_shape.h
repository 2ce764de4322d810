// The brush tip: tipSize x tipSize 16-bit coverage values in tipBuffer, built
// from an effect script or an image file (cached by path and effect value),
// or as the built-in disc with a soft rim.
#pragma once

#include <cstdint>

namespace crv::brush {

void SetBrushShape(const char* tipFile, int32_t effectValue);
// The older builder: no script path, no shape blur, its own resampling modes
// and a disc measured from whole-pixel offsets.
void SetBrushShape_ORIGINAL(const char* tipFile, int32_t effectValue);
// Frees the cached tip image; the name and effect value stay.
void UnloadBrushShape();
void SetShapeBlur(int32_t blur);

// The disc for the current tipSize, edgeSoftness, invertTip and tipScale.
void BuildDiscTip();
void BuildDiscTip_ORIGINAL();

// Resamples the cached image to S x S and makes its grey levels the tip;
// false when a working image or the resampling failed (the tip is then not built).
bool BuildTipFromCache(bool original);

}  // namespace crv::brush
