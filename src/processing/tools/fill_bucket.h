// The fill bucket and the flood-mask colouring it shares with the host.
#pragma once

#include <cstdint>

namespace crv::processing::tools {

// Fills in the current layer by mode ("Paint Non-connected", "Erase
// Non-connected", "Paint Connected", "Erase Connected", "Paint Alpha
// Connected", "Paint Alpha Non-Connected"; any other text changes nothing).
// Nothing at all happens for a seed off the page.
void FloodFill(int32_t r, int32_t g, int32_t b, int32_t x, int32_t y, int32_t tolerance,
               const char* mode);

// Every pixel of a page-sized RGBA32 buffer whose flood byte is exactly 1
// becomes (r, g, b, a); then the dirty undo canvas is invalidated.
void ColorRGBA32FromFloodMask(uint8_t* rgba32, const uint8_t* flood, int32_t r, int32_t g,
                              int32_t b, int32_t a);

}  // namespace crv::processing::tools
