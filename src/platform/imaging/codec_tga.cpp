// TGA: reads 24/32-bit true-colour, raw or run-length, either origin; writes
// 32-bit raw top-down (descriptor: 8 alpha bits, top-left origin).
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/imaging/file_bytes.h"
#include "platform/imaging/file_image.h"
#include "platform/imaging/file_limits.h"

namespace crv::platform::imaging {

bool ReadTga(const Source& s, int32_t channels, Image& out) {
  const ByteSpan b{s.data.data(), s.data.size()};
  // The fixed header takes 18 bytes, and byte 1 must be 0 (no colour map), so no palette lies
  // between the header and the pixels.
  if (b.size < 18 || b.U8(1) != 0) return false;
  const uint8_t type = b.U8(2), bpp = b.U8(16), desc = b.U8(17);
  if ((type != 2 && type != 10) || (bpp != 24 && bpp != 32)) return false;
  const int64_t w = b.LE16(12), h = b.LE16(14);
  const size_t px = bpp / 8;
  // An image ID of up to 255 bytes, its length in byte 0, sits between the header and the pixels.
  // pos may already lie past the end of a short file; the Has checks below stop any read there.
  size_t pos = 18 + b.U8(0);
  // Raw pixels, or run-length packets of one byte and a pixel for 128 pixels.
  const int64_t data = int64_t(b.size) - int64_t(pos);
  // This runs before Allocate, so a tiny file cannot claim a huge image. With 1000 data bytes at
  // 32 bits, a packet is 5 bytes, so at most 200 * 128 = 25600 pixels pass.
  const bool fits = type == 2 ? CanHold(data, 1, w * h * int64_t(px))
                              : CanHold(data / int64_t(1 + px), 128, w * h);
  if (!SizeAllowed(w, h) || !fits || !out.Allocate(w, h, channels)) return false;
  const bool topDown = desc & 0x20;
  // The low four descriptor bits count the alpha bits. When they are 0 the fourth byte is not
  // alpha, and put writes 255 instead.
  const bool alpha = bpp == 32 && (desc & 0x0F) != 0;
  const int64_t total = w * h;
  int64_t i = 0;
  // Stores the file's next pixel, swapping B, G, R to R, G, B. Row and column come from the
  // running index i, so a packet may cross a row end. Bottom-up with w = 4 and h = 4, i = 6 gives
  // y = 1, x = 2 and lands in row 2.
  auto put = [&](const uint8_t* p) {
    const int64_t y = i / w, x = i % w;
    uint8_t* d = out.Row(int32_t(topDown ? y : h - 1 - y)) + size_t(x) * channels;
    d[0] = p[2], d[1] = p[1], d[2] = p[0];
    if (channels == 4) d[3] = alpha ? p[3] : 255;
    ++i;
  };
  while (i < total) {
    if (type == 2) {
      if (!b.Has(pos, px)) return false;
      put(b.data + pos);
      pos += px;
      continue;
    }
    if (!b.Has(pos, 1)) return false;
    const uint8_t head = b.data[pos++];
    // The low seven bits hold the count less one: 0x83 is a run of 4. Capping it at the pixels
    // left keeps a long last packet from writing beyond the image.
    const int64_t count = std::min<int64_t>((head & 0x7F) + 1, total - i);
    if (head & 0x80) {
      if (!b.Has(pos, px)) return false;
      for (int64_t k = 0; k < count; ++k) put(b.data + pos);
      pos += px;
    } else {
      if (!b.Has(pos, px * size_t(count))) return false;
      for (int64_t k = 0; k < count; ++k, pos += px) put(b.data + pos);
    }
  }
  return true;
}

namespace {

// Writes the header on construction, one row per Next and the footer in Finish. line_ is reused
// for each row, so the caller's pixels are not changed by the channel swap.
class TgaLineWriter final : public LineWriter {
 public:
  TgaLineWriter(const char* fileName, const LineOptions& o)
      : file_(fileName), o_(o), line_(size_t(o.width) * 4) {
    if (!file_.Open()) return;
    const uint8_t head[18] = {0,
                              0,
                              2,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              0,
                              uint8_t(o.width),
                              uint8_t(o.width >> 8),
                              uint8_t(o.height),
                              uint8_t(o.height >> 8),
                              32,
                              0x28};
    file_.Put(head, 18);
  }
  bool Open() const { return file_.Open(); }
  bool Next(const uint8_t* row) override {
    if (rows_ >= o_.height) return false;
    for (int32_t x = 0; x < o_.width; ++x) {
      const uint8_t* p = row + size_t(x) * 4;
      uint8_t* d = &line_[size_t(x) * 4];
      d[0] = p[2], d[1] = p[1], d[2] = p[0], d[3] = p[3];
    }
    file_.Put(line_.data(), line_.size());
    ++rows_;
    return file_.Ok();
  }
  bool Finish() override {
    // The version 2 footer: no extension or developer area.
    file_.LE32(0);
    file_.LE32(0);
    // These are 17 characters and the explicit NUL; the literal's own terminator is not written.
    file_.Put("TRUEVISION-XFILE.\0", 18);
    // Close comes first in the condition, so the file is closed even when rows are missing.
    return file_.Close() && rows_ == o_.height;
  }

 private:
  FileOut file_;
  LineOptions o_;
  std::vector<uint8_t> line_;
  int32_t rows_ = 0;
};

}  // namespace

std::unique_ptr<LineWriter> OpenTgaLineWriter(const char* fileName, const LineOptions& o) {
  // The header stores each dimension in two bytes, so a larger one would be cut to its low 16
  // bits.
  if (o.channels != 4 || o.width > 65535 || o.height > 65535) return nullptr;
  auto w = std::make_unique<TgaLineWriter>(fileName, o);
  if (!w->Open()) return nullptr;
  return w;
}

bool WriteTga32(const char* fileName, const uint8_t* rgba, int32_t w, int32_t h) {
  LineOptions o;
  o.type = kTypeTga;
  o.width = w;
  o.height = h;
  o.channels = 4;
  return WriteLines(fileName, o, rgba);
}

}  // namespace crv::platform::imaging
