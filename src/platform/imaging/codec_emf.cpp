// EMF: a picture record of the image (one EMR_STRETCHDIBITS with a 24-bit DIB)
// and a renderer for files made of such records, scaled into the target size.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/imaging/file_bytes.h"
#include "platform/imaging/file_image.h"

namespace crv::platform::imaging {

namespace {

constexpr uint32_t kEmrHeader = 1, kEmrEof = 14, kEmrStretchDIBits = 81;
constexpr uint32_t kHeaderSize = 108, kStretchSize = 80, kBmiSize = 40;

// Right and bottom belong to the rectangle, so its width is right - left + 1.
struct Rect {
  int32_t left, top, right, bottom;
};

// Draws one STRETCHDIBITS record (24/32-bit BI_RGB) by nearest sampling.
void DrawStretch(const ByteSpan& r, const Rect& bounds, Image& out) {
  // r covers a single record and its offsets count from the record's start, so the Has checks
  // below keep reads inside that record.
  if (r.size < kStretchSize) return;
  const int32_t xDest = int32_t(r.LE32(24)), yDest = int32_t(r.LE32(28));
  const int32_t xSrc = int32_t(r.LE32(32)), ySrc = int32_t(r.LE32(36));
  const int32_t cxSrc = int32_t(r.LE32(40)), cySrc = int32_t(r.LE32(44));
  const uint32_t offBmi = r.LE32(48), cbBmi = r.LE32(52), offBits = r.LE32(56), cbBits = r.LE32(60);
  const int32_t cxDest = int32_t(r.LE32(72)), cyDest = int32_t(r.LE32(76));
  if (cbBmi < kBmiSize || !r.Has(offBmi, kBmiSize) || !r.Has(offBits, cbBits)) return;
  const int64_t bw = int32_t(r.LE32(offBmi + 4)), bhRaw = int32_t(r.LE32(offBmi + 8));
  const uint32_t bpp = r.LE16(offBmi + 14), comp = r.LE32(offBmi + 16);
  // A negative height marks a top-down bitmap. Negating in 64 bits is sound even for INT32_MIN.
  const int64_t bh = bhRaw < 0 ? -bhRaw : bhRaw;
  if (!SizeAllowed(bw, bh) || (bpp != 24 && bpp != 32) || comp != 0) return;
  const size_t stride = ((size_t(bw) * bpp + 31) / 32) * 4;
  if (stride * size_t(bh) > cbBits) return;
  // The source rectangle must lie wholly inside the bitmap; this keeps sx and sy below in range
  // without further tests.
  if (cxSrc <= 0 || cySrc <= 0 || cxDest <= 0 || cyDest <= 0 || xSrc < 0 || ySrc < 0 ||
      int64_t(xSrc) + cxSrc > bw || int64_t(ySrc) + cySrc > bh)
    return;
  const int64_t lw = int64_t(bounds.right) - bounds.left + 1;
  const int64_t lh = int64_t(bounds.bottom) - bounds.top + 1;
  if (lw <= 0 || lh <= 0) return;
  // Target span of the record in output pixels: (v - bounds.left) * W / lw.
  const int64_t x0 = (int64_t(xDest) - bounds.left) * out.width / lw;
  // Maps the far edge itself rather than a scaled width, so neighbouring records meet without a
  // gap. With bounds 0 to 99 and 50 output pixels, x 10 with width 20 covers 5 to 15, and a record
  // at 30 starts at 15.
  const int64_t x1 = (int64_t(xDest) + cxDest - bounds.left) * out.width / lw;
  const int64_t y0 = (int64_t(yDest) - bounds.top) * out.height / lh;
  const int64_t y1 = (int64_t(yDest) + cyDest - bounds.top) * out.height / lh;
  // A record that shrinks to nothing is skipped, which also rules out a zero divisor in the
  // sampling below.
  if (x1 <= x0 || y1 <= y0) return;
  const uint8_t* bits = r.data + offBits;
  // Clips to the output, yet y - y0 still counts from the unclipped edge, so a partly hidden
  // picture isn't shifted.
  for (int64_t y = std::max<int64_t>(y0, 0); y < std::min<int64_t>(y1, out.height); ++y) {
    // With 4 source rows on 8 output rows, offset 5 reads row 2 and offset 7 reads row 3, never
    // row 4.
    const int64_t sy = ySrc + (y - y0) * cySrc / (y1 - y0);  // top-down source row
    const int64_t fileRow = bhRaw < 0 ? sy : bh - 1 - sy;
    const uint8_t* srow = bits + size_t(fileRow) * stride;
    uint8_t* d = out.Row(int32_t(y));
    for (int64_t x = std::max<int64_t>(x0, 0); x < std::min<int64_t>(x1, out.width); ++x) {
      const int64_t sx = xSrc + (x - x0) * cxSrc / (x1 - x0);
      const uint8_t* p = srow + size_t(sx) * (bpp / 8);
      d[x * 3] = p[2], d[x * 3 + 1] = p[1], d[x * 3 + 2] = p[0];
    }
  }
}

}  // namespace

// Walks the records in file order and succeeds only on reaching the end record. Other types are
// skipped, and a picture DrawStretch turns down is left out without failing the call. A false
// result after the allocation can leave a partly drawn image.
bool RenderEmf(const Source& s, int32_t width, int32_t height, const uint8_t bg[3], Image& out) {
  const ByteSpan b{s.data.data(), s.data.size()};
  if (b.LE32(0) != kEmrHeader || b.size < 88 || b.LE32(40) != 0x464D4520u) return false;
  const Rect bounds{int32_t(b.LE32(8)), int32_t(b.LE32(12)), int32_t(b.LE32(16)),
                    int32_t(b.LE32(20))};
  if (!out.Allocate(width, height, 3)) return false;
  // Filled before any record is drawn, so areas no picture covers show the background.
  uint8_t* d = out.pixels.get();
  for (size_t i = 0; i < size_t(width) * size_t(height); ++i, d += 3)
    d[0] = bg[0], d[1] = bg[1], d[2] = bg[2];
  size_t pos = 0;
  while (b.Has(pos, 8)) {
    const uint32_t type = b.LE32(pos), size = b.LE32(pos + 4);
    // A size of at least 8 makes pos advance on each turn, so a zero size can't loop forever.
    if (size < 8 || (size & 3) || !b.Has(pos, size)) return false;
    if (type == kEmrStretchDIBits) DrawStretch(ByteSpan{b.data + pos, size}, bounds, out);
    if (type == kEmrEof) return true;
    pos += size;
  }
  return false;
}

bool WriteEmf24(const char* fileName, const uint8_t* rgb, int32_t w, int32_t h) {
  if (rgb == nullptr || !SizeAllowed(w, h)) return false;
  // Sizes are worked out in 64 bits and checked before the file is opened, as the format stores
  // them in 32. A 2 x 2 image has stride 8 and 16 bytes of pixels, so stretch is 136 and total
  // 264.
  const uint64_t stride = ((uint64_t(w) * 24 + 31) / 32) * 4;
  const uint64_t bitsSize = stride * uint64_t(h);
  const uint64_t stretch = kStretchSize + kBmiSize + bitsSize;
  const uint64_t total = kHeaderSize + stretch + 20;
  if (total > 0xFFFFFFF0u) return false;
  FileOut f(fileName);
  if (!f.Open()) return false;
  // Header: bounds in device pixels, frame in 0.01 mm at 96 pixels per inch.
  f.LE32(kEmrHeader);
  f.LE32(kHeaderSize);
  // Inclusive bounds, hence the - 1; RenderEmf adds it back.
  f.LE32(0), f.LE32(0), f.LE32(uint32_t(w - 1)), f.LE32(uint32_t(h - 1));
  f.LE32(0), f.LE32(0);
  // 96 pixels come to 2540 units, which is 25.4 mm.
  f.LE32(uint32_t(int64_t(w) * 2540 / 96)), f.LE32(uint32_t(int64_t(h) * 2540 / 96));
  f.LE32(0x464D4520u);  // " EMF"
  f.LE32(0x00010000u);
  f.LE32(uint32_t(total));
  f.LE32(3);  // records
  f.LE16(1);  // handles
  f.LE16(0);
  f.LE32(0), f.LE32(0), f.LE32(0);  // description, palette
  f.LE32(1920), f.LE32(1080);       // reference device in pixels
  f.LE32(508), f.LE32(286);         // and in millimetres
  f.LE32(0), f.LE32(0), f.LE32(0);  // pixel format, OpenGL
  f.LE32(508000), f.LE32(285750);   // micrometres
  // The picture: STRETCHDIBITS, SRCCOPY, a bottom-up 24-bit DIB.
  f.LE32(kEmrStretchDIBits);
  f.LE32(uint32_t(stretch));
  f.LE32(0), f.LE32(0), f.LE32(uint32_t(w - 1)), f.LE32(uint32_t(h - 1));
  f.LE32(0), f.LE32(0), f.LE32(0), f.LE32(0);
  f.LE32(uint32_t(w)), f.LE32(uint32_t(h));
  f.LE32(kStretchSize), f.LE32(kBmiSize);
  // The pixels follow the fixed part and the bitmap header, at offset 120 of the record.
  f.LE32(kStretchSize + kBmiSize), f.LE32(uint32_t(bitsSize));
  f.LE32(0);            // DIB_RGB_COLORS
  f.LE32(0x00CC0020u);  // SRCCOPY
  f.LE32(uint32_t(w)), f.LE32(uint32_t(h));
  f.LE32(kBmiSize), f.LE32(uint32_t(w)), f.LE32(uint32_t(h));
  f.LE16(1), f.LE16(24);
  f.LE32(0), f.LE32(uint32_t(bitsSize)), f.LE32(0), f.LE32(0), f.LE32(0), f.LE32(0);
  std::vector<uint8_t> line(size_t(stride), 0);
  // The positive height above announces bottom-up rows, so the last image row goes first. Padding
  // bytes in line stay zero.
  for (int32_t y = h - 1; y >= 0; --y) {
    const uint8_t* row = rgb + size_t(y) * size_t(w) * 3;
    for (int32_t x = 0; x < w; ++x)
      line[size_t(x) * 3] = row[size_t(x) * 3 + 2],
                       line[size_t(x) * 3 + 1] = row[size_t(x) * 3 + 1],
                       line[size_t(x) * 3 + 2] = row[size_t(x) * 3];
    f.Put(line.data(), line.size());
  }
  f.LE32(kEmrEof);
  f.LE32(20);
  // No palette entries, and the record's size once more as its last field.
  f.LE32(0), f.LE32(16), f.LE32(20);
  return f.Close();
}

}  // namespace crv::platform::imaging
