#include "interchange/metafile.h"

#include "platform/magick/file_read.h"

namespace crv::interchange {

namespace img = crv::platform::imaging;

void MetafileBackground(uint8_t bg[3]) {
  // Until the brush colour is reachable here, metafiles are drawn on white.
  bg[0] = bg[1] = bg[2] = 255;
}

bool RenderMetafileFile(const char* fileName, const img::Source& src, int32_t width,
                        int32_t height, const uint8_t bg[3], img::Image& out) {
  if (!img::SizeAllowed(width, height)) return false;
  if (src.type == img::kTypeEmf) return img::RenderMetafile(src, width, height, bg, out);
  if (!out.Allocate(width, height, 3)) return false;
  return platform::magick::RenderWmfRGB24(fileName, width, height, bg, out.pixels.get()).ok();
}

}  // namespace crv::interchange
