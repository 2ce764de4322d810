// The clipboard, screen capture and pastes: images in through NewRGBA and out
// as RGBA32 copies of the page. Failures throw FileFailure (new_rgba.h) for
// the export's guard, except where a result says "nothing happened".
#pragma once

#include <cstdint>

#include "platform/imaging/file_image.h"

namespace crv::interchange {

// ---- The clipboard's alpha convention ------------------------------------------
// Many programs write alpha 0 into bitmaps, so an image whose alpha bytes are
// all 0 is read as opaque. Outgoing: any alpha in 1..254, or both 0 and 255,
// leaves the image; all 255 become 0; all 0 get alpha 1 on the first pixel.
// Incoming: all 0 become 255.
void EncodeClipboardAlpha(uint8_t* rgba, int64_t pixels);
void DecodeClipboardAlpha(uint8_t* rgba, int64_t pixels);

// ---- Transport ----------------------------------------------------------------------
// Reads the clipboard into NewRGBA, decoded by the convention (an image/png
// from another program keeps its own alpha). False, NewRGBA untouched, when the
// clipboard holds no readable image.
bool ReadClipboard();
// Puts a copy of an RGBA32 image on the clipboard as it is; false when the
// clipboard could not be taken.
bool PutClipboard(const uint8_t* rgba, int32_t width, int32_t height);
bool PutClipboard(platform::imaging::Image&& image);

// ---- Exports' bodies ------------------------------------------------------------------
void ToClipboard(int32_t useMask);
void ToClipboardRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void RGBA32ToClipboardRect(const uint8_t* pixels, int32_t x, int32_t y, int32_t width,
                           int32_t height, int32_t useMask);
uint8_t FromClipboard();
uint8_t FromClipboardInto(int32_t x, int32_t y, int32_t centred);
uint8_t ScreenCapture();
uint8_t ScreenCaptureInto();
void FromClipboardIntoEX2(int32_t x, int32_t y, int32_t size, int32_t angle, int32_t centred,
                          int32_t smooth, int32_t opacity, int32_t toPaintLayer,
                          int32_t maskAndTexture);
void FromClipboardWarpSize(int32_t x, int32_t y, int32_t width, int32_t height, int32_t smooth,
                           int32_t opacity, int32_t toPaintLayer, int32_t maskAndTexture);
void ClearClipEX2Cache();
void ClipboardFlip(int32_t horizontal);
int32_t FromClipboardToFile(const char* fileName, const char* extension, int32_t dpi);
int32_t ToClipboardFromFile(const char* fileName);
// The clipboard image scaled into a size x size square (longer side = size,
// centred on transparency), loaded as the image brush or written as a PNG.
void FromClipboardToImageBrush(int32_t size);
void FromClipboardToImageBrushFile(const char* fileName, int32_t size);
void FromClipboardToShapeFile(const char* fileName, int32_t size, int32_t angle);

// NewRGBA's longer side scaled to `size` (smooth: the resampler, else the
// nearest pixel), then turned by angle / 100 degrees into the box that holds
// it, clockwise on screen for a positive angle (0 and 36000 do not turn).
// False, NewRGBA kept, when the result would exceed the image limits.
bool ScaleAndRotate(int32_t size, int32_t angle, bool smooth);
// The parts: resampling NewRGBA to w x h with a resampler method code (or
// the nearest pixel), the turn alone, and the size of the longer-side scale.
constexpr int32_t kNearestPixel = -1;
bool ResampleNewRGBA(int32_t w, int32_t h, int32_t method);
bool RotateNewRGBA(int32_t angle, bool smooth);
void LongerSideTo(int32_t size, int32_t& w, int32_t& h);

// ---- The EX2 cache -------------------------------------------------------------------
// Replaces the cache with a copy of NewRGBA and the keys.
void x_PutClipEX2Cache(int32_t size, int32_t angle, int32_t smooth);
// Replaces NewRGBA with a copy of the cache.
void x_GetClipEX2Cache();

// Sides a host may ask for (scale targets, stretch sizes, rectangles).
constexpr int32_t kMaxHostSide = 32768;

}  // namespace crv::interchange
