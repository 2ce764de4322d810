// BMP: reads 1/4/8-bit palette, 16/24/32-bit files (BI_RGB, BI_BITFIELDS),
// bottom-up or top-down; writes 24-bit bottom-up with a resolution in metres.
#include <cstring>
#include <vector>

#include "platform/imaging/file_bytes.h"
#include "platform/imaging/file_image.h"

namespace crv::platform::imaging {

namespace {

constexpr uint32_t kBiRgb = 0, kBiBitfields = 3;

// The header fields the readers share, filled by ParseInfo from either header layout.
struct BmpInfo {
  uint32_t dataOffset, headerSize;
  int64_t width, height;  // height > 0: bottom-up
  uint32_t bpp, compression, colours;
  // Red, green, blue, alpha. A zero alpha mask means the file stores no alpha.
  uint32_t masks[4];
  int32_t xppm;
};

// Validates the header alone. Whether the bit depth is supported, and whether palette and pixels
// lie inside the file, is left to the callers.
bool ParseInfo(const ByteSpan& b, BmpInfo& i) {
  // 26 bytes cover the 14-byte file header and the 12-byte core header, so the core branch needs
  // no further range check.
  if (b.size < 26 || b.data[0] != 'B' || b.data[1] != 'M') return false;
  i.dataOffset = b.LE32(10);
  i.headerSize = b.LE32(14);
  if (i.headerSize == 12) {  // OS/2 core header
    i.width = b.LE16(18);
    i.height = int16_t(b.LE16(20));
    i.bpp = b.LE16(24);
    i.compression = kBiRgb;
    i.colours = 0;
    i.xppm = 0;
  } else if (i.headerSize >= 40 && b.Has(14, i.headerSize)) {
    i.width = int32_t(b.LE32(18));
    i.height = int32_t(b.LE32(22));
    i.bpp = b.LE16(28);
    i.compression = b.LE32(30);
    i.xppm = int32_t(b.LE32(38));
    i.colours = b.LE32(46);
  } else {
    return false;
  }
  // Defaults for files without their own masks: 8 bits per colour, or 5-5-5 at 16 bits per pixel.
  i.masks[0] = 0x00FF0000u, i.masks[1] = 0x0000FF00u, i.masks[2] = 0x000000FFu, i.masks[3] = 0;
  if (i.bpp == 16) i.masks[0] = 0x7C00, i.masks[1] = 0x03E0, i.masks[2] = 0x001F;
  if (i.compression == kBiBitfields) {
    // Headers of 52 bytes or more contain the masks at offset 54; shorter ones have them right
    // after the header, which for the 40-byte header is also 14 + 40 = 54.
    const size_t at = i.headerSize >= 52 ? 54 : 14 + i.headerSize;
    if (!b.Has(at, 12)) return false;
    for (int k = 0; k < 3; ++k) i.masks[k] = b.LE32(at + 4 * k);
    // The alpha mask occupies bytes 66 to 69, inside the header only when that is at least 56
    // bytes long (14 + 56 = 70).
    if (i.headerSize >= 56) i.masks[3] = b.LE32(66);
  } else if (i.bpp == 32 && i.headerSize >= 56) {
    i.masks[3] = b.LE32(66);
  }
  // INT32_MIN is refused because the callers negate a top-down height, and its positive value does
  // not fit in 32 bits.
  return i.width > 0 && i.height != 0 && i.height != INT32_MIN;
}

// Extracts a channel under a bit mask scaled to 8 bits.
uint8_t MaskedChannel(uint32_t v, uint32_t mask) {
  // An absent channel reads as full, which for alpha means opaque.
  if (mask == 0) return 255;
  int shift = 0;
  while (!(mask & 1)) mask >>= 1, ++shift;
  // Counts the run of set bits from the lowest one. The limit of 32 stops a full mask from being
  // shifted by its whole width.
  int bits = 0;
  while (bits < 32 && ((mask >> bits) & 1)) ++bits;
  const uint64_t top = (uint64_t(1) << bits) - 1;
  const uint64_t x = (uint64_t(v) >> shift) & top;
  // Wide channels drop their low bits and narrow ones are stretched so the maximum reaches 255: in
  // 5 bits, 31 gives 255 and 16 gives 4080 / 31 = 131.
  return uint8_t(bits >= 8 ? x >> (bits - 8) : (x * 255) / top);
}

}  // namespace

// Needs only a valid header, so a file with truncated pixel data still reports its size. Without a
// positive resolution, the resolution and unit in h stay as they were.
bool ReadHeaderBmp(const Source& s, Header& h) {
  BmpInfo i{};
  if (!ParseInfo(ByteSpan{s.data.data(), s.data.size()}, i)) return false;
  h.width = int32_t(i.width);
  h.height = int32_t(i.height < 0 ? -i.height : i.height);
  if (i.xppm > 0) {
    h.resolution = uint32_t(i.xppm);
    h.unit = 2;
  }
  return true;
}

bool ReadBmp(const Source& s, int32_t channels, Image& out) {
  const ByteSpan b{s.data.data(), s.data.size()};
  BmpInfo i{};
  if (!ParseInfo(b, i)) return false;
  const bool bottomUp = i.height > 0;
  const int64_t w = i.width, h = bottomUp ? i.height : -i.height;
  if (!SizeAllowed(w, h)) return false;
  const bool palette = i.bpp == 1 || i.bpp == 4 || i.bpp == 8;
  if (!palette && i.bpp != 16 && i.bpp != 24 && i.bpp != 32) return false;
  // Bit masks are accepted for 16 and 32 bits only; run-length coded files are refused.
  if (i.compression != kBiRgb && !(i.compression == kBiBitfields && (i.bpp == 16 || i.bpp == 32)))
    return false;
  // Stored rows are padded to 4 bytes: 5 pixels at 24 bits are 120 bits, giving a stride of 16
  // bytes for 15 bytes of data.
  const size_t stride = ((size_t(w) * i.bpp + 31) / 32) * 4;
  // Checks the entire pixel block once, before allocating, so the loops below can read without
  // testing each access.
  if (!b.Has(i.dataOffset, stride * size_t(h))) return false;
  // Zeroed with all 256 entries, so an index beyond the file's palette stays in bounds and shows
  // black.
  uint8_t pal[256][3] = {};
  if (palette) {
    const size_t entry = i.headerSize == 12 ? 3 : 4;
    size_t count = i.colours ? i.colours : (size_t(1) << i.bpp);
    if (count > 256) return false;
    const size_t at = 14 + i.headerSize;
    // A palette cut off by the end of the file ends the loop early and leaves the rest black.
    // Entries are stored blue first, hence the 2 - c.
    for (size_t k = 0; k < count && b.Has(at + k * entry, 3); ++k)
      for (int c = 0; c < 3; ++c) pal[k][c] = b.data[at + k * entry + 2 - c];
  }
  if (!out.Allocate(w, h, channels)) return false;
  const bool alpha32 = i.bpp == 32 && i.masks[3] != 0;
  for (int64_t y = 0; y < h; ++y) {
    // Output rows run top to bottom, so a bottom-up file is read from its last stored row: with h
    // = 3, y = 0 takes row 2.
    const uint8_t* src = b.data + i.dataOffset + stride * size_t(bottomUp ? h - 1 - y : y);
    uint8_t* d = out.Row(int32_t(y));
    for (int64_t x = 0; x < w; ++x, d += channels) {
      uint8_t r, g, bl, a = 255;
      if (palette) {
        const size_t bit = size_t(x) * i.bpp;
        // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 starts at bit 12: byte 1,
        // shift 8 - 4 - 4 = 0, the low half.
        const uint32_t idx = (src[bit / 8] >> (8 - i.bpp - bit % 8)) & ((1u << i.bpp) - 1);
        r = pal[idx][0], g = pal[idx][1], bl = pal[idx][2];
      } else if (i.bpp == 24) {
        bl = src[x * 3], g = src[x * 3 + 1], r = src[x * 3 + 2];
      } else {
        const uint32_t v = i.bpp == 16 ? uint32_t(src[x * 2] | src[x * 2 + 1] << 8)
                                       : uint32_t(src[x * 4]) | uint32_t(src[x * 4 + 1]) << 8 |
                                             uint32_t(src[x * 4 + 2]) << 16 |
                                             uint32_t(src[x * 4 + 3]) << 24;
        r = MaskedChannel(v, i.masks[0]);
        g = MaskedChannel(v, i.masks[1]);
        bl = MaskedChannel(v, i.masks[2]);
        if (alpha32) a = MaskedChannel(v, i.masks[3]);
      }
      d[0] = r, d[1] = g, d[2] = bl;
      if (channels == 4) d[3] = a;
    }
  }
  return true;
}

// Returns the depth as the header states it, even one ReadBmp would refuse; 0 means the header did
// not parse.
int32_t BmpBitCount(const Source& s) {
  BmpInfo i{};
  return ParseInfo(ByteSpan{s.data.data(), s.data.size()}, i) ? int32_t(i.bpp) : 0;
}

// Keeps the indices instead of resolving them to colours. paletteRGB needs room for 768 bytes,
// since up to 256 entries are written.
bool ReadBmpIndexed(const Source& s, Image& indices, uint8_t* paletteRGB, int32_t& colours) {
  const ByteSpan b{s.data.data(), s.data.size()};
  BmpInfo i{};
  if (!ParseInfo(b, i) || (i.bpp != 1 && i.bpp != 4 && i.bpp != 8) || i.compression != kBiRgb)
    return false;
  const bool bottomUp = i.height > 0;
  const int64_t w = i.width, h = bottomUp ? i.height : -i.height;
  if (!SizeAllowed(w, h)) return false;
  const size_t stride = ((size_t(w) * i.bpp + 31) / 32) * 4;
  if (!b.Has(i.dataOffset, stride * size_t(h))) return false;
  const size_t count = i.colours ? i.colours : (size_t(1) << i.bpp);
  const size_t entry = i.headerSize == 12 ? 3 : 4, at = 14 + i.headerSize;
  // Stricter than ReadBmp: a palette that does not lie completely inside the file fails the read.
  if (count > 256 || !b.Has(at, count * entry)) return false;
  for (size_t k = 0; k < count; ++k)
    for (int c = 0; c < 3; ++c) paletteRGB[k * 3 + c] = b.data[at + k * entry + 2 - c];
  // Palette and count are already written if the allocation below fails, so false does not mean
  // the outputs are unchanged.
  colours = int32_t(count);
  if (!indices.Allocate(w, h, 1)) return false;
  for (int64_t y = 0; y < h; ++y) {
    const uint8_t* src = b.data + i.dataOffset + stride * size_t(bottomUp ? h - 1 - y : y);
    uint8_t* d = indices.Row(int32_t(y));
    for (int64_t x = 0; x < w; ++x) {
      const size_t bit = size_t(x) * i.bpp;
      const uint32_t idx = (src[bit / 8] >> (8 - i.bpp - bit % 8)) & ((1u << i.bpp) - 1);
      // An index past the palette shows its first entry.
      d[x] = uint8_t(idx < count ? idx : 0);
    }
  }
  return true;
}

namespace {

// Rows arrive last image row first, the order a bottom-up file stores them.
class BmpLineWriter final : public LineWriter {
 public:
  BmpLineWriter(const char* fileName, const LineOptions& o)
      : file_(fileName), o_(o), stride_(((size_t(o.width) * 3 + 3) / 4) * 4), line_(stride_, 0) {
    if (!file_.Open()) return;
    const uint64_t image = uint64_t(stride_) * uint64_t(o.height);
    const uint64_t total = 54 + image;
    file_.Put("BM", 2);
    // The size fields hold 32 bits; a larger total or image size is written as 0.
    file_.LE32(total > 0xFFFFFFFFu ? 0 : uint32_t(total));
    file_.LE32(0);
    file_.LE32(54);
    file_.LE32(40);
    file_.LE32(uint32_t(o.width));
    // A positive height marks the file as bottom-up, matching the order in which Next receives
    // rows.
    file_.LE32(uint32_t(o.height));
    file_.LE16(1);
    file_.LE16(24);
    file_.LE32(kBiRgb);
    file_.LE32(image > 0xFFFFFFFFu ? 0 : uint32_t(image));
    file_.LE32(uint32_t(o.dpm));
    file_.LE32(uint32_t(o.dpm));
    file_.LE32(0);
    file_.LE32(0);
  }
  bool Open() const { return file_.Open(); }
  bool Next(const uint8_t* row) override {
    if (rows_ >= o_.height) return false;
    for (int32_t x = 0; x < o_.width; ++x) {
      // Swaps red and blue into line_, leaving the caller's row alone. The padding past width * 3
      // is not touched and keeps its initial zeros.
      line_[size_t(x) * 3] = row[size_t(x) * 3 + 2];
      line_[size_t(x) * 3 + 1] = row[size_t(x) * 3 + 1];
      line_[size_t(x) * 3 + 2] = row[size_t(x) * 3];
    }
    file_.Put(line_.data(), stride_);
    ++rows_;
    return file_.Ok();
  }
  // Closing comes first so that the file is closed even when too few rows arrived, which then
  // returns false.
  bool Finish() override { return file_.Close() && rows_ == o_.height; }

 private:
  FileOut file_;
  LineOptions o_;
  // Must stay declared before line_, whose constructor argument is this value.
  size_t stride_;
  std::vector<uint8_t> line_;
  int32_t rows_ = 0;
};

}  // namespace

std::unique_ptr<LineWriter> OpenBmpLineWriter(const char* fileName, const LineOptions& o) {
  // Tested before the writer is built, because its constructor already writes the header.
  if (o.channels != 3) return nullptr;
  auto w = std::make_unique<BmpLineWriter>(fileName, o);
  if (!w->Open()) return nullptr;
  return w;
}

bool WriteBmp24(const char* fileName, const uint8_t* rgb, int32_t w, int32_t h, int32_t dpm) {
  LineOptions o;
  o.type = kTypeBmp;
  o.width = w;
  o.height = h;
  o.channels = 3;
  o.dpm = dpm;
  return WriteLines(fileName, o, rgb);
}

}  // namespace crv::platform::imaging
