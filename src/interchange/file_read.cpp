// Readers into NewRGBA and into host buffers.
#include "platform/magick/file_read.h"

#include <cstring>

#include "core/engine_state.h"
#include "interchange/image_files.h"
#include "interchange/metafile.h"
#include "interchange/new_rgba.h"
#include "platform/imaging/file_image.h"

namespace crv::interchange {

namespace img = crv::platform::imaging;

namespace {

bool IsMetafile(const img::Source& s) { return s.type == img::kTypeWmf || s.type == img::kTypeEmf; }

}  // namespace

// Any raster file as `channels` bytes per pixel, or a metafile rendered at the
// page size (RGB24) and widened when four channels are asked for.
img::Image DecodeFile(const char* fileName, int32_t channels, img::BlockAllocator allocator) {
  img::Source src;
  if (!img::OpenSource(fileName, src)) Fail();
  img::Image out;
  out.allocator = allocator;
  if (IsMetafile(src)) {
    img::Image rgb;
    const auto& core = Engine().core;
    uint8_t bg[3];
    MetafileBackground(bg);
    if (!RenderMetafileFile(fileName, src, core.pageWidth, core.pageHeight, bg, rgb)) Fail();
    if (channels == 3) return rgb;
    if (!out.Allocate(rgb.width, rgb.height, 4)) Fail();
    img::ConvertChannels(rgb.pixels.get(), 3, out.pixels.get(), 4, int64_t(rgb.width) * rgb.height);
    return out;
  }
  if (!img::ReadImage(src, channels, out)) Fail();
  return out;
}

namespace {

void IntoNewRGBA(const img::Image& image) {
  if (!CreateNewRGBA(image.width, image.height)) Fail();
  img::ConvertChannels(image.pixels.get(), image.channels, Engine().interchange.NewRGBA, 4,
                       int64_t(image.width) * image.height);
}

// A four-channel image whose block came from NewRGBAAllocator() becomes the
// buffer as it is: decoded once, never copied.
void AdoptIntoNewRGBA(img::Image& image) {
  if (image.channels != 4 || image.pixels.get_deleter().release == nullptr)
    return IntoNewRGBA(image);
  const int32_t w = image.width, h = image.height;
  AdoptNewRGBA(image.pixels.release(), w, h);
}

void IntoHost(uint8_t* dst, int32_t width, int32_t height, const char* fileName, int32_t channels) {
  if (dst == nullptr) Fail();
  const img::Image image = DecodeFile(fileName, channels);
  if (image.width != width || image.height != height) Fail();
  std::memcpy(dst, image.pixels.get(), image.Bytes());
}

}  // namespace

void ReadFromFile(const char* fileName) {
  img::Image image = DecodeFile(fileName, 4, NewRGBAAllocator());
  AdoptIntoNewRGBA(image);
}

void ReadFromFileRAW(const char* fileName) {
  bool created = false;
  const auto status = platform::magick::ReadFileRGBA32(fileName, [&](int32_t w, int32_t h) {
    created = true;
    return CreateNewRGBA(w, h) ? Engine().interchange.NewRGBA : nullptr;
  });
  if (status.ok()) return;
  // A buffer created for a failed export holds no image: release it.
  if (created) DeleteNewRGBA();
  Fail();
}

void ReadFromFileRAW_OLD(const char* fileName, bool embedded) {
  // The developed image; the embedded preview when asked or when the raw data
  // cannot be developed.
  img::Image rgb;
  if (!img::ReadCameraRaw(fileName, embedded, rgb) &&
      (embedded || !img::ReadCameraRaw(fileName, true, rgb)))
    Fail();
  IntoNewRGBA(rgb);
}

void ReadFromFileRGB24(uint8_t* dst, int32_t width, int32_t height, const char* fileName) {
  IntoHost(dst, width, height, fileName, 3);
}

void ReadFromFileRGBA32(uint8_t* dst, int32_t width, int32_t height, const char* fileName) {
  IntoHost(dst, width, height, fileName, 4);
}

}  // namespace crv::interchange
