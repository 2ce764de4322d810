// Sources, the type guess and the dispatch to the per-format codecs.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "platform/imaging/file_bytes.h"
#include "platform/imaging/file_image.h"

namespace crv::platform::imaging {

void Image::Reset() {
  pixels.reset();
  width = height = channels = 0;
}

bool Image::Allocate(int64_t w, int64_t h, int32_t ch) {
  // The old block goes first, so each failure below leaves an empty image, and the size fields
  // stay 0 until a block is in place.
  Reset();
  // Must precede the multiplication: within these limits w * h is at most 2^28, so bytes is at
  // most 2^30.
  if (!SizeAllowed(w, h) || ch < 1 || ch > 4) return false;
  const int64_t bytes = w * h * ch;
  if (allocator.allocate != nullptr) {
    uint8_t* block = allocator.allocate(bytes);
    if (block == nullptr) return false;
    // The release function travels inside the pointer's deleter, so changing allocator later does
    // not alter how this block is freed. A null release would mean delete[].
    pixels = std::unique_ptr<uint8_t[], ReleaseBlock>(block, ReleaseBlock{allocator.release});
  } else {
    pixels = std::unique_ptr<uint8_t[], ReleaseBlock>(new uint8_t[size_t(bytes)]);
  }
  width = int32_t(w);
  height = int32_t(h);
  channels = ch;
  return true;
}

bool OpenSource(const char* fileName, Source& out) {
  out.data.clear();
  out.type = kTypeUnknown;
  if (fileName == nullptr || fileName[0] == '\0') return false;
  FILE* f = std::fopen(fileName, "rb");
  if (!f) return false;
  struct stat st {};
  // The open stream is examined, not the path, so the answer concerns the very file being read.
  // Pipes, devices and directories are refused because their st_size does not say how much can be
  // read.
  bool ok = fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
            st.st_size <= kMaxFileBytes;
  if (ok) {
    out.data.resize(size_t(st.st_size));
    // A file that shrank after fstat gives a short count and fails, rather than leaving a tail of
    // zeros in the data.
    ok = std::fread(out.data.data(), 1, out.data.size(), f) == out.data.size();
  }
  std::fclose(f);
  if (!ok) {
    out.data.clear();
    return false;
  }
  out.type = GuessType(out.data.data(), out.data.size());
  return true;
}

// TGA has no signature: accept the header when every field is one we read.
static bool LooksLikeTga(const ByteSpan& b) {
  if (b.size < 18) return false;
  const uint8_t mapType = b.U8(1), imageType = b.U8(2), bpp = b.U8(16);
  // Only true-colour images without a colour map pass: type 2 is uncompressed, 10 is run-length
  // coded.
  if (mapType != 0 || (imageType != 2 && imageType != 10)) return false;
  if (bpp != 24 && bpp != 32) return false;
  return b.LE16(12) > 0 && b.LE16(14) > 0 && (b.U8(17) & 0xC0) == 0;
}

// Tests run from distinctive signatures down to weak ones, with TGA last because ordinary data can
// resemble its header. Each size test comes before the bytes are touched, so short input falls
// through to kTypeUnknown.
FileType GuessType(const uint8_t* data, size_t size) {
  const ByteSpan b{data, size};
  if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) return kTypePng;
  if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return kTypeJpeg;
  if (size >= 4 && (std::memcmp(data, "II*\0", 4) == 0 || std::memcmp(data, "MM\0*", 4) == 0))
    return kTypeTiff;
  if (size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0))
    return kTypeGif;
  if (size >= 4 && std::memcmp(data, "8BPS", 4) == 0) return kTypePsd;
  if (size >= 44 && b.LE32(0) == 1 && std::memcmp(data + 40, " EMF", 4) == 0) return kTypeEmf;
  if (size >= 4 && b.LE32(0) == 0x9AC6CDD7u) return kTypeWmf;  // placeable metafile
  // A metafile without the placeable prefix: the header length is counted in 16-bit words, so 9
  // stands for the 18 bytes required here.
  if (size >= 18 && (b.LE16(0) == 1 || b.LE16(0) == 2) && b.LE16(2) == 9 &&
      (b.LE16(4) == 0x0100 || b.LE16(4) == 0x0300))
    return kTypeWmf;
  if (size >= 26 && data[0] == 'B' && data[1] == 'M') return kTypeBmp;
  if (size >= 128 && data[0] == 0x0A && data[1] <= 5 && data[2] == 1) return kTypePcx;
  if (LooksLikeTga(b)) return kTypeTga;
  return kTypeUnknown;
}

