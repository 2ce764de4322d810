// The file half of the imaging layer: opening files as sources, guessing their
// type, header queries, readers to RGB24 / RGBA32 and writers (whole images and
// line by line). Files are untrusted: every size is checked before allocating.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace crv::platform::imaging {

// Type codes of the type guess.
enum FileType : int32_t {
  kTypeUnknown = 0,
  kTypeBmp = 1,
  kTypeGif = 2,
  kTypeJpeg = 3,
  kTypePng = 4,
  kTypePcx = 5,
  kTypeTiff = 6,
  kTypeWmf = 7,
  kTypeEmf = 8,
  kTypeTga = 9,
  kTypePsd = 10,
};

// Limits applied to every decoded image, before allocation.
constexpr int64_t kMaxSide = 32768;
constexpr int64_t kMaxPixels = int64_t(1) << 28;
// Files larger than this are not read.
constexpr int64_t kMaxFileBytes = int64_t(1) << 31;

// True when a w x h image is within the limits (64-bit arithmetic).
inline bool SizeAllowed(int64_t w, int64_t h) {
  return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels;
}

// Where an image's block comes from. The default is the heap; a caller that
// keeps the decoded pixels in a buffer of its own gives its allocator, so a
// reader decodes straight into that buffer and the block is adopted, not copied.
struct BlockAllocator {
  uint8_t* (*allocate)(int64_t bytes) = nullptr;  // null on failure
  void (*release)(void* block) = nullptr;
};
struct ReleaseBlock {
  void (*release)(void*) = nullptr;
  void operator()(uint8_t* p) const {
    if (release != nullptr)
      release(p);
    else
      delete[] p;
  }
};

// Packed pixels, rows top to bottom, `channels` bytes per pixel (3 RGB, 4 RGBA).
// The block is uninitialised until a reader fills it.
struct Image {
  int32_t width = 0;
  int32_t height = 0;
  int32_t channels = 0;
  std::unique_ptr<uint8_t[], ReleaseBlock> pixels;
  BlockAllocator allocator;  // kept across Reset

  // Allocates w x h x channels bytes; false (and empty) beyond the limits.
  bool Allocate(int64_t w, int64_t h, int32_t ch);
  // Frees the block and clears the size; the allocator stays.
  void Reset();
  size_t Bytes() const { return size_t(width) * size_t(height) * size_t(channels); }
  uint8_t* Row(int32_t y) { return pixels.get() + size_t(y) * size_t(width) * size_t(channels); }
};

// A file opened for reading: its whole contents.
struct Source {
  std::vector<uint8_t> data;
  FileType type = kTypeUnknown;
};

// Opens a file as a source and guesses its type; false when it cannot be read
// or is empty.
bool OpenSource(const char* fileName, Source& out);
FileType GuessType(const uint8_t* data, size_t size);

// Header of a file: size and horizontal resolution with its unit code.
// Units: BMP 2 = per metre; JPEG 1 = per inch, 2 = per cm; PNG 1 = per metre;
// TIFF and PSD 2 = per inch, 3 = per cm; 0 = none.
struct Header {
  int32_t width = 0;
  int32_t height = 0;
  uint32_t resolution = 0;
  int32_t unit = 0;
  int32_t components = 0;   // JPEG: colour components (1 grey, 3 YCbCr/RGB, 4 CMYK/YCCK)
  bool arithmetic = false;  // JPEG: arithmetic entropy coding
  int32_t precision = 8;    // JPEG: bits per sample
};
bool ReadHeader(const Source& src, Header& out);

// Decodes a raster source into `channels` (3 or 4) bytes per pixel. Alpha
// becomes 255 where the file has none; 3-channel reads drop it.
bool ReadImage(const Source& src, int32_t channels, Image& out);

// Renders a metafile source into RGB24 at width x height on the background.
bool RenderMetafile(const Source& src, int32_t width, int32_t height, const uint8_t bg[3],
                    Image& out);

// Camera RAW through LibRaw: RGB24; the embedded preview when `embedded`.
bool ReadCameraRaw(const char* fileName, bool embedded, Image& out);

// Whole-image writers; false when the file cannot be written. Rows packed.
// Resolutions: dpm = dots per metre (0 = none), dpi = dots per inch (0 = none).
bool WriteBmp24(const char* fileName, const uint8_t* rgb, int32_t w, int32_t h, int32_t dpm);
bool WritePng(const char* fileName, const uint8_t* px, int32_t w, int32_t h, int32_t channels,
              int32_t dpm);
// The same into a stream the caller opened; the stream is closed in every case.
bool WritePngStream(FILE* adopted, const uint8_t* px, int32_t w, int32_t h, int32_t channels,
                    int32_t dpm);
// Writes a PNG through a temporary file beside fileName, then renames it into
// place: a failure never leaves a partial file, and a symlink at fileName is
// replaced, never followed.
bool WritePngReplacing(const char* fileName, const uint8_t* px, int32_t w, int32_t h,
                       int32_t channels, int32_t dpm);
