// Small RGBA32 helpers shared by the tip and grit builders.
#pragma once

#include <cstdint>
#include <memory>

#include "core/alloc.h"

namespace crv::brush {

struct FreeDeleter {
  void operator()(void* p) const { core::FreeBlock(p); }
};
// An engine block (x_NewCharUndoReduce) released with FreeBlock.
using Block = std::unique_ptr<uint8_t, FreeDeleter>;

// Exchanges bytes 0 and 2 of every pixel (RGBA <-> BGRA).
void SwapRedBlue(uint8_t* pixels, int64_t count);
// Grey level of each pixel weighted by its opacity, so transparent parts
// count as black: g = ((77 R + 150 G + 29 B) >> 8) * A / 255.
void GreyFromRGBA32(const uint8_t* rgba, int64_t count, uint8_t* grey);

// An RGBA32 image read from a file into an engine block.
struct RGBA32Image {
  Block pixels;
  int32_t width = 0;
  int32_t height = 0;
};
// Reads any supported image file; false when it cannot be read or decoded
// (or its block cannot be allocated).
bool ReadImageFileRGBA32(const char* path, RGBA32Image& out);

}  // namespace crv::brush
