// The magic wand: marks the selection mask at the level of `percent` where
// the current layer matches the pixel at (x, y) by mode ("Non-connected",
// "Color Range", "Luminance Range", "Hue Range", "HSL Range", "Connected",
// "Alpha Connected", "Alpha Non-connected"; any other text marks nothing).
// Nothing at all happens for a point off the page.
#pragma once

#include <cstdint>

namespace crv::processing::tools {

void MaskWand(int32_t x, int32_t y, int32_t tolerance, int32_t percent, const char* mode);

}  // namespace crv::processing::tools
