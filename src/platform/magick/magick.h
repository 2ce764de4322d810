// The one ImageMagick (MagickWand 6) adapter. Engine code passes packed RGBA
// pixels in, one wand operation runs on them, and the pixels come back; every
// failure, with or without a message from the library, becomes a Status.
// Nothing here throws. Debian's resource policy (16k side, 128 Mpx area,
// 256 MiB memory) applies; hosts raise it with MAGICK_CONFIGURE_PATH.
#pragma once

#include <cstdint>
#include <string>

namespace crv::platform::magick {

enum class Depth : uint8_t { k8, k16 };

// Packed RGBA rows: width * 4 samples per row, no gap; samples are uint8_t
// (Depth::k8) or uint16_t (Depth::k16).
struct RGBAImage {
  void* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  Depth depth = Depth::k8;
};

// Which step of a wand call failed.
enum class Stage : uint8_t { kNone, kStart, kInput, kConstitute, kOperation, kExport };

struct Status {
  Stage failedAt = Stage::kNone;
  std::string message;  // the library's description when it gave one; may be empty
  bool ok() const { return failedAt == Stage::kNone; }
  explicit operator bool() const { return ok(); }
};

// MagickWandGenesis on first use (idempotent); terminus runs when the library
// unloads, because the wand environment cannot be set up twice in a process.
bool Start();
bool IsStarted();
// Threads ImageMagick may use (MagickSetResourceLimit(ThreadResource)); kept
// for the next start when not started yet. threads <= 0 means all cores.
void SetThreadLimit(int32_t threads);
int32_t ThreadLimit();

// In place: MagickGaussianBlurImage(radius, sigma) on 16-bit RGBA.
Status GaussianBlurRGBA64(uint16_t* pixels, int32_t width, int32_t height, double radius,
                          double sigma);

// src (width x height) into dst (newWidth x newHeight) with MagickResizeImage
// and the named filter ("Mitchell", "Lanczos", ...; ImageMagick's names, any case).
Status ResizeRGBA32(const uint8_t* src, int32_t width, int32_t height, uint8_t* dst,
                    int32_t newWidth, int32_t newHeight, const char* filterName, double blur = 1.0);

// src into dst with MagickAdaptiveResizeImage.
Status AdaptiveResizeRGBA32(const uint8_t* src, int32_t width, int32_t height, uint8_t* dst,
                            int32_t newWidth, int32_t newHeight);

// The wand's image filters the filter catalogue runs, one MagickXxxImage call each.
enum class WandFilter : uint8_t {
  kNormalize,          // MagickNormalizeImage
  kSigmoidalContrast,  // (sharpen = flag, contrast = a, midpoint = b in quantum units)
  kBlueShift,          // (factor = a)
  kQuantize,           // (colours = count, RGB colour space, tree depth 0, dither = flag)
  kCharcoal,           // (radius = a, sigma = b)
  kAdaptiveBlur,       // (radius = a, sigma = b)
  kEnhance,            // MagickEnhanceImage
  kAdaptiveSharpen,    // (radius = a, sigma = b)
  kShade,              // (grey = flag, azimuth = a, elevation = b)
};

struct WandFilterArgs {
  double a = 0, b = 0;
  bool flag = false;
  uint32_t count = 0;
};

// src into dst (both packed RGBA32 width x height; they may be the same buffer).
Status FilterRGBA32(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height,
                    WandFilter filter, const WandFilterArgs& args);

}  // namespace crv::platform::magick
