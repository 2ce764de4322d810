/*
 * Decodes an image from a stream, either into a buffer the caller supplies once the size is known,
 * or flattened and resized to a fixed RGB24 size. Both entry points open the file, make a wand and
 * go through ReadStream, which sets the policy, checks the size with a ping and then decodes. The
 * policy and limits are set once per process. Failures come back as a Status naming the stage, and
 * exceptions stop at the entry points.
 */
#include "platform/magick/file_read.h"

#include <cstdio>
#include <mutex>

#include "platform/magick/coders.h"
#include "platform/magick/wand.h"

namespace crv::platform::magick {

namespace {

constexpr int64_t kMaxSide = 32768;
constexpr int64_t kMaxPixels = int64_t(1) << 28;

bool ApplyPolicy(MagickWand* wand) {
  static std::once_flag once;
  static bool applied = false;
  // A failed policy is not retried: applied stays false and ReadStream then refuses each read.
  std::call_once(once, [wand] {
    applied = MagickSetSecurityPolicy(wand, ReadPolicy().c_str()) == MagickTrue;
    MagickSetResourceLimit(WidthResource, MagickSizeType(kMaxSide));
    MagickSetResourceLimit(HeightResource, MagickSizeType(kMaxSide));
    MagickSetResourceLimit(AreaResource, MagickSizeType(kMaxPixels));
  });
  return applied;
}

struct File {
  std::FILE* f;
  explicit File(const char* name) : f(name && name[0] ? std::fopen(name, "rb") : nullptr) {}
  ~File() {
    if (f) std::fclose(f);
  }
};

bool SizeOk(int64_t w, int64_t h) {
  // The side checks run first, so the product stays far within int64_t. Legal sides can still
  // exceed the area: 32768 x 8192 is exactly 2^28 and passes, 32768 x 8193 does not.
  return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels;
}

// The coder the name suggests, for content that has no signature of its own.
void HintCoder(Wand& wand, const char* coder) {
  if (coder != nullptr) MagickSetFormat(wand.get(), coder);
}

// Pings the stream for its size, then reads it: the first image stays current.
Status ReadStream(Wand& wand, std::FILE* f, const char* fileName) {
  if (!wand) return Failure(Stage::kStart, "no wand");
  if (!ApplyPolicy(wand.get())) return Failure(Stage::kStart, "policy");
  const char* coder = CoderForFileName(fileName);
  HintCoder(wand, coder);
  Status s = wand.Check(MagickPingImageFile(wand.get(), f), Stage::kInput);
  if (!s) return s;
  MagickSetFirstIterator(wand.get());
  if (!SizeOk(MagickGetImageWidth(wand.get()), MagickGetImageHeight(wand.get())))
    return Failure(Stage::kInput, "size");
  ClearMagickWand(wand.get());  // also forgets the hint
  HintCoder(wand, coder);
  // The ping has consumed the stream, so the decode must start again from its beginning.
  std::rewind(f);
  s = wand.Check(MagickReadImageFile(wand.get(), f), Stage::kInput);
  if (!s) return s;
  MagickSetFirstIterator(wand.get());
  // Checked again because ReadFileRGBA32 takes its dimensions from the decoded image, not from the
  // ping.
  if (!SizeOk(MagickGetImageWidth(wand.get()), MagickGetImageHeight(wand.get())))
    return Failure(Stage::kInput, "size");
  return s;
}

}  // namespace

Status ReadFileRGBA32(const char* fileName, const PixelTarget& target) noexcept {
  try {
    File file(fileName);
    if (!file.f) return Failure(Stage::kInput, "cannot open");
    Wand wand;
    Status s = ReadStream(wand, file.f, fileName);
    if (!s) return s;
    const int32_t w = int32_t(MagickGetImageWidth(wand.get()));
    const int32_t h = int32_t(MagickGetImageHeight(wand.get()));
    // Asked for only after a successful decode; SizeOk has bounded both sides, so the int32_t
    // casts lose nothing.
    uint8_t* dst = target(w, h);
    if (dst == nullptr) return Failure(Stage::kExport, "no buffer");
    return wand.Check(
        MagickExportImagePixels(wand.get(), 0, 0, size_t(w), size_t(h), "RGBA", CharPixel, dst),
        Stage::kExport);
  } catch (...) {
    return Failure(Stage::kExport, nullptr);
  }
}

Status RenderWmfRGB24(const char* fileName, int32_t width, int32_t height, const uint8_t bg[3],
                      uint8_t* dst) noexcept {
  try {
    if (dst == nullptr || !SizeOk(width, height)) return Failure(Stage::kInput, "size");
    File file(fileName);
    if (!file.f) return Failure(Stage::kInput, "cannot open");
    Wand wand;
    Status s = ReadStream(wand, file.f, fileName);
    if (!s) return s;
    PixelWand* colour = NewPixelWand();
    if (colour == nullptr) return Failure(Stage::kOperation, "no pixel wand");
    PixelSetRed(colour, bg[0] / 255.0);
    PixelSetGreen(colour, bg[1] / 255.0);
    PixelSetBlue(colour, bg[2] / 255.0);
    PixelSetAlpha(colour, 1.0);
    // Must precede the merge, which paints this colour behind transparent parts.
    MagickSetImageBackgroundColor(wand.get(), colour);
    DestroyPixelWand(colour);
    MagickWand* flat = MagickMergeImageLayers(wand.get(), FlattenLayer);
    // The merge leaves its error on the source wand, so Check is given MagickFalse to fetch the
    // text from there.
    if (flat == nullptr) return wand.Check(MagickFalse, Stage::kOperation);
    s = MagickResizeImage(flat, size_t(width), size_t(height), LanczosFilter, 1.0) == MagickTrue
            ? Status{}
            : Failure(Stage::kOperation, "resize");
    if (s)
      s = MagickExportImagePixels(flat, 0, 0, size_t(width), size_t(height), "RGB", CharPixel,
                                  dst) == MagickTrue
              ? Status{}
              : Failure(Stage::kExport, "export");
    // flat is a second wand that the Wand object does not own, so a failed resize or export also
    // has to reach this line.
    DestroyMagickWand(flat);
    return s;
  } catch (...) {
    return Failure(Stage::kOperation, nullptr);
  }
}

}  // namespace crv::platform::magick
