// Pixel transfer between the layers and the host's 8-bit and 16-bit buffers.
// Strides are in bytes. "Page-sized" transfers move pageWidth x pageHeight
// pixels whatever the buffer and need a slot of the page's size (else they do
// nothing); the caller supplies buffers at least that large. Every operation
// does nothing (returns 0) when a pointer it needs is null or the slot is empty.
//
// Loads that respect the selection weigh each pixel by the load coverage of
// core/pixel.h (page texture, then the mask when it is enabled); they do so
// only where the page has those inputs, so a slot larger than the page is
// written only inside the page.
#pragma once

#include <cstdint>

namespace crv::core {

// ---- Loads into a layer -----------------------------------------------------

// Writes the RGBA32 rectangle at (x, y) of the slot, clipped to it.
void LoadRGBA32Layer(const uint8_t* src, int32_t srcStride, int32_t layer, int32_t x, int32_t y,
                     int32_t width, int32_t height, bool respectSelection);
void LoadRGBA32(const uint8_t* src, int32_t srcStride, bool respectSelection);
// LoadRGBA32(src, srcStride, true) limited to the page pixels whose byte in
// `marked` (one per page pixel) is nonzero; every other pixel keeps its 16-bit
// value instead of being re-quantised through 8 bits.
void LoadRGBA32Marked(const uint8_t* src, int32_t srcStride, const uint8_t* marked);
// The same, but only the pixels whose byte in `where` (one per pixel of the
// width x height rectangle, rows whereStride bytes apart) is nonzero: the
// others keep their 16-bit values.
void LoadRGBA32LayerWhere(const uint8_t* src, int32_t srcStride, const uint8_t* where,
                          int32_t whereStride, int32_t layer, int32_t x, int32_t y, int32_t width,
                          int32_t height, bool respectSelection);
void LoadRGBA32Into(const uint8_t* src, int32_t srcStride, int32_t layer, int32_t x, int32_t y,
                    int32_t width, int32_t height);
// BGR24 into the current layer's top-left min(width, page) x min(height, page), opaque.
void LoadBGR24(const uint8_t* src, int32_t srcStride, int32_t width, int32_t height);
// Page-sized RGB24 into the current layer's colour (alpha untouched).
void LoadRGB24(const uint8_t* src, int32_t srcStride, bool respectSelection);
// Page-sized RGB24 into the current layer's alpha only.
void LoadRGB24ToAlpha(const uint8_t* src, int32_t srcStride, bool respectSelection);

// ---- Reads out of a layer ---------------------------------------------------

void GetRGBA32Layer(uint8_t* dst, int32_t dstStride, int32_t layer);
void GetRGBA32(uint8_t* dst, int32_t dstStride);
void GetRGB24Layer(uint8_t* dst, int32_t dstStride, int32_t layer);
void GetRGB24(uint8_t* dst, int32_t dstStride);
// The current layer's alpha high byte as R = G = B.
void GetRGB24FromAlpha(uint8_t* dst, int32_t dstStride);
// Copies the slot's pixels from (x, y) unchanged; dst (0, 0) is slot (x, y).
// Only the part inside the slot is read and written.
void GetRGBA64LayerRect(uint16_t* dst, int32_t dstStrideBytes, int32_t layer, int32_t x, int32_t y,
                        int32_t width, int32_t height);
void GetRGBA64Layer(uint16_t* dst, int32_t dstStrideBytes, int32_t layer);
void SetRGBA64Layer(const uint16_t* src, int32_t srcStrideBytes, int32_t layer);

// ---- Compressed whole layers (zlib format) -----------------------------------

// The deflated length, 0 for an empty slot or when dst is too small.
int32_t GetRGBA32LayerCompressed(uint8_t* dst, int32_t dstCapacity, int32_t layer, int32_t level);
// Inflates a slot-sized RGBA32 block and loads it. The block is untrusted:
// throws (loading nothing) unless it inflates to exactly width x height x 4 bytes.
void LoadRGBA32LayerCompressed(const uint8_t* src, int32_t srcLength, int32_t layer);

// ---- Layer lines in the RGBA32 run-length format (core/line_codecs.h) ---------

// Encodes row `row` (pageWidth pixels) into dst, at most 5 x pageWidth bytes.
int32_t GetRGBA32LayerLineRLE(uint8_t* dst, int32_t layer, int32_t row);
// Decodes one line into row `row`; src holds at least 5 x pageWidth bytes.
void PutRGBA32LayerLineRLE(const uint8_t* src, int32_t layer, int32_t row);

// ---- RGBA64 buffers not tied to a layer ----------------------------------------

// The rectangle at (x, y) of an RGBA64 image of srcRowPixels pixels per row:
// x and y are clamped below at 0 and the rectangle is clipped to the page;
// dst receives packed rows of the clipped width. 0 when a pointer is null.
int32_t RGBA64RectToRGBA32(const uint16_t* src, int32_t x, int32_t y, int32_t width, int32_t height,
                           int32_t srcRowPixels, uint8_t* dst);
// The same into packed RGB24, clamped at 0 but not clipped to the page.
int32_t RGBA64RectToRGBA24(const uint16_t* src, int32_t x, int32_t y, int32_t width, int32_t height,
                           int32_t srcRowPixels, uint8_t* dst);
// height rows of width pixels from the start of src, written to dst at (x, y);
// what would land left of or above dst is skipped.
int32_t GetRGBA32FromRGBA64Rect(uint8_t* dst, int32_t dstStride, const uint16_t* src,
                                int32_t srcStrideBytes, int32_t x, int32_t y, int32_t width,
                                int32_t height);
int32_t GetRGB24FromRGBA64Rect(uint8_t* dst, int32_t dstStride, const uint16_t* src,
                               int32_t srcStrideBytes, int32_t x, int32_t y, int32_t width,
                               int32_t height);
int32_t GetRGBA32FromRGBA64(uint8_t* dst, int32_t dstStride, int32_t width, int32_t height,
                            const uint16_t* src, int32_t srcStrideBytes);
int32_t GetRGB24FromRGBA64(uint8_t* dst, int32_t dstStride, const uint16_t* src,
                           int32_t srcStrideBytes);

// Packed RGBA32 -> RGBA64 (byte << 8 on all four channels) and back (high bytes).
void ExpandRGBA32ToRGBA64(const uint8_t* src, uint16_t* dst, int32_t width, int32_t height);
void ReduceRGBA64ToRGBA32(const uint16_t* src, uint8_t* dst, int32_t width, int32_t height);

// ---- Fills ----------------------------------------------------------------------

void Clear(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
void ClearLayer(int32_t layer, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
void ClearMasked(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
void ClearMaskedAlpha(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
void ClearRGBA64(uint16_t* dst, int32_t dstStrideBytes, uint16_t r, uint16_t g, uint16_t b,
                 uint16_t a);
void ClearRGBA32(uint8_t* dst, int32_t dstStride, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
void ClearRGBA32Buf(uint8_t* dst, int32_t width, int32_t height, uint8_t r, uint8_t g, uint8_t b,
                    uint8_t a);

// ---- 8-bit layout conversions (packed rows) --------------------------------------

void RGBToRGBA(uint8_t* dstRGBA32, int32_t width, int32_t height, const uint8_t* srcRGB24);
void RGBAToRGB(uint8_t* dstRGB24, int32_t width, int32_t height, const uint8_t* srcRGBA32);
// Destination alpha := (R + G + B) / 3; its colour is left.
void RGBToRGBAlpha(uint8_t* dstRGBA32, int32_t width, int32_t height, const uint8_t* srcRGB24);
// R = G = B := source alpha.
void RGBAlphaToRGB(uint8_t* dstRGB24, int32_t width, int32_t height, const uint8_t* srcRGBA32);

}  // namespace crv::core