bool ReadHeader(const Source& src, Header& out) {
  out = Header{};
  switch (src.type) {
    case kTypeBmp:
      return ReadHeaderBmp(src, out);
    case kTypeJpeg:
      return ReadHeaderJpeg(src, out);
    case kTypePng:
      return ReadHeaderPng(src, out);
    case kTypeTiff:
      return ReadHeaderTiff(src, out);
    case kTypePsd:
      return ReadHeaderPsd(src, out);
    // Types that have no header reader end here, with out at its defaults.
    default:
      return false;
  }
}

bool ReadImage(const Source& src, int32_t channels, Image& out) {
  out.Reset();
  if (channels != 3 && channels != 4) return false;
  bool ok = false;
  switch (src.type) {
    case kTypeBmp:
      ok = ReadBmp(src, channels, out);
      break;
    case kTypeJpeg:
      ok = ReadJpeg(src.data.data(), src.data.size(), channels, out);
      break;
    case kTypePng:
      ok = ReadPng(src, channels, out);
      break;
    case kTypeTiff:
      ok = ReadTiff(src, channels, out);
      break;
    case kTypeGif:
      ok = ReadGif(src, channels, out);
      break;
    case kTypeTga:
      ok = ReadTga(src, channels, out);
      break;
    case kTypePcx:
      ok = ReadPcx(src, channels, out);
      break;
    case kTypePsd:
      ok = ReadPsd(src, channels, out);
      break;
    // Metafiles have no pixels to decode and fail here; RenderMetafile handles them, as it needs a
    // target size and a background.
    default:
      break;
  }
  // A reader may fail after allocating, so the caller never receives a half-decoded image.
  if (!ok) out.Reset();
  return ok;
}

bool RenderMetafile(const Source& src, int32_t width, int32_t height, const uint8_t bg[3],
                    Image& out) {
  out.Reset();
  // GuessType also recognises WMF, but only EMF is drawn; the && keeps other types from reaching
  // RenderEmf.
  bool ok = src.type == kTypeEmf && RenderEmf(src, width, height, bg, out);
  if (!ok) out.Reset();
  return ok;
}

std::unique_ptr<LineWriter> OpenLineWriter(const char* fileName, const LineOptions& o) {
  // Checked before a format's writer is chosen, so a refused size never gets as far as opening the
  // destination.
  if (fileName == nullptr || !SizeAllowed(o.width, o.height)) return nullptr;
  switch (o.type) {
    case kTypePng:
      return OpenPngLineWriter(fileName, o);
    case kTypeJpeg:
      return OpenJpegLineWriter(fileName, o);
    case kTypeTiff:
      return OpenTiffLineWriter(fileName, o);
    case kTypeBmp:
      return OpenBmpLineWriter(fileName, o);
    case kTypeTga:
      return OpenTgaLineWriter(fileName, o);
    default:
      return nullptr;
  }
}

bool WriteLines(const char* fileName, const LineOptions& o, const uint8_t* px) {
  auto writer = OpenLineWriter(fileName, o);
  if (!writer || px == nullptr) return false;
  const size_t rowBytes = size_t(o.width) * size_t(o.channels);
  const bool bottomUp = o.type == kTypeBmp;  // BMP files store the last row first
  for (int32_t i = 0; i < o.height; ++i) {
    // For a BMP of height 3, i = 0, 1, 2 feeds rows 2, 1, 0.
    const int32_t y = bottomUp ? o.height - 1 - i : i;
    // A failed row ends the loop but not the function: Finish still runs and, by the LineWriter
    // contract, reports the earlier failure.
    if (!writer->Next(px + size_t(y) * rowBytes)) break;
  }
  return writer->Finish();
}

void ConvertChannels(const uint8_t* src, int32_t sc, uint8_t* dst, int32_t dc, int64_t pixels) {
  if (sc == dc) {
    std::memcpy(dst, src, size_t(pixels) * size_t(sc));
    return;
  }
  // Going from 3 to 4 channels, 10 20 30 becomes 10 20 30 255. Going from 4 to 3, the alpha byte
  // is skipped by the larger source step and the colours are kept unscaled, with no blending.
  for (int64_t i = 0; i < pixels; ++i, src += sc, dst += dc) {
    dst[0] = src[0];
    dst[1] = src[1];
    dst[2] = src[2];
    if (dc == 4) dst[3] = 255;
  }
}

}  // namespace crv::platform::imaging
