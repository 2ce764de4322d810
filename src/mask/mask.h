// The selection mask: flags, whole-plane operations, conversions to and from
// grey images and the current layer, and the selection makers. Every operation
// does nothing (or returns 0) when there is no mask plane or the image it needs
// is missing; strides shorter than one row of their format are refused.
#pragma once

#include <cstdint>

namespace crv::mask {

// ---- Flags and display options ---------------------------------------------
void EnableMask(int32_t flag);   // low byte stored
void DisplayMask(int32_t flag);  // low byte stored
void SetMaskMakerOn();
// Six tint channels kept as value << 8, the seventh argument unchanged.
void SetMaskOptions(int32_t r1, int32_t g1, int32_t b1, int32_t r2, int32_t g2, int32_t b2,
                    int32_t full);

// ---- Whole-plane operations -------------------------------------------------
// Fills the plane with GreyToMask((r + g + b) / 3) of 16-bit channels.
void ClearMask(int32_t r, int32_t g, int32_t b);
void InvertMask();
// Raw plane copies of pageWidth * pageHeight * 2 bytes.
void GetMaskData16(void* dst);
void SetMaskData16(const void* src);
// One row in the grey run-length line format; 0 bytes outside the page.
int32_t GetMaskLineRLE(uint8_t* dst, int32_t row);
// Decodes one row; a line whose records do not end exactly at the row's end
// (a run past it, or a zero count before it) writes nothing.
void PutMaskLineRLE(const uint8_t* src, int32_t row);
// 65535 - m at (x, y) when the current layer exists and the mask is enabled.
int32_t GetMask64(int32_t x, int32_t y);

// ---- Grey images and the current layer ---------------------------------------
// RGB24 rows of stride bytes; LoadMask reads at most the page.
void LoadMask(const uint8_t* rgb24, int32_t stride, int32_t width, int32_t height);
void SaveMask(uint8_t* rgb24, int32_t stride);
// op is "Add", "Subtract" or "Replace"; anything else (null too) acts as "Add".
void CombineMask(const uint8_t* rgb24, int32_t stride, int32_t blackOnly, int32_t level,
                 const char* op);
void CreateMaskFromImage();
void CreateMaskFromImageLuma();
void CreateMaskFromAlpha();
void CreateImageFromMask();
void CreateAlphaFromMask(int32_t kind);
void CreateMaskFromDiff_RGBA32(const uint8_t* bufA, const uint8_t* bufB, int32_t value);
// Scales the alpha bytes of an RGBA32 copy of the page rectangle x0..x1,
// y0..y1 (inclusive) by the mask's high byte; pixels off the page are left.
void ApplyMaskToAlphaRect_RGBA32(uint8_t* buf, int32_t stride, int32_t x0, int32_t y0, int32_t x1,
                                 int32_t y1);
void ApplyMaskToAlpha_RGBA32(uint8_t* buf);

// ---- Selection makers ---------------------------------------------------------
// Each writes MarkValue(level) where the page-sized image matches and leaves
// every other mask value as it was. Tolerances in percent unless stated.
void CreateMaskFromRGBAImageColor(const uint8_t* rgba32, int32_t r, int32_t g, int32_t b,
                                  int32_t level);
void CreateMaskFromRGB24ImageColor(const uint8_t* rgb24, int32_t r, int32_t g, int32_t b,
                                   int32_t level);
void CreateMaskFromFloodMask(const uint8_t* flood, int32_t level);
void CreateMaskFromRGBAImageColorRange(const uint8_t* rgba32, int32_t r, int32_t g, int32_t b,
                                       int32_t tolerance, int32_t level);
void CreateMaskFromRGBAImageAlphaRange(const uint8_t* rgba32, int32_t alpha, int32_t tolerance,
                                       int32_t level);
void CreateMaskFromRGBAImageLuminanceRange(const uint8_t* rgba32, int32_t r, int32_t g, int32_t b,
                                           int32_t tolerance, int32_t level);
void CreateMaskFromRGBAImageHueRange(const uint8_t* rgba32, int32_t r, int32_t g, int32_t b,
                                     int32_t tolerance, int32_t level);
// Ranges as fractions: hue range * 180 degrees, saturation and lightness 0..1.
void CreateMaskFromRGBAImageHSLRange(const uint8_t* rgba32, int32_t r, int32_t g, int32_t b,
                                     double hueRange, double satRange, double lumRange,
                                     int32_t level);

}  // namespace crv::mask
