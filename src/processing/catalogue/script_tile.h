// Rendering an effect script file into an image and laying an image as tiles
// over a page-sized canvas: the shared steps of the script-file filters.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/effects/isl.h"

namespace crv::processing::catalogue {

// A rendered script image, in the library's B, G, R, A order.
struct ScriptImage {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> bgra;
};

// Initialize, load, init buffers, read the header, allocate the image and
// execute, on the given session (left initialised for the caller's further
// steps; the caller's session finishes it). False when any step fails,
// including a header whose size the library cannot render; out is then empty.
bool RenderScript(platform::effects::IslSession& isl, const char* path, ScriptImage& out);

// Overlays the tile (tw x th RGBA32, opacity 1) onto the canvas (w x h) at
// every x = -ox, -ox + tw, ... below w and y = -oy, -oy + th, ... below h.
// Nothing for an empty tile. The offsets are taken modulo the tile size.
void TileOver(uint8_t* canvas, int32_t w, int32_t h, const uint8_t* tile, int32_t tw, int32_t th,
              int32_t ox, int32_t oy);

}  // namespace crv::processing::catalogue
