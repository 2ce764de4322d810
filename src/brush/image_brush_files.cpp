// Image brushes from and to files. Brush files are shared material: where the
// format has a header its sides are checked before the pixels are decoded.
#include <cstring>

#include "brush/image_brush.h"
#include "brush/image_brush_store.h"
#include "core/transfer.h"
#include "platform/imaging/file_image.h"
#include "platform/imaging/file_replace.h"

namespace crv::brush {
namespace {

namespace im = platform::imaging;

// 72 dpi in pixels per metre, the resolution of a saved brush.
constexpr int32_t kSavedBrushDpm = 2834;

using SidesAllowed = bool (*)(int64_t width, int64_t height);

bool BrushSides(int64_t w, int64_t h) { return BrushSideAllowed(w) && BrushSideAllowed(h); }
bool StripSides(int64_t w, int64_t h) { return BrushSideAllowed(h) && w >= h; }

// Decodes an image file to RGBA32; false when it cannot be read or its
// header already shows sides the caller refuses.
bool ReadRGBA32(const char* path, SidesAllowed allowed, im::Image& image) {
  im::Source source;
  if (path == nullptr || !im::OpenSource(path, source)) return false;
  im::Header header;
  if (im::ReadHeader(source, header) && !allowed(header.width, header.height)) return false;
  return im::ReadImage(source, 4, image) && image.channels == 4 &&
         allowed(image.width, image.height);
}

}  // namespace

void LoadImageBrush(const char* path) {
  im::Image image;
  if (ReadRGBA32(path, BrushSides, image))
    LoadImageBrushFromRGBA32(image.pixels.get(), image.width, image.height);
}

void LoadImageBrushArray(const char* path) {
  im::Image image;
  if (ReadRGBA32(path, StripSides, image))
    LoadImageBrushStripFromRGBA32(image.pixels.get(), image.width, image.height);
}

void SaveImageBrush(const char* path) {
  const ImageBrushState& ib = IB();
  if (ib.ImageBrush == nullptr || path == nullptr) return;
  const int32_t w = ib.imageBrushWidth, h = ib.imageBrushHeight;
  Block rgba = NewImage32(w, h);
  core::ReduceRGBA64ToRGBA32(ib.ImageBrush, rgba.get(), w, h);
  im::WriteFileReplacing(path, [&](const char* temp) {
    return im::WritePng(temp, rgba.get(), w, h, 4, kSavedBrushDpm);
  });
}

}  // namespace crv::brush
