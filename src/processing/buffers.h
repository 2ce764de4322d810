// The page-sized 8-bit processing buffers shared by filters, tools and scripts.
#pragma once

#include <cstdint>

#include "processing/processing_state.h"

namespace crv::processing {

// Bytes of a page-sized buffer with bpp bytes per pixel.
int64_t PageBytes(int32_t bpp);

// Makes buf hold exactly bytes bytes: a block of another size is freed and a
// new one taken from x_NewCharUndoReduce (contents undefined); a block of the
// right size stays with its contents. A failed allocation leaves it empty.
void EnsureBuffer(ProcessingBuffer& buf, int64_t bytes);
void FreeBuffer(ProcessingBuffer& buf);

// The buffer's pixels when it holds a page of bpp bytes per pixel, else null,
// so a block left from an earlier page size is never read at the new size.
uint8_t* PageBuffer(const ProcessingBuffer& buf, int32_t bpp);

void AllocSrcBuffer32();   // (re)allocates and refills from the current layer
void UpdateSrcBuffer32();  // refills when present
void SetSrcBuffer32(const uint8_t* image);
void ApplyMaskToAlphaSrc();
void AllocDstBuffer32();
void SetDstBuffer32(const uint8_t* image);
void AllocSrcBuffer24();  // (re)allocates and refills as RGB24
void AllocDstBuffer24();
void ToolAllocSrcBuffer32();
void ToolAllocDstBuffer32();
void AllocWrkBuffer(int32_t index);  // 0..3, else nothing
void FreeWrkBuffer(int32_t index);
void FreeAllWrkBuffers();

}  // namespace crv::processing
