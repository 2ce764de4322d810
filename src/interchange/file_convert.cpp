// Thumbnails (BMP) and web pictures (JPEG quality 75) of image files.
#include <algorithm>
#include <memory>

#include "core/alpha_ops.h"
#include "core/transfer.h"
#include "interchange/image_files.h"
#include "interchange/new_rgba.h"
#include "platform/imaging/file_image.h"
#include "platform/imaging/resample.h"

namespace crv::interchange {

namespace img = crv::platform::imaging;

namespace {

// Opaque RGBA32 resized to nw x nh then reduced to RGB24. Shrinking both ways
// averages the covered area (the smoothed decimation); anything else is a
// plain bilinear resize.
std::unique_ptr<uint8_t[]> ScaleToRGB24(const img::Image& rgba, int32_t nw, int32_t nh) {
  if (!img::SizeAllowed(nw, nh)) Fail();
  const int32_t w = rgba.width, h = rgba.height;
  const bool shrink = nw < w && nh < h;
  std::unique_ptr<uint8_t[]> scaled(new uint8_t[size_t(nw) * size_t(nh) * 4]);
  if (!img::ResizeRGBA32(rgba.pixels.get(), w, h, int64_t(w) * 4, scaled.get(), nw, nh,
                         int64_t(nw) * 4,
                         shrink ? img::kResampleAreaAverage : img::kResampleTriangle))
    Fail();
  std::unique_ptr<uint8_t[]> rgb(new uint8_t[size_t(nw) * size_t(nh) * 3]);
  core::RGBAToRGB(rgb.get(), nw, nh, scaled.get());
  return rgb;
}

// Drops the alpha: every pixel opaque, so the resampler weighs all colours.
void MakeOpaque(img::Image& rgba) {
  uint8_t* p = rgba.pixels.get();
  for (size_t i = 0; i < size_t(rgba.width) * size_t(rgba.height); ++i) p[i * 4 + 3] = 255;
}

}  // namespace

void MakeThumbnail(const char* sourceFile, const char* destFile, int32_t size) {
  if (size <= 0 || destFile == nullptr) Fail();
  img::Image rgba = DecodeFile(sourceFile, 4);
  const int32_t w = rgba.width, h = rgba.height;
  core::SetColorAlphaRGBABuf(rgba.pixels.get(), w, h, 255, 255, 255);
  MakeOpaque(rgba);
  // The longer side becomes size, the other trunc(size / longer * shorter).
  const int32_t longer = std::max(w, h), shorter = std::min(w, h);
  const int32_t other = std::max(1, int32_t(double(size) / longer * shorter));
  const int32_t nw = w >= h ? size : other, nh = w >= h ? other : size;
  const auto rgb = ScaleToRGB24(rgba, nw, nh);
  if (!img::WriteBmp24(destFile, rgb.get(), nw, nh, 0)) Fail();
}

void MakeWebPic(const char* sourceFile, const char* destFile, int32_t maxWidth, int32_t maxHeight) {
  if (maxWidth <= 0 || maxHeight <= 0 || destFile == nullptr) Fail();
  img::Image rgba = DecodeFile(sourceFile, 4);
  MakeOpaque(rgba);
  const int32_t w = rgba.width, h = rgba.height;
  int32_t nw = w, nh = h;
  // Fit inside the box without enlarging, by the side that binds.
  if (double(maxWidth) / maxHeight > double(w) / h) {
    nh = std::min(h, maxHeight);
    if (nh < h) nw = std::max(1, int32_t(double(w) * maxHeight / h));
  } else {
    nw = std::min(w, maxWidth);
    if (nw < w) nh = std::max(1, int32_t(double(h) * maxWidth / w));
  }
  const auto rgb = ScaleToRGB24(rgba, nw, nh);
  if (!img::WriteJpeg(destFile, rgb.get(), nw, nh, 75, false, 0)) Fail();
}

}  // namespace crv::interchange
