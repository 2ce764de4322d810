// PSD: reads the flat composite of 8-bit RGB (and greyscale) files, raw or
// PackBits; writes a flat 24-bit RGB file with raw planar data.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/imaging/file_bytes.h"
#include "platform/imaging/file_image.h"
#include "platform/imaging/file_limits.h"

namespace crv::platform::imaging {

namespace {

// Reads the merged image of a PSD file and writes flat RGB ones. Both readers start from one
// parse, which steps over the variable-length sections and records where the resources and the
// pixel data begin. The header read then searches the resource blocks for the resolution, while
// the full read unpacks whole planes into a buffer and interleaves them into the output. The
// writer emits a fixed header, empty sections and three raw planes.
struct PsdInfo {
  int64_t width, height;
  int channels, depth, mode;
  size_t resources, resourcesSize, imageData;
};

bool ParsePsd(const ByteSpan& b, PsdInfo& p) {
  if (b.size < 26 || std::memcmp(b.data, "8BPS", 4) != 0 || b.BE16(4) != 1) return false;
  p.channels = b.BE16(12);
  p.height = b.BE32(14);
  p.width = b.BE32(18);
  p.depth = b.BE16(22);
  p.mode = b.BE16(24);
  size_t pos = 26;
  const uint64_t colourData = b.BE32(pos);
  // Each section starts with its 32-bit length, which is checked against the file before pos moves
  // past it.
  if (!b.Has(pos + 4, colourData)) return false;
  pos += 4 + size_t(colourData);
  const uint64_t res = b.BE32(pos);
  if (!b.Has(pos + 4, res)) return false;
  p.resources = pos + 4;
  p.resourcesSize = size_t(res);
  pos += 4 + size_t(res);
  const uint64_t layers = b.BE32(pos);
  if (!b.Has(pos + 4, layers)) return false;
  p.imageData = pos + 4 + size_t(layers);
  // The pixel data must at least hold its two-byte compression code.
  return b.Has(p.imageData, 2);
}

}  // namespace

bool ReadHeaderPsd(const Source& s, Header& h) {
  const ByteSpan b{s.data.data(), s.data.size()};
  PsdInfo p{};
  if (!ParsePsd(b, p)) return false;
  // Capped because a 32-bit size above INT32_MAX would turn negative in the header.
  h.width = int32_t(std::min<int64_t>(p.width, INT32_MAX));
  h.height = int32_t(std::min<int64_t>(p.height, INT32_MAX));
  // Resource blocks: "8BIM", id, padded Pascal name, size, padded data.
  size_t pos = p.resources;
  const size_t end = p.resources + p.resourcesSize;
  while (pos + 12 <= end && std::memcmp(b.data + pos, "8BIM", 4) == 0) {
    const uint16_t id = b.BE16(pos + 4);
    // The length byte counts as part of the name, and the total is rounded up to even: an empty
    // name takes 2 bytes, a four-letter one 6.
    size_t name = 1 + b.U8(pos + 6);
    name += name & 1;
    const size_t sizeAt = pos + 6 + name;
    if (sizeAt + 4 > end) break;
    const size_t size = b.BE32(sizeAt);
    const size_t data = sizeAt + 4;
    // data is at most end after the check above, so the subtraction cannot wrap.
    if (size > end - data) break;
    if (id == 0x03ED && size >= 16) {
      // hRes is 16.16 fixed pixels per inch; the unit only selects the display.
      h.resolution = b.BE32(data) >> 16;
      h.unit = 2;
    }
    // Odd-sized data has a padding byte: 5 bytes take up 6.
    pos = data + size + (size & 1);
  }
  return true;
}

bool ReadPsd(const Source& s, int32_t channels, Image& out) {
  const ByteSpan b{s.data.data(), s.data.size()};
  PsdInfo p{};
  if (!ParsePsd(b, p) || p.depth != 8 || !SizeAllowed(p.width, p.height)) return false;
  // Mode 3 is RGB and 1 is greyscale; other modes give 0 and are refused.
  const int needed = p.mode == 3 ? 3 : p.mode == 1 ? 1 : 0;
  if (needed == 0 || p.channels < needed || p.channels > 56) return false;
  const int planes = std::min(p.channels, needed + 1);  // colour plus the first extra (alpha)
  const size_t w = size_t(p.width), h = size_t(p.height);
  const uint16_t compression = b.BE16(p.imageData);
  // Raw planes, or PackBits rows after a table of row lengths.
  const int64_t data = int64_t(b.size) - int64_t(p.imageData) - 2;
  const int64_t planeBytes = int64_t(w * h) * planes;
  if (!CanHold(data, compression == 0 ? 1 : kPackBitsMaxRatio, planeBytes)) return false;
  std::vector<uint8_t> plane(w * h * size_t(planes));
  size_t pos = p.imageData + 2;
  if (compression == 0) {
    if (!b.Has(pos, plane.size())) return false;
    std::memcpy(plane.data(), b.data + pos, plane.size());
  } else if (compression == 1) {
    const size_t counts = pos;
    // The length table covers all channels in the file, including those not read. With 5 channels
    // and 100 rows it takes 1000 bytes, though only 4 planes are unpacked.
    pos += size_t(p.channels) * h * 2;
    if (!b.Has(counts, size_t(p.channels) * h * 2)) return false;
    for (size_t row = 0; row < size_t(planes) * h; ++row) {
      const size_t len = b.BE16(counts + row * 2);
      if (!b.Has(pos, len)) return false;
      uint8_t* d = plane.data() + row * w;
      size_t in = 0, n = 0;
      while (in < len && n < w) {
        // The signed control byte c copies c + 1 literals when it is 0 or more, and repeats the
        // next byte 1 - c times when negative, so -2 means 3 copies. -128 does nothing.
        const int8_t c = int8_t(b.data[pos + in++]);
        if (c >= 0) {
          // Limited by both the room left in the row and the input left for it, so a bad count
          // cannot leave either.
          const size_t k = std::min<size_t>(size_t(c) + 1, std::min(w - n, len - in));
          std::memcpy(d + n, b.data + pos + in, k);
          n += k;
          in += size_t(c) + 1;
        } else if (c != -128) {
          if (in >= len) break;
          const size_t k = std::min<size_t>(size_t(1 - c), w - n);
          std::memset(d + n, b.data[pos + in++], k);
          n += k;
        }
      }
      // A row that unpacks to fewer than w bytes fails the whole read.
      if (n < w) return false;
      // Moves on by the stored length, not by what was consumed, so spare bytes at the end of a
      // row do not shift the next one.
      pos += len;
    }
  } else {
    return false;
  }
  if (!out.Allocate(p.width, p.height, channels)) return false;
  const size_t n = w * h;
  uint8_t* d = out.pixels.get();
  // Walks the pixels without asking for each row, which relies on rows lying back to back with no
  // padding.
  for (size_t i = 0; i < n; ++i, d += channels) {
    // Greyscale has one colour plane, which is copied to all three channels.
    for (int c = 0; c < 3; ++c) d[c] = plane[size_t(needed == 3 ? c : 0) * n + i];
    if (channels == 4) d[3] = planes > needed ? plane[size_t(needed) * n + i] : 255;
  }
  return true;
}

bool WritePsd24(const char* fileName, const uint8_t* rgb, int32_t w, int32_t h) {
  // 30000 is the largest side a version 1 PSD file allows.
  if (rgb == nullptr || !SizeAllowed(w, h) || w > 30000 || h > 30000) return false;
  FileOut f(fileName);
  if (!f.Open()) return false;
  f.Put("8BPS", 4);
  f.BE16(1);
  f.Zeros(6);
  f.BE16(3);
  f.BE32(uint32_t(h));
  f.BE32(uint32_t(w));
  f.BE16(8);
  f.BE16(3);  // RGB
  f.BE32(0);  // colour mode data
  f.BE32(0);  // image resources
  f.BE32(0);  // layer and mask information
  f.BE16(0);  // raw image data, planar
  std::vector<uint8_t> line(static_cast<size_t>(w));
  // Each plane is stored whole before the next, so the image is walked three times, once per
  // channel.
  for (int c = 0; c < 3; ++c)
    for (int32_t y = 0; y < h; ++y) {
      const uint8_t* row = rgb + size_t(y) * size_t(w) * 3;
      for (int32_t x = 0; x < w; ++x) line[size_t(x)] = row[size_t(x) * 3 + c];
      f.Put(line.data(), line.size());
    }
  return f.Close();
}

}  // namespace crv::platform::imaging
