// PCX: reads 8-bit planes (1 plane with a 256-colour palette, or 3/4 planes
// RGB(A)), run-length coded; writes 24-bit as three planes per line.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/imaging/file_bytes.h"
#include "platform/imaging/file_image.h"
#include "platform/imaging/file_limits.h"

namespace crv::platform::imaging {

// Decodes PCX images from memory and encodes RGB pixels to PCX files. Reading checks the 128-byte
// header and asks whether the coded bytes could expand to the claimed size before it allocates
// anything. It then expands one scanline of all planes at a time and interleaves it into the
// output row. Writing splits each RGB row into three planes and codes each plane by itself, so no
// run crosses a plane.
bool ReadPcx(const Source& s, int32_t channels, Image& out) {
  const ByteSpan b{s.data.data(), s.data.size()};
  if (b.size < 128 || b.U8(0) != 0x0A || b.U8(2) != 1 || b.U8(3) != 8) return false;
  // The header stores inclusive corners, hence the + 1: 0 to 639 is 640 pixels.
  const int64_t w = int64_t(b.LE16(8)) - b.LE16(4) + 1, h = int64_t(b.LE16(10)) - b.LE16(6) + 1;
  const int planes = b.U8(65);
  const size_t bpl = b.LE16(66);
  if (!SizeAllowed(w, h) || (planes != 1 && planes != 3 && planes != 4) || bpl < size_t(w))
    return false;
  const bool palette = planes == 1;
  // The palette is the file's last 769 bytes, a 0x0C marker and 256 RGB triples; end keeps the run
  // decoder out of it.
  if (palette && (b.size < 128 + 769 || b.U8(b.size - 769) != 0x0C)) return false;
  const size_t end = palette ? b.size - 769 : b.size;
  const int64_t lines = int64_t(bpl) * planes * h;
  if (!CanHold(int64_t(end) - 128, kPcxRunMaxRatio, lines) || !out.Allocate(w, h, channels))
    return false;
  std::vector<uint8_t> line(bpl * size_t(planes));
  size_t pos = 128;
  for (int64_t y = 0; y < h; ++y) {
    size_t n = 0;
    while (n < line.size()) {
      if (pos >= end) return false;
      uint8_t v = b.data[pos++];
      size_t run = 1;
      if ((v & 0xC0) == 0xC0) {
        run = v & 0x3F;
        if (pos >= end) return false;
        v = b.data[pos++];
      }
      // A run is cut at the end of the scanline and its excess dropped. A zero count writes
      // nothing, but pos has moved on, so the loop still ends.
      run = std::min(run, line.size() - n);
      std::memset(&line[n], v, run);
      n += run;
    }
    uint8_t* d = out.Row(int32_t(y));
    for (int64_t x = 0; x < w; ++x, d += channels) {
      if (palette) {
        const uint8_t* p = b.data + b.size - 768 + size_t(line[size_t(x)]) * 3;
        d[0] = p[0], d[1] = p[1], d[2] = p[2];
      } else {
        for (int c = 0; c < 3; ++c) d[c] = line[size_t(c) * bpl + size_t(x)];
      }
      if (channels == 4) d[3] = planes == 4 ? line[3 * bpl + size_t(x)] : 255;
    }
  }
  return true;
}

bool WritePcx24(const char* fileName, const uint8_t* rgb, int32_t w, int32_t h) {
  if (rgb == nullptr || !SizeAllowed(w, h) || w > 65535 || h > 65535) return false;
  FileOut f(fileName);
  if (!f.Open()) return false;
  // For w = 5 this is 6; the sixth byte stays 0 because the x loop fills only w entries.
  const size_t bpl = size_t(w) + (w & 1);  // even bytes per plane line
  uint8_t head[128] = {};
  head[0] = 0x0A, head[1] = 5, head[2] = 1, head[3] = 8;
  head[8] = uint8_t(w - 1), head[9] = uint8_t((w - 1) >> 8);
  head[10] = uint8_t(h - 1), head[11] = uint8_t((h - 1) >> 8);
  head[12] = 72, head[14] = 72;
  head[65] = 3;
  head[66] = uint8_t(bpl), head[67] = uint8_t(bpl >> 8);
  head[68] = 1;
  f.Put(head, 128);
  std::vector<uint8_t> plane(bpl, 0), packed;
  packed.reserve(bpl * 2);
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* row = rgb + size_t(y) * size_t(w) * 3;
    for (int c = 0; c < 3; ++c) {
      for (int32_t x = 0; x < w; ++x) plane[size_t(x)] = row[size_t(x) * 3 + c];
      packed.clear();
      // Runs of up to 63; single bytes below 0xC0 stand for themselves.
      for (size_t x = 0; x < bpl;) {
        size_t run = 1;
        while (x + run < bpl && run < 63 && plane[x + run] == plane[x]) ++run;
        // Three 7s become C3 07. A lone C5 becomes C1 C5, or a reader would take it for a run
        // count.
        if (run > 1 || (plane[x] & 0xC0) == 0xC0) packed.push_back(uint8_t(0xC0 | run));
        packed.push_back(plane[x]);
        x += run;
      }
      f.Put(packed.data(), packed.size());
    }
  }
  return f.Close();
}

}  // namespace crv::platform::imaging
