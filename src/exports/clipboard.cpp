// The clipboard, pastes and screen capture.
#include "interchange/clipboard.h"

#include "corvane.h"
#include "exports/guard.h"

using namespace crv;
using crv::exports::Guard;

extern "C" {

void CRV_ToClipboard(int32_t useMask) {
  Guard("ToClipboard Excpt", [&] { interchange::ToClipboard(useMask); });
}

void CRV_ToClipboardRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  Guard("ToClipBoardRect Excpt", [&] { interchange::ToClipboardRect(x1, y1, x2, y2); });
}

void CRV_RGBA32ToClipboardRect(const uint8_t* pixels, int32_t x, int32_t y, int32_t width,
                               int32_t height, int32_t useMask) {
  Guard("RGBA32ToClipboardRect Excpt",
        [&] { interchange::RGBA32ToClipboardRect(pixels, x, y, width, height, useMask); });
}

uint8_t CRV_FromClipboard(void) {
  return Guard("FromClipboard Excpt", uint8_t(0), [] { return interchange::FromClipboard(); });
}

uint8_t CRV_FromClipboardInto(int32_t x, int32_t y, int32_t centred) {
  return Guard("FromClipboardInto Excpt", uint8_t(0),
               [&] { return interchange::FromClipboardInto(x, y, centred); });
}

uint8_t CRV_ScreenCapture(void) {
  return Guard("ScreenCapture Excpt", uint8_t(0), [] { return interchange::ScreenCapture(); });
}

uint8_t CRV_ScreenCaptureInto(void) {
  return Guard("ScreenCaptureInto Excpt", uint8_t(0),
               [] { return interchange::ScreenCaptureInto(); });
}

uint8_t CRV_FromClipboardIntoEX2(int32_t x, int32_t y, int32_t size, int32_t angle, int32_t centred,
                                 int32_t smooth, int32_t opacity, int32_t toPaintLayer,
                                 int32_t maskAndTexture) {
  Guard("FromClipboardIntoEX2 Excpt", [&] {
    interchange::FromClipboardIntoEX2(x, y, size, angle, centred, smooth, opacity, toPaintLayer,
                                      maskAndTexture);
  });
  return 0;
}

uint8_t CRV_FromClipboardWarpSize(int32_t x, int32_t y, int32_t width, int32_t height,
                                  int32_t smooth, int32_t opacity, int32_t toPaintLayer,
                                  int32_t maskAndTexture) {
  Guard("FromClipboardWarpSize Excpt", [&] {
    interchange::FromClipboardWarpSize(x, y, width, height, smooth, opacity, toPaintLayer,
                                       maskAndTexture);
  });
  return 0;
}

int32_t CRV_ClearClipEX2Cache(void) {
  return Guard("ClearClipEX2Cache Excpt", int32_t(0), [] {
    interchange::ClearClipEX2Cache();
    return int32_t(1);
  });
}

void CRV_ClipboardFlip(int32_t horizontal) {
  Guard("ClipboardFlip Excpt", [&] { interchange::ClipboardFlip(horizontal); });
}

int32_t CRV_FromClipboardToFile(const char* fileName, const char* extension, int32_t dpi) {
  return Guard("FromClipboardToFile Excpt", int32_t(0),
               [&] { return interchange::FromClipboardToFile(fileName, extension, dpi); });
}

int32_t CRV_ToClipboardFromFile(const char* fileName) {
  return Guard("ToClipboardFromFile Excpt", int32_t(0),
               [&] { return interchange::ToClipboardFromFile(fileName); });
}

void CRV_FromClipboardToImageBrush(int32_t size) {
  Guard("FromClipBoardToImageBrush Excpt", [&] { interchange::FromClipboardToImageBrush(size); });
}

void CRV_FromClipboardToImageBrushFile(const char* fileName, int32_t size) {
  Guard("CRV_FromClipboardToImageBrushFile Excpt",
        [&] { interchange::FromClipboardToImageBrushFile(fileName, size); });
}

void CRV_FromClipboardToShapeFile(const char* fileName, int32_t size, int32_t angle) {
  Guard("CRV_FromClipboardToShapeFile Excpt",
        [&] { interchange::FromClipboardToShapeFile(fileName, size, angle); });
}

}  // extern "C"
