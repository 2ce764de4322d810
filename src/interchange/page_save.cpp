// Page writers: the composite of all visible layers, row by row, into a line
// writer. Rows are composited a band at a time on the row pool (each row by
// MergeRect(row, 0, y, pageWidth, 1)) and handed to the writer in file order.
// Memory beyond the page: one band of RGBA64 and 8-bit rows and the writer's
// own buffer.
#include <algorithm>
#include <memory>

#include "compositing/merge.h"
#include "core/alloc.h"
#include "core/engine_state.h"
#include "core/row_pool.h"
#include "core/transfer.h"
#include "interchange/image_files.h"
#include "interchange/new_rgba.h"
#include "platform/imaging/file_bytes.h"
#include "platform/imaging/file_image.h"

namespace crv::interchange {

namespace img = crv::platform::imaging;

namespace {

constexpr int32_t kBandRows = 64;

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
  const int32_t band = std::min(h, kBandRows);
  const int64_t rowBytes = int64_t(w) * o.channels;
  std::unique_ptr<uint16_t, BlockFree> rows64(core::x_NewShortUndoReduce(int64_t(w) * 4 * band));
  std::unique_ptr<uint8_t, BlockFree> rows8(core::x_NewCharUndoReduce(rowBytes * band));
  if (!rows64 || !rows8) return;
  auto writer = img::OpenLineWriter(fileName, o);
  if (!writer) Fail();
  const bool bottomUp = o.type == img::kTypeBmp;  // BMP files store the last row first
  bool ok = true;
  for (int32_t first = 0; ok && first < h; first += band) {
    const int32_t n = std::min(band, h - first);
    // Row r of the band (file row first + r) is written only by its worker.
    core::ParallelRows(n, 1, [&](int32_t r0, int32_t r1) {
      for (int32_t r = r0; r < r1; ++r) {
        const int32_t i = first + r, y = bottomUp ? h - 1 - i : i;
        uint16_t* row64 = rows64.get() + int64_t(r) * w * 4;
        uint8_t* row8 = rows8.get() + rowBytes * r;
        compositing::MergeRect(row64, 0, y, w, 1);
        if (alpha)
          core::GetRGBA32FromRGBA64Rect(row8, w * 4, row64, w * 8, 0, 0, w, 1);
        else
          core::GetRGB24FromRGBA64Rect(row8, w * 3, row64, w * 8, 0, 0, w, 1);
      }
    });
    for (int32_t r = 0; ok && r < n; ++r) ok = writer->Next(rows8.get() + rowBytes * r);
  }
  if (!writer->Finish() || !ok) Fail();
}

}  // namespace

void SavePageToFileRGB24(const char* fileName, const char* ext, int32_t dpi) {
  SavePage(fileName, ext, dpi, false);
}

void SavePageToFileRGB32(const char* fileName, const char* ext, int32_t dpi) {
  SavePage(fileName, ext, dpi, true);
}

}  // namespace crv::interchange
