// Writers of host pixels, chosen by the extension (case-insensitive).
#include <strings.h>

#include <memory>

#include "interchange/image_files.h"
#include "interchange/new_rgba.h"
#include "platform/imaging/file_image.h"

namespace crv::interchange {

namespace img = crv::platform::imaging;

// Truncates, so 96 dpi becomes 3779 rather than 3780; SnapDPI makes up for the loss when the file
// is read back.
int32_t DotsPerMetre(int32_t dpi) { return dpi > 0 ? int32_t(double(dpi) * 39.3700787) : 0; }

bool IsExtension(const char* extension, const char* expected) {
  return extension != nullptr && strcasecmp(extension, expected) == 0;
}

namespace {

// GIF: at most 256 colours by median cut with dithering, no transparent colour.
bool WriteGifFromRGB24(const char* fileName, const uint8_t* rgb, int32_t w, int32_t h) {
  if (!img::SizeAllowed(w, h)) return false;
  // One byte per pixel is enough because the palette never exceeds 256 entries.
  std::unique_ptr<uint8_t[]> indices(new uint8_t[size_t(w) * size_t(h)]);
  uint8_t palette[256 * 3];
  const int32_t colours = img::QuantizeRGB24(rgb, w, h, 256, true, indices.get(), palette);
  // A count of zero or less means quantizing failed, and the short circuit then keeps the writer
  // from being called.
  return colours > 0 && img::WriteGif8(fileName, indices.get(), palette, colours, w, h);
}

}  // namespace

// The writer is chosen by ext alone; the ending of fileName is not looked at. Only BMP, PNG and
// JPEG receive the resolution, the first two per metre and JPEG as plain dpi.
void WriteToFileRGB24(const uint8_t* px, int32_t w, int32_t h, const char* fileName,
                      const char* ext, int32_t dpi) {
  if (px == nullptr || fileName == nullptr || !img::SizeAllowed(w, h)) Fail();
  // Stays false when no branch matches, so a null or unlisted extension such as ".jpeg" ends in
  // the same Fail as a writer error.
  bool ok = false;
  if (IsExtension(ext, ".bmp"))
    ok = img::WriteBmp24(fileName, px, w, h, DotsPerMetre(dpi));
  else if (IsExtension(ext, ".png"))
    ok = img::WritePng(fileName, px, w, h, 3, DotsPerMetre(dpi));
  else if (IsExtension(ext, ".gif"))
    ok = WriteGifFromRGB24(fileName, px, w, h);
  else if (IsExtension(ext, ".jpg"))
    ok = img::WriteJpeg(fileName, px, w, h, 97, true, dpi);
  else if (IsExtension(ext, ".pcx"))
    ok = img::WritePcx24(fileName, px, w, h);
  else if (IsExtension(ext, ".psd"))
    ok = img::WritePsd24(fileName, px, w, h);
  else if (IsExtension(ext, ".emf") || IsExtension(ext, ".wmf"))
    ok = img::WriteEmf24(fileName, px, w, h);
  if (!ok) Fail();
}

// Four-channel counterpart of WriteToFileRGB24 with its own list: of the extensions there only
// ".png" is accepted here too, so ".bmp" or ".jpg" fails. TIFF takes dpi unconverted, PNG takes it
// per metre, and TGA gets none.
void WriteToFileRGBA32(const uint8_t* px, int32_t w, int32_t h, const char* fileName,
                       const char* ext, int32_t dpi) {
  if (px == nullptr || fileName == nullptr || !img::SizeAllowed(w, h)) Fail();
  bool ok = false;
  if (IsExtension(ext, ".png"))
    ok = img::WritePng(fileName, px, w, h, 4, DotsPerMetre(dpi));
  else if (IsExtension(ext, ".tga"))
    ok = img::WriteTga32(fileName, px, w, h);
  else if (IsExtension(ext, ".tif"))
    ok = img::WriteTiff32(fileName, px, w, h, dpi, false);
  if (!ok) Fail();
}

}  // namespace crv::interchange
