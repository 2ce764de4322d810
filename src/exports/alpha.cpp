// Alpha operations and pixel queries.
#include "compositing/merge.h"
#include "core/alpha_ops.h"
#include "core/pixel_queries.h"
#include "corvane.h"
#include "exports/guard.h"

using namespace crv;
using crv::exports::Guard;

extern "C" {

// The layer index goes on as given; this layer of exports does no range check of its own.
void CRV_InvertAlpha(int32_t layer) {
  Guard("InvertAlpha Excpt", [&] { core::InvertAlpha(layer); });
}

// Only the pointer is passed, without width or height, so the buffer's size cannot be checked
// here. The caller must bring one as large as the core routine expects.
void CRV_InvertAlpha_RGBA32(uint8_t* buf) {
  Guard("InvertAlpha_RGBA32 Excpt", [&] { core::InvertAlphaRGBA32(buf); });
}

void CRV_SetLayerAlpha(int32_t layer, int32_t alpha16) {
  Guard("SetLayerAlpha Excpt", [&] { core::SetLayerAlpha(layer, alpha16); });
}

void CRV_NormalizeLayerAlpha(int32_t layer) {
  Guard("NormalizeLayerAlpha Excpt", [&] { core::NormalizeLayerAlpha(layer); });
}

void CRV_SetColorAlpha(uint8_t r, uint8_t g, uint8_t b) {
  Guard("SetColorAlpha Excpt", [&] { core::SetColorAlpha(r, g, b); });
}

// Here the caller states the buffer's dimensions, which must match its real size.
void CRV_SetColorAlphaRGBABuf(uint8_t* buf, int32_t width, int32_t height, uint8_t r, uint8_t g,
                              uint8_t b) {
  Guard("SetColorAlphaRGBABuf Excpt",
        [&] { core::SetColorAlphaRGBABuf(buf, width, height, r, g, b); });
}

void CRV_SetColorRGBABuf(uint8_t* buf, int32_t width, int32_t height, uint8_t r, uint8_t g,
                         uint8_t b) {
  Guard("SetColorRGBABuf Excpt", [&] { core::SetColorRGBABuf(buf, width, height, r, g, b); });
}

// As with CRV_InvertAlpha_RGBA32, no dimensions come with the buffer, so its size is the caller's
// responsibility.
void CRV_SetAlphaFromRGBAImageColor(uint8_t* buf, uint8_t r, uint8_t g, uint8_t b) {
  Guard("SetAlphaFromRGBAImageColor Excpt",
        [&] { core::SetAlphaFromRGBAImageColor(buf, r, g, b); });
}

// The alpha to look for and its tolerance come before the replacement r, g, b, a; the last
// argument is the new alpha, not the one searched for.
void CRV_ReplaceFromRGBAImageAlphaRange(uint8_t* buf, int32_t alpha, int32_t tolerancePercent,
                                        uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  Guard("ReplaceFromRGBAImageAlphaRange Excpt",
        [&] { core::ReplaceFromRGBAImageAlphaRange(buf, alpha, tolerancePercent, r, g, b, a); });
}

void CRV_BlurPaintLayerAlpha(void) {
  Guard("BlurPaintLayerAlpha Excpt", [] { core::BlurPaintLayerAlpha(); });
}

void CRV_CreateBlobFromImage(int32_t layer, int32_t mode) {
  Guard("CreateBlobFromImage Excpt", [&] { core::CreateBlobFromImage(layer, mode); });
}

// Runs outside Guard, like the plain queries below, so the core routine must not throw: an
// exception would cross the C boundary. The colour values are handed on unconverted.
void CRV_SetPixelRGB24(uint8_t* buf, int32_t stride, int32_t x, int32_t y, int32_t r16, int32_t g16,
                       int32_t b16) {
  core::SetPixelRGB24(buf, stride, x, y, r16, g16, b16);
}

// The four channel getters share one routine and differ only in the index: 0 red, 1 green, 2 blue,
// 3 alpha.
int32_t CRV_GetRed64(int32_t x, int32_t y) { return core::GetChannel64(x, y, 0); }
int32_t CRV_GetGreen64(int32_t x, int32_t y) { return core::GetChannel64(x, y, 1); }
int32_t CRV_GetBlue64(int32_t x, int32_t y) { return core::GetChannel64(x, y, 2); }
int32_t CRV_GetAlpha64(int32_t x, int32_t y) { return core::GetChannel64(x, y, 3); }

// Reads from pixels the caller supplies, whereas the variants below pass no pointer and leave the
// source to the core.
int32_t CRV_GetRGBAAt(int32_t x, int32_t y, const uint16_t* pixels) {
  return core::GetRGBAAt(x, y, pixels);
}
int32_t CRV_GetRGBAAtSurface(int32_t x, int32_t y) { return core::GetRGBAAtSurface(x, y); }
int32_t CRV_GetRGBAAtUnderLayer(int32_t x, int32_t y) { return core::GetRGBAAtUnderLayer(x, y); }
// The layer index comes last, after the position, unlike in the layer operations above.
int32_t CRV_GetRGBAAtLayer(int32_t x, int32_t y, int32_t layer) {
  return core::GetRGBAAtLayer(x, y, layer);
}
int32_t CRV_GetRGBAAtTrace(int32_t x, int32_t y) { return core::GetRGBAAtTrace(x, y); }

int32_t CRV_GetColorAt(int32_t x, int32_t y, const uint16_t* pixels) {
  return core::GetColorAt(x, y, pixels);
}
int32_t CRV_GetColorAtSurface(int32_t x, int32_t y) { return core::GetColorAtSurface(x, y); }
int32_t CRV_GetColorAtUnderLayer(int32_t x, int32_t y) { return core::GetColorAtUnderLayer(x, y); }
int32_t CRV_GetColorAtLayer(int32_t x, int32_t y, int32_t layer) {
  return core::GetColorAtLayer(x, y, layer);
}
int32_t CRV_GetColorAtTrace(int32_t x, int32_t y) { return core::GetColorAtTrace(x, y); }
int32_t CRV_GetColorAtPaintLayer(int32_t x, int32_t y) { return core::GetColorAtPaintLayer(x, y); }
int32_t CRV_GetColorAtHistory(int32_t x, int32_t y) { return core::GetColorAtHistory(x, y); }

// Goes to the compositing code rather than to the core queries, and through Guard. The fallback is
// spelled int32_t(0) to match the return type; a caller cannot tell it from a query that itself
// yields 0.
int32_t CRV_GetColorAtMerged(int32_t x, int32_t y) {
  return Guard("CRV_GetColorAtMerged Excpt", int32_t(0),
               [&] { return compositing::GetColorAtMerged(x, y); });
}

}  // extern "C"
