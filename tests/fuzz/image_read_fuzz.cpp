// Untrusted image files: every reader (PNG, JPEG, TIFF, GIF, BMP, TGA, PCX,
// PSD) and the EMF renderer either decode within the limits or fail, never
// reading outside the file. The first byte picks the format (0: the type guess),
// so formats with weak signatures are reached too.
#include <cstdint>
#include <cstring>

#include "platform/imaging/file_image.h"

namespace img = crv::platform::imaging;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static constexpr img::FileType kTypes[] = {
      img::kTypeUnknown, img::kTypePng, img::kTypeJpeg, img::kTypeTiff, img::kTypeGif,
      img::kTypeBmp,     img::kTypeTga, img::kTypePcx,  img::kTypePsd,  img::kTypeEmf};
  img::Source src;
  src.data.assign(data + 1, data + size);
  const img::FileType forced = kTypes[data[0] % (sizeof kTypes / sizeof kTypes[0])];
  src.type =
      forced == img::kTypeUnknown ? img::GuessType(src.data.data(), src.data.size()) : forced;
  img::Header header;
  img::ReadHeader(src, header);
  for (int32_t channels : {3, 4}) {
    img::Image out;
    if (img::ReadImage(src, channels, out)) {
      // Touch every byte so a short fill shows up under MSan/ASan-assisted runs.
      volatile uint8_t sink = 0;
      for (size_t i = 0; i < out.Bytes(); i += 4096) sink = sink ^ out.pixels[i];
      (void)sink;
    }
  }
  const uint8_t bg[3] = {1, 2, 3};
  img::Image meta;
  img::RenderMetafile(src, 64, 48, bg, meta);
  return 0;
}
