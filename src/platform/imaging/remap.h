// The remap frame of the coordinate transforms: every output pixel of a
// packed RGBA32 image samples the source at a position an inverse map gives,
// bilinearly, with a chosen treatment of positions outside the source.
// Callers pass premultiplied pixels so colours do not bleed from transparent
// neighbours. Rows run on the engine's pool; OpenCV's own threads follow the
// engine's thread setting.
#pragma once

#include <cstdint>
#include <functional>

namespace crv::platform::imaging {

enum class RemapEdge : uint8_t {
  kFill,   // outside samples are the fill colour
  kClamp,  // the nearest edge pixel
  kWrap,   // the image repeats
};

// Fills the source positions (x, y) of the width output pixels of row y:
// mapX[i], mapY[i] for output pixel (i, y), in source pixel units.
using InverseRowMap = std::function<void(int32_t y, float* mapX, float* mapY)>;

// dst (width x height, rows width * 4) from src of the same size. The map is
// called once per row, possibly from several threads at once for different
// rows. src and dst must not overlap. False for invalid sizes or pointers.
bool RemapRGBA32(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height,
                 const InverseRowMap& map, RemapEdge edge, const uint8_t fill[4]);

// OpenCV's thread count for the neighbourhood operations behind this
// directory: the engine's pool size (1 keeps OpenCV single-threaded).
void MatchOpenCvThreads();

}  // namespace crv::platform::imaging
