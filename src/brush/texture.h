// The page texture: an 8-bit map (4..250) that scales dab coverage, built from
// the grey levels of a layer.
#pragma once

#include <cstdint>

namespace crv::brush {

// Builds the texture from layer layerIndex; false when it cannot be allocated.
bool CreateTexture(int32_t layerIndex);
void DeleteTexture();

}  // namespace crv::brush
