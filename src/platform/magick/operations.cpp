// The wand operations the engine uses, one MagickXxxImage call each.
#include <cstring>

#include "platform/magick/wand.h"

namespace crv::platform::magick {
namespace {

// ImageMagick's own filter names ("Mitchell", "lanczos", ...); -1 when unknown.
ssize_t FilterFromName(const char* name) {
  if (name == nullptr || name[0] == '\0') return -1;
  const ssize_t filter = ParseCommandOption(MagickFilterOptions, MagickFalse, name);
  // The word "Undefined" is itself in the library's list, so UndefinedFilter is folded into -1 and
  // ResizeRGBA32 refuses it like an unknown name.
  return filter == UndefinedFilter ? -1 : filter;
}

}  // namespace

Status GaussianBlurRGBA64(uint16_t* pixels, int32_t width, int32_t height, double radius,
                          double sigma) {
  RGBAImage image{pixels, width, height, Depth::k16};
  // One image serves as input and output: the wand works on its own copy, and pixels are
  // overwritten only when the blur has succeeded.
  return RunOnWand(image, image,
                   [&](MagickWand* wand) { return MagickGaussianBlurImage(wand, radius, sigma); });
}

Status ResizeRGBA32(const uint8_t* src, int32_t width, int32_t height, uint8_t* dst,
                    int32_t newWidth, int32_t newHeight, const char* filterName, double blur) {
  const ssize_t filter = FilterFromName(filterName);
  if (filter < 0) return Failure(Stage::kInput, "unknown filter");
  // RGBAImage holds a mutable pointer, hence the cast; as the input of RunOnWand the pixels are
  // only read.
  RGBAImage in{const_cast<uint8_t*>(src), width, height, Depth::k8};
  RGBAImage out{dst, newWidth, newHeight, Depth::k8};
  return RunOnWand(in, out, [&](MagickWand* wand) {
    // The requested size must equal that of out, because Export refuses an image of another size.
    return MagickResizeImage(wand, size_t(newWidth), size_t(newHeight), FilterTypes(filter), blur);
  });
}

Status AdaptiveResizeRGBA32(const uint8_t* src, int32_t width, int32_t height, uint8_t* dst,
                            int32_t newWidth, int32_t newHeight) {
  RGBAImage in{const_cast<uint8_t*>(src), width, height, Depth::k8};
  RGBAImage out{dst, newWidth, newHeight, Depth::k8};
  return RunOnWand(in, out, [&](MagickWand* wand) {
    return MagickAdaptiveResizeImage(wand, size_t(newWidth), size_t(newHeight));
  });
}

}  // namespace crv::platform::magick