bool WriteJpeg(const char* fileName, const uint8_t* rgb, int32_t w, int32_t h, int32_t quality,
               bool fullChroma, int32_t dpi);
bool WriteGif8(const char* fileName, const uint8_t* indices, const uint8_t* paletteRGB,
               int32_t colours, int32_t w, int32_t h);
bool WritePcx24(const char* fileName, const uint8_t* rgb, int32_t w, int32_t h);
bool WritePsd24(const char* fileName, const uint8_t* rgb, int32_t w, int32_t h);
bool WriteTga32(const char* fileName, const uint8_t* rgba, int32_t w, int32_t h);
bool WriteTiff32(const char* fileName, const uint8_t* rgba, int32_t w, int32_t h, int32_t dpi,
                 bool deflate);
bool WriteEmf24(const char* fileName, const uint8_t* rgb, int32_t w, int32_t h);

// Quantizes RGB24 to at most `colours` palette entries (median cut) with
// Floyd-Steinberg dithering; indices is w x h bytes, palette colours x 3.
int32_t QuantizeRGB24(const uint8_t* rgb, int32_t w, int32_t h, int32_t colours, bool dither,
                      uint8_t* indices, uint8_t* palette);

// A writer fed one row at a time in file order (BMP: last image row first).
class LineWriter {
 public:
  virtual ~LineWriter() = default;
  virtual bool Next(const uint8_t* row) = 0;
  // Completes the file; false when any step failed.
  virtual bool Finish() = 0;
};

struct LineOptions {
  FileType type = kTypeUnknown;
  int32_t width = 0;
  int32_t height = 0;
  int32_t channels = 3;
  int32_t dpm = 0;       // BMP, PNG
  int32_t dpi = 0;       // JPEG, TIFF
  int32_t quality = 97;  // JPEG
  bool fullChroma = true;
  bool deflate = true;  // TIFF
};
// Null when the destination cannot be opened or the type has no line writer.
std::unique_ptr<LineWriter> OpenLineWriter(const char* fileName, const LineOptions& options);
// A whole packed image (rows top to bottom, options.channels bytes per pixel)
// through its line writer, fed in file order; false when any step fails.
bool WriteLines(const char* fileName, const LineOptions& options, const uint8_t* pixels);

// Per-format entry points used by the dispatchers above.
bool ReadHeaderBmp(const Source& s, Header& h);
bool ReadHeaderJpeg(const Source& s, Header& h);
bool ReadHeaderPng(const Source& s, Header& h);
bool ReadHeaderTiff(const Source& s, Header& h);
bool ReadHeaderPsd(const Source& s, Header& h);
bool ReadBmp(const Source& s, int32_t channels, Image& out);
// The bits per pixel a BMP header states; 0 when the source is no BMP.
int32_t BmpBitCount(const Source& s);
// A 1-, 4- or 8-bit BMP as one index byte per pixel (rows top to bottom) and
// its palette of `colours` R, G, B triples (paletteRGB holds 768 bytes).
bool ReadBmpIndexed(const Source& s, Image& indices, uint8_t* paletteRGB, int32_t& colours);
bool ReadJpeg(const uint8_t* data, size_t size, int32_t channels, Image& out);
bool ReadPng(const Source& s, int32_t channels, Image& out);
bool ReadTiff(const Source& s, int32_t channels, Image& out);
bool ReadGif(const Source& s, int32_t channels, Image& out);
bool ReadTga(const Source& s, int32_t channels, Image& out);
bool ReadPcx(const Source& s, int32_t channels, Image& out);
bool ReadPsd(const Source& s, int32_t channels, Image& out);
bool RenderEmf(const Source& s, int32_t width, int32_t height, const uint8_t bg[3], Image& out);
std::unique_ptr<LineWriter> OpenPngLineWriter(const char* fileName, const LineOptions& o);
// The PNG line writer on an open stream it takes over (closed by Finish, or at
// once when the options are refused).
std::unique_ptr<LineWriter> OpenPngStreamWriter(FILE* stream, const LineOptions& o);
std::unique_ptr<LineWriter> OpenJpegLineWriter(const char* fileName, const LineOptions& o);
std::unique_ptr<LineWriter> OpenTiffLineWriter(const char* fileName, const LineOptions& o);
std::unique_ptr<LineWriter> OpenBmpLineWriter(const char* fileName, const LineOptions& o);
std::unique_ptr<LineWriter> OpenTgaLineWriter(const char* fileName, const LineOptions& o);

// Converts a 3- or 4-channel row to the other (alpha 255 when widening).
void ConvertChannels(const uint8_t* src, int32_t srcChannels, uint8_t* dst, int32_t dstChannels,
                     int64_t pixels);

}  // namespace crv::platform::imaging
