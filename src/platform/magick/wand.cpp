// The wand life cycle and the constitute / operate / export round trip.
#include "platform/magick/wand.h"

#include <limits>
#include <new>

namespace crv::platform::magick {
namespace {

// The storage type sets how many bytes per sample the library reads or writes, so it has to match
// the type behind RGBAImage::pixels.
StorageType StorageOf(Depth depth) { return depth == Depth::k16 ? ShortPixel : CharPixel; }

bool HasPixels(const RGBAImage& image) {
  return image.pixels != nullptr && image.width > 0 && image.height > 0;
}

}  // namespace

Status Failure(Stage stage, const char* message) {
  Status status;
  status.failedAt = stage;
  if (message != nullptr) status.message = message;
  return status;
}

Wand::Wand() {
  if (Start()) wand_ = NewMagickWand();
}

Wand::~Wand() {
  if (wand_ != nullptr) DestroyMagickWand(wand_);
}

Status Wand::Check(MagickBooleanType result, Stage stage) {
  if (result == MagickTrue) return {};
  if (wand_ == nullptr) return Failure(stage, nullptr);
  ExceptionType severity = UndefinedException;
  // The library allocates this text, so it must be given back below even when copying it into the
  // Status throws; that is why the copy has its own try block.
  char* text = MagickGetException(wand_, &severity);
  // The text may be null or empty: the failure stands either way.
  Status status;
  try {
    status = Failure(stage, text);
  } catch (...) {
    // status still reads as success at this point; setting the stage keeps the failure when there
    // is no memory for its text.
    status.failedAt = stage;
  }
  if (text != nullptr) MagickRelinquishMemory(text);
  // Otherwise a later failure on this wand could report this error again.
  MagickClearException(wand_);
  return status;
}

Status Wand::Constitute(const RGBAImage& image) {
  if (wand_ == nullptr) return Failure(Stage::kStart, nullptr);
  if (!HasPixels(image)) return Failure(Stage::kInput, "no pixels");
  return Check(MagickConstituteImage(wand_, size_t(image.width), size_t(image.height), "RGBA",
                                     StorageOf(image.depth), image.pixels),
               Stage::kConstitute);
}

Status Wand::Export(RGBAImage& image) {
  if (wand_ == nullptr) return Failure(Stage::kStart, nullptr);
  if (!HasPixels(image)) return Failure(Stage::kInput, "no pixels");
  if (MagickGetNumberImages(wand_) == 0) return Failure(Stage::kExport, "no image");
  // The export copies just the rectangle asked for, so a 101 x 50 result would be silently cropped
  // into a 100 x 50 buffer. A side reported as -1 fails here too.
  if (Width() != image.width || Height() != image.height)
    return Failure(Stage::kExport, "size mismatch");
  return Check(MagickExportImagePixels(wand_, 0, 0, size_t(image.width), size_t(image.height),
                                       "RGBA", StorageOf(image.depth), image.pixels),
               Stage::kExport);
}

int32_t Wand::Width() const {
  if (wand_ == nullptr || MagickGetNumberImages(wand_) == 0) return 0;
  const size_t w = MagickGetImageWidth(wand_);
  return w > size_t(std::numeric_limits<int32_t>::max()) ? -1 : int32_t(w);
}

int32_t Wand::Height() const {
  if (wand_ == nullptr || MagickGetNumberImages(wand_) == 0) return 0;
  const size_t h = MagickGetImageHeight(wand_);
  return h > size_t(std::numeric_limits<int32_t>::max()) ? -1 : int32_t(h);
}

Status RunOnWand(const RGBAImage& in, RGBAImage& out, const WandOperation& op) noexcept {
  try {
    // Both ends are tested before a wand exists, so bad arguments do not start the environment.
    if (!HasPixels(in) || !HasPixels(out)) return Failure(Stage::kInput, "no pixels");
    Wand wand;
    if (!wand) return Failure(Stage::kStart, "no wand");
    Status status = wand.Constitute(in);
    if (!status) return status;
    // op borrows the wand and must not destroy it. out is written only by the export that follows,
    // so a failed operation leaves it as it was.
    status = wand.Check(op(wand.get()), Stage::kOperation);
    if (!status) return status;
    return wand.Export(out);
  } catch (const std::bad_alloc&) {
    Status status;
    status.failedAt = Stage::kOperation;
    return status;
  } catch (...) {
    Status status;
    status.failedAt = Stage::kOperation;
    return status;
  }
}

}  // namespace crv::platform::magick
