// The generic wand helper behind magick.h, for src/platform/magick/ only (it
// carries ImageMagick's own header). Add an operation by writing a function
// that calls RunOnWand with a lambda doing the one MagickXxxImage call.
#pragma once

#include <wand/MagickWand.h>

#include <functional>

#include "platform/magick/magick.h"

namespace crv::platform::magick {

// One MagickWand, destroyed with its owner.
class Wand {
 public:
  Wand();  // starts the environment; null wand when that or the allocation fails
  ~Wand();
  Wand(const Wand&) = delete;
  Wand& operator=(const Wand&) = delete;

  MagickWand* get() const { return wand_; }
  explicit operator bool() const { return wand_ != nullptr; }

  // MagickConstituteImage from packed RGBA ("RGBA", CharPixel or ShortPixel).
  Status Constitute(const RGBAImage& image);
  // MagickExportImagePixels of the first image's (0, 0, width, height) into image;
  // fails when the wand's image has another size.
  Status Export(RGBAImage& image);
  // Turns a MagickBooleanType result into a Status carrying the wand's exception text.
  Status Check(MagickBooleanType result, Stage stage);

  int32_t Width() const;
  int32_t Height() const;

 private:
  MagickWand* wand_ = nullptr;
};

using WandOperation = std::function<MagickBooleanType(MagickWand*)>;

// New wand, constitute `in`, run `op`, export into `out` (which may differ in
// size from `in`, and may be the same buffer), destroy the wand. Never throws.
Status RunOnWand(const RGBAImage& in, RGBAImage& out, const WandOperation& op) noexcept;

// A failure Status for the stage, with message text (may be null).
Status Failure(Stage stage, const char* message);

}  // namespace crv::platform::magick
