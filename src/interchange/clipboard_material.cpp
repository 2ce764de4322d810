// The clipboard turned around, into files and out of them, and into brush
// shape files.
#include <algorithm>
#include <memory>

#include "brush/image_brush.h"
#include "core/engine_state.h"
#include "interchange/clipboard.h"
#include "interchange/image_files.h"
#include "interchange/new_rgba.h"
#include "platform/imaging/geometry.h"
#include "platform/imaging/overlay.h"
#include "platform/imaging/resample.h"

namespace crv::interchange {

namespace img = crv::platform::imaging;

namespace {

InterchangeState& S() { return Engine().interchange; }
int64_t NewPixels() { return int64_t(S().newRGBAWidth) * S().newRGBAHeight; }

// Frees NewRGBA when the operation ends, however it ends.
struct NewRGBARelease {
  ~NewRGBARelease() { DeleteNewRGBA(); }
};

// Brush material shrinks by area average and grows by Lanczos3.
int32_t MaterialMethod(int32_t newWidth) {
  return newWidth < S().newRGBAWidth ? img::kResampleAreaAverage : img::kResampleLanczos3;
}

// Dark paint becomes shape: alpha := 255 - trunc((R + G + B) / 3) when the
// image is opaque all over.
void AlphaFromDarkness(uint8_t* p, int64_t pixels) {
  for (int64_t i = 0; i < pixels; ++i)
    if (p[i * 4 + 3] != 255) return;
  for (int64_t i = 0; i < pixels; ++i, p += 4)
    p[3] = uint8_t(255 - (uint32_t(p[0]) + p[1] + p[2]) / 3);
}

// NewRGBA centred on a transparent size x size square.
void CentreNewRGBAOn(int32_t size, img::Image& square) {
  const auto& s = S();
  if (!square.Allocate(size, size, 4)) Fail();
  std::fill_n(square.pixels.get(), square.Bytes(), uint8_t(0));
  img::OverlayImage(square.pixels.get(), size, size, 4, int64_t(size) * 4, s.NewRGBA,
                    s.newRGBAWidth, s.newRGBAHeight, int64_t(s.newRGBAWidth) * 4,
                    (size - s.newRGBAWidth) / 2, (size - s.newRGBAHeight) / 2, 1.0);
}

}  // namespace

void ClipboardFlip(int32_t horizontal) {
  NewRGBARelease release;
  if (!ReadClipboard()) return;
  auto& s = S();
  const bool ok =
      horizontal == 1
          ? img::HorizontalFlipImage(s.NewRGBA, s.newRGBAWidth, s.newRGBAHeight, 4,
                                     int64_t(s.newRGBAWidth) * 4)
          : img::VerticalFlipImage(s.NewRGBA, int64_t(s.newRGBAWidth) * 4, s.newRGBAHeight);
  // Put back as read (decoded), so an opaque image stays opaque.
  if (ok && !PutClipboard(s.NewRGBA, s.newRGBAWidth, s.newRGBAHeight)) Fail();
}

int32_t FromClipboardToFile(const char* fileName, const char* extension, int32_t dpi) {
  NewRGBARelease release;
  if (!ReadClipboard()) return 0;
  const auto& s = S();
  WriteToFileRGBA32(s.NewRGBA, s.newRGBAWidth, s.newRGBAHeight, fileName, extension, dpi);
  return 1;
}

int32_t ToClipboardFromFile(const char* fileName) {
  NewRGBARelease release;
  ReadFromFile(fileName);
  const auto& s = S();
  RGBA32ToClipboardRect(s.NewRGBA, 0, 0, s.newRGBAWidth, s.newRGBAHeight, 0);
  return 1;
}

// The clipboard image, its longer side scaled to size, centred on a
// transparent size x size square; false with an empty clipboard.
static bool SquareFromClipboard(int32_t size, img::Image& square) {
  if (size < 1 || size > kMaxHostSide || !img::SizeAllowed(size, size)) Fail();
  NewRGBARelease release;
  if (!ReadClipboard()) return false;
  int32_t w = 0, h = 0;
  LongerSideTo(size, w, h);
  if (!ResampleNewRGBA(w, h, MaterialMethod(w))) Fail();
  CentreNewRGBAOn(size, square);
  return true;
}

void FromClipboardToImageBrush(int32_t size) {
  img::Image square;
  if (!SquareFromClipboard(size, square)) return;
  // Refused (and nothing changed) for a size above the largest brush.
  brush::LoadImageBrushFromRGBA32(square.pixels.get(), size, size);
}

void FromClipboardToImageBrushFile(const char* fileName, int32_t size) {
  img::Image square;
  if (!SquareFromClipboard(size, square)) return;
  WriteToFileRGBA32(square.pixels.get(), size, size, fileName, ".png", 300);
}

void FromClipboardToShapeFile(const char* fileName, int32_t size, int32_t angle) {
  if (size < 1 || size > kMaxHostSide || !img::SizeAllowed(size, size)) Fail();
  NewRGBARelease release;
  if (!ReadClipboard()) return;
  int32_t w = 0, h = 0;
  LongerSideTo(size, w, h);
  if (!ResampleNewRGBA(w, h, MaterialMethod(w))) Fail();
  // Before the turn, while an opaque picture is still opaque in every corner.
  AlphaFromDarkness(S().NewRGBA, NewPixels());
  if (!RotateNewRGBA(angle, true)) Fail();
  img::Image square;
  CentreNewRGBAOn(size, square);
  // Grey of the shape: R = G = B = alpha, opaque.
  uint8_t* p = square.pixels.get();
  for (int64_t i = 0; i < int64_t(size) * size; ++i, p += 4) p[0] = p[1] = p[2] = p[3], p[3] = 255;
  WriteToFileRGBA32(square.pixels.get(), size, size, fileName, ".png", 300);
}

}  // namespace crv::interchange
