// The alpha steps around filters: premultiply before a filter that moves
// pixels, un-premultiply after, and the selection weight applied to alpha
// before a merge. Packed buffers of width x height pixels; null or empty does nothing.
#pragma once

#include <cstdint>

namespace crv::processing {

void AdjustRGBA32PreFilter(uint8_t* buf, int32_t width, int32_t height);
void AdjustRGBA32PostFilter(uint8_t* buf, int32_t width, int32_t height);
void AdjustRGBA64PreFilter(uint16_t* buf, int32_t width, int32_t height);
void AdjustRGBA64PostFilter(uint16_t* buf, int32_t width, int32_t height);
// Page-sized buffer: un-premultiplies every pixel with alpha when flag != 0.
void AdjustRGBA32ForAlphaComp(int32_t flag, uint8_t* buf);

// Selection weight of page pixel i: 65535, then the texture byte t
// (t >= 128 keeps it, else (t * 131070) >> 8), then an enabled mask value m
// below 65535 (w * m / 65536).
uint32_t SelectionWeight(int64_t pageIndex);
// alpha := trunc(w * alpha / 65535) for the buffer placed at page (left, top);
// only the part inside the page is touched. Nothing without texture or mask.
void AdjustRGBA32RectByMaskAndTexture(uint8_t* buf, int32_t left, int32_t top, int32_t width,
                                      int32_t height);
// The same for a buffer at the page's origin.
void AdjustRGBA32ByMaskAndTexture(uint8_t* buf, int32_t width, int32_t height);

}  // namespace crv::processing
