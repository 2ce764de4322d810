// The NewRGBA import buffer: creation, release and the host's accessors.
#pragma once

#include <cstdint>

#include "platform/imaging/file_image.h"

namespace crv::interchange {

// Thrown by the file operations on any failure; the export's guard turns it
// into its text and failure value.
struct FileFailure {};
[[noreturn]] inline void Fail() { throw FileFailure{}; }

// Frees the old buffer, stores the size and allocates width * height * 4 bytes
// (null after a failed allocation, the size kept). True when allocated.
bool CreateNewRGBA(int32_t width, int32_t height);
void DeleteNewRGBA();
// Makes a decoded block of width * height * 4 bytes the buffer, freeing the
// old one: the block must come from NewRGBAAllocator().
void AdoptNewRGBA(uint8_t* block, int32_t width, int32_t height);
// Allocates as CreateNewRGBA does, so readers can decode straight into the
// block that becomes the buffer.
platform::imaging::BlockAllocator NewRGBAAllocator();

int32_t GetNewRGBAWidth();
int32_t GetNewRGBAHeight();
int32_t IsNewRGBA32Transparent();
void GetNewRGBA32(uint8_t* dst);
void GetNewRGBA24(uint8_t* dst);
void GetNewBGR24(uint8_t* dst, int32_t dstStride);
// Loads the buffer into the current layer at (0, 0); 0 when there is none.
int32_t SetInNewRGBA();
// The buffer resampled to width x height (method 17 when any side is below 5,
// else 8), written as packed RGB24; the buffer itself is left as it was.
void GetResizedNewRGBA24(uint8_t* dst, int32_t width, int32_t height);

}  // namespace crv::interchange
