// The table of blend buffers: brush-sized RGBA64 images a blending brush paints with.
#pragma once

#include <cstdint>

namespace crv::brush {

// Sets how many buffers are allocated (at most 20); selects record 0.
void SetBlendBufferCount(int32_t n);
void FreeBlendBuffers();

}  // namespace crv::brush
