// Pixel transfer and conversions: loads, reads, fills, layouts, line codecs
// and compressed layers.
#include "core/transfer.h"

#include <algorithm>

#include "core/line_codecs.h"
#include "corvane.h"
#include "exports/guard.h"

using namespace crv;
using crv::exports::Guard;

namespace {

// Moves pixels between caller buffers and the engine's layers, and converts between 8-bit and
// 16-bit layouts. Each export makes one core call inside Guard; those that return a number give 0
// if it throws, and the others leave just the last error text. Caller memory is described by a
// pointer plus whatever stride, size or capacity the export takes, and where one of these is
// absent the caller must already have sized the buffer to suit. Argument order differs between
// groups, so check it before copying a call.
uint16_t Clamp16(int32_t v) { return static_cast<uint16_t>(std::clamp(v, 0, 65535)); }

}  // namespace

extern "C" {

void CRV_LoadRGBA32Layer(const uint8_t* src, int32_t srcStride, int32_t layer, int32_t x, int32_t y,
                         int32_t width, int32_t height, int32_t respectSelection) {
  Guard("LoadRGBA32Layer Excpt", [&] {
    // The whole integer is tested here, so 0x100 counts as true, whereas the undo exports look at
    // the low byte and would take it as false.
    core::LoadRGBA32Layer(src, srcStride, layer, x, y, width, height, respectSelection != 0);
  });
}

// Names no layer, position or size, so those are settled in the core code; just the source stride
// and the selection flag come from the caller.
void CRV_LoadRGBA32(const uint8_t* src, int32_t srcStride, int32_t respectSelection) {
  Guard("LoadRGBA32 Excpt", [&] { core::LoadRGBA32(src, srcStride, respectSelection != 0); });
}

// Has no selection flag, so callers can't ask for the selection to be respected as they can with
// CRV_LoadRGBA32Layer.
void CRV_LoadRGBA32Into(const uint8_t* src, int32_t srcStride, int32_t layer, int32_t x, int32_t y,
                        int32_t width, int32_t height) {
  Guard("LoadRGBA32Into Excpt",
        [&] { core::LoadRGBA32Into(src, srcStride, layer, x, y, width, height); });
}

void CRV_LoadRGBA32LayerCompressed(const uint8_t* src, int32_t reserved, int32_t srcLength,
                                   int32_t layer) {
  // The reserved argument is not passed on. srcLength tells the decoder how much input there is,
  // so it must be the length of the compressed data and not of the pixels.
  Guard("LoadRGBA32LayerCompressed Excpt",
        [&] { core::LoadRGBA32LayerCompressed(src, srcLength, layer); });
}

void CRV_Load(const uint8_t* src, int32_t srcStride, int32_t width, int32_t height) {
  // Reads blue first, unlike CRV_LoadRGB24: handing it RGB data would swap red and blue. It also
  // takes width and height, which the RGB loaders do not.
  Guard("Load Excpt", [&] { core::LoadBGR24(src, srcStride, width, height); });
}

void CRV_LoadRGB24(const uint8_t* src, int32_t srcStride, int32_t respectSelection) {
  Guard("LoadRGB24 Excpt", [&] { core::LoadRGB24(src, srcStride, respectSelection != 0); });
}

// Takes the same three arguments as CRV_LoadRGB24, but the core routine it calls targets alpha, so
// the two are not interchangeable.
void CRV_LoadRGB24ToAlpha(const uint8_t* src, int32_t srcStride, int32_t respectSelection) {
  Guard("LoadRGB24ToAlpha Excpt",
        [&] { core::LoadRGB24ToAlpha(src, srcStride, respectSelection != 0); });
}

// The stride is given but no size, so dst needs room for all rows of the layer at that stride.
void CRV_GetRGBA32Layer(uint8_t* dst, int32_t dstStride, int32_t layer) {
  Guard("GetRGBA32Layer Excpt", [&] { core::GetRGBA32Layer(dst, dstStride, layer); });
}

void CRV_GetRGBA32(uint8_t* dst, int32_t dstStride) {
  Guard("GetRGBA32 Excpt", [&] { core::GetRGBA32(dst, dstStride); });
}

void CRV_GetRGB24Layer(uint8_t* dst, int32_t dstStride, int32_t layer) {
  Guard("GetRGB24Layer Excpt", [&] { core::GetRGB24Layer(dst, dstStride, layer); });
}

void CRV_GetRGB24(uint8_t* dst, int32_t dstStride) {
  Guard("GetRGB24 Excpt", [&] { core::GetRGB24(dst, dstStride); });
}

void CRV_GetRGB24FromAlpha(uint8_t* dst, int32_t dstStride) {
  Guard("GetRGB24FromAlpha Excpt", [&] { core::GetRGB24FromAlpha(dst, dstStride); });
}

// The stride counts bytes although dst points to 16-bit values. For 100 pixels of four channels a
// tightly packed row is 800, not 400; passing the count of values would make rows overlap.
void CRV_GetRGBA64LayerRect(uint16_t* dst, int32_t dstStrideBytes, int32_t layer, int32_t x,
                            int32_t y, int32_t width, int32_t height) {
  Guard("GetRGBA64LayerRect Excpt",
        [&] { core::GetRGBA64LayerRect(dst, dstStrideBytes, layer, x, y, width, height); });
}

void CRV_GetRGBA64Layer(uint16_t* dst, int32_t dstStrideBytes, int32_t layer) {
  Guard("GetRGBA64Layer Excpt", [&] { core::GetRGBA64Layer(dst, dstStrideBytes, layer); });
}

void CRV_SetRGBA64Layer(const uint16_t* src, int32_t srcStrideBytes, int32_t layer) {
  Guard("SetRGBA64Layer Excpt", [&] { core::SetRGBA64Layer(src, srcStrideBytes, layer); });
}

// Unlike the plain reads, this one is told how much room dst has. The reserved argument goes no
// further, and the core result is returned unchanged. On an exception the result is 0 and the text
// is the one CRV_GetRGBA32Layer uses.
int32_t CRV_GetRGBA32LayerCompressed(uint8_t* dst, int32_t reserved, int32_t dstCapacity,
                                     int32_t layer, int32_t level) {
  return Guard("GetRGBA32Layer Excpt", int32_t(0),
               [&] { return core::GetRGBA32LayerCompressed(dst, dstCapacity, layer, level); });
}

// No capacity is passed, so dst must hold the longest row the encoder can produce, which for
// run-length coding can exceed the plain pixel data.
int32_t CRV_GetRGBA32LayerLineRLE(uint8_t* dst, int32_t layer, int32_t row) {
  return Guard("GetRGBA32LayerLineRLE Excpt", int32_t(0),
               [&] { return core::GetRGBA32LayerLineRLE(dst, layer, row); });
}

// Neither the encoded length nor the row width is passed, so src must hold one complete encoded
// row for this layer.
void CRV_PutRGBA32LayerLineRLE(const uint8_t* src, int32_t layer, int32_t row) {
  Guard("PutRGBA32LayerLineRLE Excpt", [&] { core::PutRGBA32LayerLineRLE(src, layer, row); });
}

// The source row length is in pixels, while the neighbouring Get exports take it in bytes: a tight
// row 100 pixels wide is 100 here and 800 there. No stride is given for dst, and the reserved
// argument is dropped.
int32_t CRV_RGBA64RectToRGBA32(const uint16_t* src, int32_t x, int32_t y, int32_t width,
                               int32_t height, int32_t srcRowPixels, int32_t reserved,
                               uint8_t* dst) {
  return Guard("RGBA64RectToRGBA32 Excpt", int32_t(0), [&] {
    return core::RGBA64RectToRGBA32(src, x, y, width, height, srcRowPixels, dst);
  });
}

// Same arguments as the 32-bit version, but the target has 3 bytes a pixel, so a buffer of 10 by
// 10 pixels takes 300 bytes rather than 400 when packed tightly.
int32_t CRV_RGBA64RectToRGBA24(const uint16_t* src, int32_t x, int32_t y, int32_t width,
                               int32_t height, int32_t srcRowPixels, int32_t reserved,
                               uint8_t* dst) {
  return Guard("RGBA64RectToRGBA24 Excpt", int32_t(0), [&] {
    return core::RGBA64RectToRGBA24(src, x, y, width, height, srcRowPixels, dst);
  });
}

// Here dst and its stride come first and both strides are given, the reverse of the
// RGBA64RectToRGBA32 order. The rectangle follows the source stride.
int32_t CRV_GetRGBA32FromRGBA64Rect(uint8_t* dst, int32_t dstStride, const uint16_t* src,
                                    int32_t srcStrideBytes, int32_t x, int32_t y, int32_t width,
                                    int32_t height) {
  return Guard("GetRGBA32FromRGBA64Rect Excpt", int32_t(0), [&] {
    return core::GetRGBA32FromRGBA64Rect(dst, dstStride, src, srcStrideBytes, x, y, width, height);
  });
}

int32_t CRV_GetRGB24FromRGBA64Rect(uint8_t* dst, int32_t dstStride, const uint16_t* src,
                                   int32_t srcStrideBytes, int32_t x, int32_t y, int32_t width,
                                   int32_t height) {
  return Guard("GetRGB24FromRGBA64Rect Excpt", int32_t(0), [&] {
    return core::GetRGB24FromRGBA64Rect(dst, dstStride, src, srcStrideBytes, x, y, width, height);
  });
}

// Width and height stand between the two buffers instead of at the end. All four numbers are plain
// integers, so a misplaced one compiles.
int32_t CRV_GetRGBA32FromRGBA64(uint8_t* dst, int32_t dstStride, int32_t width, int32_t height,
                                const uint16_t* src, int32_t srcStrideBytes) {
  return Guard("GetRGBA32FromRGBA64 Excpt", int32_t(0), [&] {
    return core::GetRGBA32FromRGBA64(dst, dstStride, width, height, src, srcStrideBytes);
  });
}

// Takes no width or height, unlike the RGBA32 version above, so both buffers must fit the size the
// core code works with.
int32_t CRV_GetRGB24FromRGBA64(uint8_t* dst, int32_t dstStride, const uint16_t* src,
                               int32_t srcStrideBytes) {
  return Guard("GetRGB24FromRGBA64 Excpt", int32_t(0),
               [&] { return core::GetRGB24FromRGBA64(dst, dstStride, src, srcStrideBytes); });
}

// The channels are bytes, so a wider value is cut to its low 8 bits at the call: 256 arrives as 0
// and 300 as 44.
void CRV_Clear(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  Guard("Clear Excpt", [&] { core::Clear(r, g, b, a); });
}

void CRV_ClearLayer(int32_t layer, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  Guard("ClearLayer Excpt", [&] { core::ClearLayer(layer, r, g, b, a); });
}

void CRV_ClearMasked(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  Guard("ClearMasked Excpt", [&] { core::ClearMasked(r, g, b, a); });
}

void CRV_ClearMaskedAlpha(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  Guard("ClearMaskedAlpha Excpt", [&] { core::ClearMaskedAlpha(r, g, b, a); });
}

void CRV_ClearRGBA64(uint16_t* dst, int32_t dstStrideBytes, int32_t r16, int32_t g16, int32_t b16,
                     int32_t a16) {
  Guard("ClearRGBA64 Excpt", [&] {
    // Each channel is clamped before it is narrowed to 16 bits: 70000 becomes 65535 and -5 becomes
    // 0. A bare cast would wrap instead, giving 4464 and 65531, so a value slightly out of range
    // would turn into a very different colour.
    core::ClearRGBA64(dst, dstStrideBytes, Clamp16(r16), Clamp16(g16), Clamp16(b16), Clamp16(a16));
  });
}

void CRV_ClearRGBA32(uint8_t* dst, int32_t dstStride, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  Guard("ClearRGBA32 Excpt", [&] { core::ClearRGBA32(dst, dstStride, r, g, b, a); });
}

// Has a size but no stride, so there is no way to describe padding between rows; CRV_ClearRGBA32
// is the opposite, with a stride and no size.
void CRV_ClearRGBA32Buf(uint8_t* dst, int32_t width, int32_t height, uint8_t r, uint8_t g,
                        uint8_t b, uint8_t a) {
  Guard("ClearRGBA32Buf Excpt", [&] { core::ClearRGBA32Buf(dst, width, height, r, g, b, a); });
}

// The target comes first and the source last. Both are byte pointers, and a writable source would
// be accepted in either place, so a swap can compile and overwrite the input.
void CRV_RGBToRGBA(uint8_t* dstRGBA32, int32_t width, int32_t height, const uint8_t* srcRGB24) {
  Guard("RGBToRGBA Excpt", [&] { core::RGBToRGBA(dstRGBA32, width, height, srcRGB24); });
}

void CRV_RGBAToRGB(uint8_t* dstRGB24, int32_t width, int32_t height, const uint8_t* srcRGBA32) {
  Guard("RGBAToRGB Excpt", [&] { core::RGBAToRGB(dstRGB24, width, height, srcRGBA32); });
}

void CRV_RGBToRGBAlpha(uint8_t* dstRGBA32, int32_t width, int32_t height, const uint8_t* srcRGB24) {
  Guard("RGBToRGBAlpha Excpt", [&] { core::RGBToRGBAlpha(dstRGBA32, width, height, srcRGB24); });
}

void CRV_RGBAlphaToRGB(uint8_t* dstRGB24, int32_t width, int32_t height, const uint8_t* srcRGBA32) {
  Guard("RGBAlphaToRGB Excpt", [&] { core::RGBAlphaToRGB(dstRGB24, width, height, srcRGBA32); });
}

// Here the source comes first, the reverse of the RGB conversions above. The count is in pixels,
// not in 16-bit values or bytes, and no capacity is passed, so dst must allow for data that does
// not compress.
int32_t CRV_RLECompressRGBA64ToRGBA32(const uint16_t* src, uint8_t* dst, int32_t pixelCount) {
  return Guard("RLECompressRGBA64ToRGBA32 Excpt", int32_t(0),
               [&] { return core::RLECompressRGBA64ToRGBA32(src, dst, pixelCount); });
}

// The pixel count is the one limit passed: it must match the count used when compressing, and dst
// needs four 16-bit values for each pixel.
void CRV_RLEUncompressRGBA32ToRGBA64(const uint8_t* src, uint16_t* dst, int32_t pixelCount) {
  Guard("RLEUncompressRGBA32ToRGBA64 Excpt",
        [&] { core::RLEUncompressRGBA32ToRGBA64(src, dst, pixelCount); });
}

// Single-channel counterpart of the pixel codec: count is the number of 16-bit values, so 100 grey
// values are passed as 100. Data packed here belongs to CRV_RLEUncompressG8ToG16, not to the
// four-channel decoder.
int32_t CRV_RLECompressG16ToG8(const uint16_t* src, uint8_t* dst, int32_t count) {
  return Guard("RLECompressG16ToG8 Excpt", int32_t(0),
               [&] { return core::RLECompressG16ToG8(src, dst, count); });
}

void CRV_RLEUncompressG8ToG16(const uint8_t* src, uint16_t* dst, int32_t count) {
  Guard("RLEUncompressG8ToG16 Excpt", [&] { core::RLEUncompressG8ToG16(src, dst, count); });
}

}  // extern "C"
