// Selection mask.
#include "mask/mask.h"

#include "corvane.h"
#include "exports/guard.h"

using namespace crv;
using crv::exports::Guard;

extern "C" {

// Exposes the selection mask: switching it on, building it from images, colours or alpha, and
// moving it in and out of caller buffers. The exports keep no state and pass their arguments on
// unchanged to the mask code. Operations over whole images run inside Guard, which turns an
// exception into a last error text. The switches, the options, the raw 16-bit transfers, the
// single-row codecs and the point query call the mask code directly and record no text here.
void CRV_EnableMask(int32_t flag) { mask::EnableMask(flag); }

void CRV_DisplayMask(int32_t flag) { mask::DisplayMask(flag); }

void CRV_SetMaskMakerOn(void) { mask::SetMaskMakerOn(); }

void CRV_SetMaskOptions(int32_t r1, int32_t g1, int32_t b1, int32_t r2, int32_t g2, int32_t b2,
                        int32_t full) {
  mask::SetMaskOptions(r1, g1, b1, r2, g2, b2, full);
}

void CRV_ClearMask(int32_t r, int32_t g, int32_t b) {
  Guard("ClearMask Excpt", [&] { mask::ClearMask(r, g, b); });
}

void CRV_InvertMask(void) {
  Guard("InvertMask Excpt", [] { mask::InvertMask(); });
}

// The caller describes the source fully, with stride, width and height. CRV_SaveMask takes just a
// stride, so its dst must already be sized for the mask the engine holds.
void CRV_LoadMask(const uint8_t* src, int32_t stride, int32_t width, int32_t height) {
  Guard("LoadMask Excpt", [&] { mask::LoadMask(src, stride, width, height); });
}

void CRV_SaveMask(uint8_t* dst, int32_t stride) {
  Guard("SaveMask Excpt", [&] { mask::SaveMask(dst, stride); });
}

// The operation is chosen by a string, passed on unparsed. An op that makes the mask code throw
// shows up as the last error, since the export returns nothing.
void CRV_CombineMask(const uint8_t* src, int32_t stride, int32_t blackOnly, int32_t level,
                     const char* op) {
  Guard("CombineMask Excpt", [&] { mask::CombineMask(src, stride, blackOnly, level, op); });
}

void CRV_CreateMaskFromImage(void) {
  Guard("CreateMaskFromImage Excpt", [] { mask::CreateMaskFromImage(); });
}

void CRV_CreateMaskFromImageLuma(void) {
  Guard("CreateMaskFromImageLuma Excpt", [] { mask::CreateMaskFromImageLuma(); });
}

void CRV_CreateMaskFromAlpha(void) {
  Guard("CreateMaskFromAlpha Excpt", [] { mask::CreateMaskFromAlpha(); });
}

void CRV_CreateImageFromMask(void) {
  Guard("CreateImageFromMask Excpt", [] { mask::CreateImageFromMask(); });
}

// The kind is not checked here; its meaning and valid range belong to the mask code.
void CRV_CreateAlphaFromMask(int32_t kind) {
  Guard("CreateAlphaFromMask Excpt", [&] { mask::CreateAlphaFromMask(kind); });
}

// Neither buffer comes with a size or stride, so both must have the dimensions the mask code
// assumes, and the same ones, since a single call describes both.
void CRV_CreateMaskFromDiff_RGBA32(const uint8_t* bufA, const uint8_t* bufB, int32_t value) {
  Guard("CreateMaskFromDiff Excpt", [&] { mask::CreateMaskFromDiff_RGBA32(bufA, bufB, value); });
}

// An untyped pointer without a length: the caller must provide room for the complete mask data,
// and CRV_SetMaskData16 likewise needs a full source.
void CRV_GetMaskData16(void* dst) { mask::GetMaskData16(dst); }

void CRV_SetMaskData16(const void* src) { mask::SetMaskData16(src); }

// No capacity is passed, so dst needs room for the longest encoded row, not for the average one.
// The result of the encoder is returned as it is.
int32_t CRV_GetMaskLineRLE(uint8_t* dst, int32_t row) { return mask::GetMaskLineRLE(dst, row); }

// The encoded length is not passed either, so the data itself must tell the decoder where the row
// ends.
void CRV_PutMaskLineRLE(const uint8_t* src, int32_t row) { mask::PutMaskLineRLE(src, row); }

int32_t CRV_GetMask64(int32_t x, int32_t y) { return mask::GetMask64(x, y); }

// The area is given by two corners, not by a corner and a size. A caller that holds left 10 and
// width 20 has to turn them into coordinates first, unlike with
// CRV_AdjustRGBA32RectByMaskAndTexture, which takes the size.
void CRV_ApplyMaskToAlphaRect_RGBA32(uint8_t* buf, int32_t stride, int32_t x0, int32_t y0,
                                     int32_t x1, int32_t y1) {
  Guard("ApplyMaskToAlphaRect Excpt",
        [&] { mask::ApplyMaskToAlphaRect_RGBA32(buf, stride, x0, y0, x1, y1); });
}

// Drops both stride and rectangle, so the buffer must match the layout the mask code expects for a
// whole image.
void CRV_ApplyMaskToAlpha_RGBA32(uint8_t* buf) {
  Guard("ApplyMaskToAlpha Excpt", [&] { mask::ApplyMaskToAlpha_RGBA32(buf); });
}

void CRV_CreateMaskFromRGBAImageColor(const uint8_t* buf, int32_t r, int32_t g, int32_t b,
                                      int32_t level) {
  Guard("CreateMaskFromRGBAImageColor Excpt",
        [&] { mask::CreateMaskFromRGBAImageColor(buf, r, g, b, level); });
}

// Same arguments as the RGBA export above, and both buffers are byte pointers, so the compiler
// can't catch a mix-up of 3-byte and 4-byte pixels.
void CRV_CreateMaskFromRGB24ImageColor(const uint8_t* buf, int32_t r, int32_t g, int32_t b,
                                       int32_t level) {
  Guard("CreateMaskFromRGB24ImageColor Excpt",
        [&] { mask::CreateMaskFromRGB24ImageColor(buf, r, g, b, level); });
}

void CRV_CreateMaskFromFloodMask(const uint8_t* flood, int32_t level) {
  Guard("CreateMaskFromFloodMask Excpt", [&] { mask::CreateMaskFromFloodMask(flood, level); });
}

// The tolerance comes before the level, and both are plain integers: swapping them compiles and
// changes the selection without any error.
void CRV_CreateMaskFromRGBAImageColorRange(const uint8_t* buf, int32_t r, int32_t g, int32_t b,
                                           int32_t tolerance, int32_t level) {
  Guard("CreateMaskFromRGBAImageColorRange Excpt",
        [&] { mask::CreateMaskFromRGBAImageColorRange(buf, r, g, b, tolerance, level); });
}

// Compares on one alpha value, so it takes no colour triple and the tolerance moves up to third
// place.
void CRV_CreateMaskFromRGBAImageAlphaRange(const uint8_t* buf, int32_t alpha, int32_t tolerance,
                                           int32_t level) {
  Guard("CreateMaskFromRGBAImageAlphaRange Excpt",
        [&] { mask::CreateMaskFromRGBAImageAlphaRange(buf, alpha, tolerance, level); });
}

void CRV_CreateMaskFromRGBAImageLuminanceRange(const uint8_t* buf, int32_t r, int32_t g, int32_t b,
                                               int32_t tolerance, int32_t level) {
  Guard("CreateMaskFromRGBAImageLuminanceRange Excpt",
        [&] { mask::CreateMaskFromRGBAImageLuminanceRange(buf, r, g, b, tolerance, level); });
}

void CRV_CreateMaskFromRGBAImageHueRange(const uint8_t* buf, int32_t r, int32_t g, int32_t b,
                                         int32_t tolerance, int32_t level) {
  Guard("CreateMaskFromRGBAImageHueRange Excpt",
        [&] { mask::CreateMaskFromRGBAImageHueRange(buf, r, g, b, tolerance, level); });
}

// Has three separate ranges, as doubles, in place of the single integer tolerance of its
// neighbours. They must stay in the order hue, saturation, luminance, because swapped values would
// still compile.
void CRV_CreateMaskFromRGBAImageHSLRange(const uint8_t* buf, int32_t r, int32_t g, int32_t b,
                                         double hueRange, double satRange, double lumRange,
                                         int32_t level) {
  Guard("CreateMaskFromRGBAImageHSLRange Excpt", [&] {
    mask::CreateMaskFromRGBAImageHSLRange(buf, r, g, b, hueRange, satRange, lumRange, level);
  });
}

}  // extern "C"
