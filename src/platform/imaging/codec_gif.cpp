// GIF through giflib: the first frame composited on the logical screen
// (transparent outside it), and 8-bit writes with a global palette.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/imaging/file_image.h"
#include "platform/imaging/file_limits.h"

namespace crv::platform::imaging {

namespace {

// A read cursor over borrowed bytes. pos stays at or below size, and the struct must outlive the
// giflib handle that points to it.
struct Mem {
  const uint8_t* data;
  size_t size, pos;
};

// giflib's read callback. At the end of the data it returns fewer bytes than asked, which giflib
// treats as a failed read.
int ReadMem(GifFileType* gif, GifByteType* buf, int n) {
  auto* m = static_cast<Mem*>(gif->UserData);
  if (n <= 0) return 0;
  const size_t k = std::min(size_t(n), m->size - m->pos);
  if (k > 0) std::memcpy(buf, m->data + m->pos, k);
  m->pos += k;
  return int(k);
}

// Closes the handle on every return path of ReadGif; a failed open leaves it null and there is
// nothing to close.
struct GifCloser {
  GifFileType* gif;
  ~GifCloser() {
    int err = 0;
    if (gif) DGifCloseFile(gif, &err);
  }
};

}  // namespace

bool ReadGif(const Source& s, int32_t channels, Image& out) {
  Mem m{s.data.data(), s.data.size(), 0};
  int err = 0;
  // Declared after m, so it is destroyed first and the handle is closed while its data source
  // still exists.
  GifCloser g{DGifOpen(&m, ReadMem, &err)};
  GifFileType* gif = g.gif;
  // The screen and each frame must be within what the file's codes can carry.
  const int64_t carried = int64_t(s.data.size()) * kLzwPixelsPerByte;
  if (!gif || !SizeAllowed(gif->SWidth, gif->SHeight) ||
      int64_t(gif->SWidth) * gif->SHeight > carried)
    return false;
  // No pixel index is negative, so -1 means that no colour is transparent.
  int transparent = -1;
  GifRecordType rec;
  do {
    if (DGifGetRecordType(gif, &rec) == GIF_ERROR) return false;
    if (rec == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) return false;
      while (ext != nullptr) {
        // ext[0] is the block's length, ext[1] its flags with bit 0 announcing transparency, and
        // ext[4] the transparent index; the length test ensures that byte belongs to the block.
        if (code == GRAPHICS_EXT_FUNC_CODE && ext[0] >= 4 && (ext[1] & 1)) transparent = ext[4];
        if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) return false;
        // Only the first block carries the control fields, so the following ones are read past
        // without being interpreted.
        code = 0;
      }
    } else if (rec == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif) == GIF_ERROR) return false;
      const GifImageDesc& d = gif->Image;
      // A frame's own palette takes precedence over the global one.
      const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
      // The frame's size is independent of the screen's, so it gets its own check before idx is
      // sized from it.
      if (!map || d.Width <= 0 || d.Height <= 0 || !SizeAllowed(d.Width, d.Height) ||
          int64_t(d.Width) * d.Height > carried)
        return false;
      std::vector<GifPixelType> idx(size_t(d.Width) * size_t(d.Height));
      if (d.Interlace) {
        // Lines arrive in file order and are stored at their final row. For height 10 the passes
        // fill rows 0 and 8, then 4, then 2 and 6, then the odd rows.
        static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
          for (int y = start[pass]; y < d.Height; y += step[pass])
            if (DGifGetLine(gif, &idx[size_t(y) * d.Width], d.Width) == GIF_ERROR) return false;
      } else {
        for (int y = 0; y < d.Height; ++y)
          if (DGifGetLine(gif, &idx[size_t(y) * d.Width], d.Width) == GIF_ERROR) return false;
      }
      if (!out.Allocate(gif->SWidth, gif->SHeight, channels)) return false;
      // With four channels the background is transparent black, otherwise white.
      std::memset(out.pixels.get(), channels == 4 ? 0 : 255, out.Bytes());
      for (int y = 0; y < d.Height; ++y) {
        const int64_t ty = int64_t(d.Top) + y;
        if (ty < 0 || ty >= gif->SHeight) continue;
        for (int x = 0; x < d.Width; ++x) {
          const int64_t tx = int64_t(d.Left) + x;
          const int v = idx[size_t(y) * d.Width + x];
          // Skipped pixels keep the background: those off the screen, transparent ones and indices
          // beyond the palette.
          if (tx < 0 || tx >= gif->SWidth || v == transparent || v >= map->ColorCount) continue;
          uint8_t* p = out.Row(int32_t(ty)) + size_t(tx) * channels;
          p[0] = map->Colors[v].Red, p[1] = map->Colors[v].Green, p[2] = map->Colors[v].Blue;
          if (channels == 4) p[3] = 255;
        }
      }
      // Stops after the first image; later frames are not read.
      return true;
    }
  } while (rec != TERMINATE_RECORD_TYPE);
  // The file ended properly but contained no image.
  return false;
}

bool WriteGif8(const char* fileName, const uint8_t* indices, const uint8_t* palette,
               int32_t colours, int32_t w, int32_t h) {
  // GIF stores width and height in 16 bits, hence the limit of 65535.
  if (!fileName || !indices || !palette || colours < 1 || colours > 256 || w < 1 || h < 1 ||
      w > 65535 || h > 65535)
    return false;
  // Colour tables have a power of two entries, and at least 2: 5 colours give bits = 3 and 8
  // entries, 1 colour gives 2.
  int bits = 1;
  while ((1 << bits) < colours) ++bits;
  int err = 0;
  GifFileType* gif = EGifOpenFileName(fileName, false, &err);
  if (!gif) return false;
  ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
  bool ok = map != nullptr;
  if (ok) {
    for (int i = 0; i < (1 << bits); ++i) {
      // Entries beyond the caller's palette repeat its first colour, so palette is not read past
      // colours * 3 bytes.
      const int k = i < colours ? i : 0;
      map->Colors[i] = GifColorType{palette[k * 3], palette[k * 3 + 1], palette[k * 3 + 2]};
    }
    EGifSetGifVersion(gif, true);
    // The null map in the image descriptor makes the frame use the global palette.
    ok = EGifPutScreenDesc(gif, w, h, bits, 0, map) == GIF_OK &&
         EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_OK;
    for (int32_t y = 0; ok && y < h; ++y)
      ok = EGifPutLine(gif, const_cast<GifPixelType*>(indices + size_t(y) * w), w) == GIF_OK;
    // giflib keeps its own copy of the screen's map, so this one is released here whether or not
    // writing succeeded.
    GifFreeMapObject(map);
  }
  // The close comes before the test of ok, so the handle is released after a failed write too.
  return EGifCloseFile(gif, &err) == GIF_OK && ok;
}

}  // namespace crv::platform::imaging
