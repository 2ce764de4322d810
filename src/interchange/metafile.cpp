/*
 * Draws a metafile into an RGB24 image at the caller's size, over a background taken from the
 * current brush colour.
 */
#include "interchange/metafile.h"

#include "core/engine_state.h"
#include "core/pixel.h"
#include "platform/magick/file_read.h"

namespace crv::interchange {

namespace img = crv::platform::imaging;

void MetafileBackground(uint8_t bg[3]) {
  const auto& c = Engine().brush.tool.dabColor;
  bg[0] = core::Reduce16(c.r);
  bg[1] = core::Reduce16(c.g);
  bg[2] = core::Reduce16(c.b);
}

bool RenderMetafileFile(const char* fileName, const img::Source& src, int32_t width, int32_t height,
                        const uint8_t bg[3], img::Image& out) {
  if (!img::SizeAllowed(width, height)) return false;
  // EMF is drawn from src; every other type falls through to the WMF path, which takes the file
  // name instead and writes into pixels that must be allocated first.
  if (src.type == img::kTypeEmf) return img::RenderMetafile(src, width, height, bg, out);
  if (!out.Allocate(width, height, 3)) return false;
  return platform::magick::RenderWmfRGB24(fileName, width, height, bg, out.pixels.get()).ok();
}

}  // namespace crv::interchange
