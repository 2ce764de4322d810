// Page writers: the composite of all visible layers, one row at a time, into
// a line writer. Memory beyond the page: one RGBA64 row, one 8-bit row and the
// writer's own buffer.
#include <memory>

#include "compositing/merge.h"
#include "core/alloc.h"
#include "core/engine_state.h"
#include "core/transfer.h"
#include "interchange/image_files.h"
#include "interchange/new_rgba.h"
#include "platform/imaging/file_bytes.h"
#include "platform/imaging/file_image.h"

namespace crv::interchange {

namespace img = crv::platform::imaging;

namespace {

struct BlockFree {
  void operator()(void* p) const { core::FreeBlock(p); }
};

// Chooses the writer from the extension; type unknown for the others.
img::LineOptions PageOptions(const char* ext, int32_t dpi, bool alpha) {
  img::LineOptions o;
  o.width = Engine().core.pageWidth;
  o.height = Engine().core.pageHeight;
  o.channels = alpha ? 4 : 3;
  if (!alpha && IsExtension(ext, ".bmp"))
    o.type = img::kTypeBmp, o.dpm = DotsPerMetre(dpi);
  else if (IsExtension(ext, ".png"))
    o.type = img::kTypePng, o.dpm = DotsPerMetre(dpi);
  else if (!alpha && IsExtension(ext, ".jpg"))
    o.type = img::kTypeJpeg, o.dpi = dpi;
  else if (alpha && IsExtension(ext, ".tga"))
    o.type = img::kTypeTga;
  else if (alpha && IsExtension(ext, ".tif"))
    o.type = img::kTypeTiff, o.dpi = dpi;
  o.quality = 97;
  o.fullChroma = true;
  o.deflate = true;
  return o;
}

void SavePage(const char* fileName, const char* ext, int32_t dpi, bool alpha) {
  const int32_t w = Engine().core.pageWidth, h = Engine().core.pageHeight;
  if (fileName == nullptr || !img::SizeAllowed(w, h)) Fail();
  const img::LineOptions o = PageOptions(ext, dpi, alpha);
  if (o.type == img::kTypeUnknown) {
    // Other extensions: the destination is opened and closed, nothing written.
    img::FileOut f(fileName);
    if (!f.Close()) Fail();
    return;
  }
  std::unique_ptr<uint16_t, BlockFree> row64(core::x_NewShortUndoReduce(int64_t(w) * 4));
  std::unique_ptr<uint8_t, BlockFree> row8(core::x_NewCharUndoReduce(int64_t(w) * o.channels));
  if (!row64 || !row8) return;
  auto writer = img::OpenLineWriter(fileName, o);
  if (!writer) Fail();
  const bool bottomUp = o.type == img::kTypeBmp;  // BMP files store the last row first
  for (int32_t i = 0; i < h; ++i) {
    const int32_t y = bottomUp ? h - 1 - i : i;
    compositing::MergeRect(row64.get(), 0, y, w, 1);
    if (alpha)
      core::GetRGBA32FromRGBA64Rect(row8.get(), w * 4, row64.get(), w * 8, 0, 0, w, 1);
    else
      core::GetRGB24FromRGBA64Rect(row8.get(), w * 3, row64.get(), w * 8, 0, 0, w, 1);
    if (!writer->Next(row8.get())) break;
  }
  if (!writer->Finish()) Fail();
}

}  // namespace

void SavePageToFileRGB24(const char* fileName, const char* ext, int32_t dpi) {
  SavePage(fileName, ext, dpi, false);
}

void SavePageToFileRGB32(const char* fileName, const char* ext, int32_t dpi) {
  SavePage(fileName, ext, dpi, true);
}

}  // namespace crv::interchange
