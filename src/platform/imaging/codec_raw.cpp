// Camera RAW through LibRaw: the developed image as RGB24, or the embedded
// preview (JPEG or bitmap) when asked.
#include <libraw/libraw.h>

#include <cstring>
#include <memory>

#include "platform/imaging/file_image.h"

namespace crv::platform::imaging {

// A false return leaves out empty, because Allocate is the last test before each copy. The
// embedded JPEG case is the exception, where the outcome is whatever ReadJpeg leaves.
bool ReadCameraRaw(const char* fileName, bool embedded, Image& out) {
  out = Image{};
  Source src;
  if (!OpenSource(fileName, src)) return false;
  // LibRaw reads from src.data without copying it, so src is declared first and is destroyed after
  // raw.
  auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
  if (raw->open_buffer(src.data.data(), src.data.size()) != LIBRAW_SUCCESS) return false;
  if (embedded) {
    if (raw->unpack_thumb() != LIBRAW_SUCCESS) return false;
    const libraw_thumbnail_t& t = raw->imgdata.thumbnail;
    if (t.tformat == LIBRAW_THUMBNAIL_JPEG)
      return ReadJpeg(reinterpret_cast<const uint8_t*>(t.thumb), t.tlength, 3, out);
    // The preview's stated size must fit the bytes delivered: 160 x 120 needs 57600, so a smaller
    // tlength fails before the copy.
    if (t.tformat != LIBRAW_THUMBNAIL_BITMAP || t.tcolors != 3 ||
        !SizeAllowed(t.twidth, t.theight) || size_t(t.twidth) * t.theight * 3 > t.tlength ||
        !out.Allocate(t.twidth, t.theight, 3))
      return false;
    std::memcpy(out.pixels.get(), t.thumb, out.Bytes());
    return true;
  }
  if (!SizeAllowed(raw->imgdata.sizes.width, raw->imgdata.sizes.height)) return false;
  // This must be set before dcraw_process, which otherwise decides the sample depth without it.
  raw->imgdata.params.output_bps = 8;
  if (raw->unpack() != LIBRAW_SUCCESS || raw->dcraw_process() != LIBRAW_SUCCESS) return false;
  int err = 0;
  libraw_processed_image_t* img = raw->dcraw_make_mem_image(&err);
  if (!img) return false;
  bool ok = img->type == LIBRAW_IMAGE_BITMAP && img->colors == 3 && img->bits == 8 &&
            size_t(img->width) * img->height * 3 <= img->data_size &&
            out.Allocate(img->width, img->height, 3);
  if (ok) std::memcpy(out.pixels.get(), img->data, out.Bytes());
  // The image from dcraw_make_mem_image belongs to the caller, so it is released whether or not
  // the copy took place.
  LibRaw::dcraw_clear_mem(img);
  return ok;
}

}  // namespace crv::platform::imaging
