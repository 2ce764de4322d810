// TIFF through libtiff: any layout libtiff's RGBA reader handles, written as
// 8-bit RGBA with unassociated alpha, a compression and the resolution in inches.
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/imaging/file_image.h"
#include "platform/imaging/file_limits.h"

namespace crv::platform::imaging {

namespace {

// A read cursor over the source bytes, handed to libtiff as its client handle. It does not own the
// bytes, and it must outlive the TIFF opened on it.
struct Mem {
  const uint8_t* data;
  toff_t size;
  toff_t pos;
};

tsize_t MemRead(thandle_t h, tdata_t buf, tsize_t n) {
  auto* m = static_cast<Mem*>(h);
  if (n < 0 || m->pos >= m->size) return 0;
  // Shortens a read that crosses the end: with size 100 and pos 96, a request for 10 bytes copies
  // 4 and returns 4.
  const toff_t k = std::min<toff_t>(toff_t(n), m->size - m->pos);
  if (k > 0) std::memcpy(buf, m->data + m->pos, size_t(k));
  m->pos += k;
  return tsize_t(k);
}
tsize_t MemWrite(thandle_t, tdata_t, tsize_t) { return 0; }
// The position is not limited to the size, because MemRead returns 0 from there on. toff_t is
// unsigned, so a backward offset works by wrapping around in the addition.
toff_t MemSeek(thandle_t h, toff_t off, int whence) {
  auto* m = static_cast<Mem*>(h);
  toff_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? m->size : 0;
  m->pos = base + off;
  return m->pos;
}
// The bytes belong to the Source, so closing the handle has nothing to release.
int MemClose(thandle_t) { return 0; }
toff_t MemSize(thandle_t h) { return static_cast<Mem*>(h)->size; }
// Returning 0 declines the mapping, which leaves libtiff to fetch its data through MemRead.
int MemMap(thandle_t, tdata_t*, toff_t*) { return 0; }
void MemUnmap(thandle_t, tdata_t, toff_t) {}
// A non-zero result tells libtiff that the message is dealt with, so it does not go on to the
// global handler.
int Silent(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Error and warning handlers per handle (nothing printed), and an allocation cap.
struct Options {
  // This can be null when the allocation fails, so users of Options test opts before opening.
  TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
  Options() {
    if (!opts) return;
    TIFFOpenOptionsSetErrorHandlerExtR(opts, Silent, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, Silent, nullptr);
    // Room for four bytes for each of kMaxPixels pixels and a little over; a larger single
    // allocation asked for by a file's tags fails inside libtiff.
    TIFFOpenOptionsSetMaxSingleMemAlloc(opts, tmsize_t(kMaxPixels) * 4 + 4096);
  }
  ~Options() {
    if (opts) TIFFOpenOptionsFree(opts);
  }
};

TIFF* OpenMemory(Mem& m, const Options& o) {
  if (!o.opts) return nullptr;
  return TIFFClientOpenExt("memory", "rm", &m, MemRead, MemWrite, MemSeek, MemClose, MemSize,
                           MemMap, MemUnmap, o.opts);
}

// Owns the TIFF handle from construction. Finish closes it and clears tif_, and the destructor
// closes it only when Finish was not reached, so it is not closed twice.
class TiffLineWriter final : public LineWriter {
 public:
  TiffLineWriter(TIFF* tif, const LineOptions& o) : tif_(tif), o_(o) {}
  ~TiffLineWriter() override {
    if (tif_) TIFFClose(tif_);
  }
  bool Next(const uint8_t* row) override {
    // Failure is sticky: one row too many or one failed write makes later Next calls and Finish
    // return false.
    if (!ok_ || row_ >= o_.height) return ok_ = false;
    // The predictor works in place, so the caller's row is copied first.
    line_.assign(row, row + size_t(o_.width) * 4);
    ok_ = TIFFWriteScanline(tif_, line_.data(), uint32_t(row_++), 0) == 1;
    return ok_;
  }
  bool Finish() override {
    // TIFFClose returns nothing, so the flush is what reveals an error in writing the last strip
    // or the directory.
    bool good = ok_ && row_ == o_.height && TIFFFlush(tif_) == 1;
    TIFFClose(tif_);
    tif_ = nullptr;
    return good;
  }

 private:
  TIFF* tif_;
  LineOptions o_;
  std::vector<uint8_t> line_;
  int32_t row_ = 0;
  bool ok_ = true;
};

}  // namespace

namespace {

// Most decoded bytes per stored byte of a compression; codes not listed get
// the fax codes' bound, the loosest of them.
int64_t MaxRatio(uint16_t compression) {
  static constexpr struct {
    uint16_t code;
    int64_t ratio;
  } kRatios[] = {{COMPRESSION_NONE, 1},
                 {COMPRESSION_PACKBITS, kPackBitsMaxRatio},
                 {COMPRESSION_LZW, 4096},
                 {COMPRESSION_ADOBE_DEFLATE, kDeflateMaxRatio},
                 {COMPRESSION_DEFLATE, kDeflateMaxRatio},
                 {COMPRESSION_JPEG, 256}};
  for (const auto& r : kRatios)
    if (r.code == compression) return r.ratio;
  return 32768;
}

// Every strip or tile lies inside the file, and together they can decode to
// the image the directory claims.
bool HoldsItsStrips(TIFF* tif, uint64_t fileSize, uint32_t w, uint32_t h) {
  uint16_t bits = 1, spp = 1, compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  const uint32_t striles = TIFFIsTiled(tif) ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
  uint64_t stored = 0;
  for (uint32_t i = 0; i < striles; ++i) {
    int err = 0;
    const uint64_t at = TIFFGetStrileOffsetWithErr(tif, i, &err);
    const uint64_t n = TIFFGetStrileByteCountWithErr(tif, i, &err);
    // The order matters: at > fileSize is ruled out first so that the subtraction cannot wrap, and
    // comparing n with the remainder avoids overflow in at + n. With a 1000-byte file, a strip of
    // 200 bytes at 900 is refused because only 100 remain.
    if (err != 0 || at > fileSize || n > fileSize - at) return false;
    stored += n;
  }
  // Each row is rounded up to whole bytes: 10 one-bit samples give (10 + 7) / 8 = 2. The caller
  // has passed w and h through SizeAllowed before this product is formed.
  const int64_t decoded = (int64_t(w) * spp * bits + 7) / 8 * h;
  return CanHold(int64_t(stored), MaxRatio(compression), decoded);
}

// 8-bit contiguous RGB(A) strips are read as stored: libtiff's RGBA reader
// would premultiply unassociated alpha.
bool ReadPlainRGB(TIFF* tif, uint32_t w, uint32_t h, int32_t channels, Image& out) {
  // False here means "not this way" and not a bad file: ReadTiff then tries the RGBA reader. That
  // includes a scanline failing midway, when out is already allocated and partly filled.
  uint16_t bits = 0, spp = 0, photo = 0, planar = 0, orient = ORIENTATION_TOPLEFT;
  uint16_t extraCount = 0;
  uint16_t* extra = nullptr;
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orient);
  TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
  // libtiff supplies no default for the photometric tag, so it must be present, unlike the tags
  // fetched above.
  if (TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photo) != 1 || photo != PHOTOMETRIC_RGB ||
      bits != 8 || (spp != 3 && spp != 4) || planar != PLANARCONFIG_CONTIG ||
      orient != ORIENTATION_TOPLEFT || TIFFIsTiled(tif))
    return false;
  // A fourth sample is taken as alpha only when the file declares it unassociated; associated or
  // unspecified samples are left to the RGBA reader.
  if (spp == 4 && (extraCount != 1 || extra == nullptr || extra[0] != EXTRASAMPLE_UNASSALPHA))
    return false;
  // line holds exactly w * spp bytes, so the scanline size libtiff reports must equal that or
  // TIFFReadScanline could write past its end.
  if (TIFFScanlineSize64(tif) != uint64_t(w) * spp || !out.Allocate(w, h, channels)) return false;
  std::vector<uint8_t> line(size_t(w) * spp);
  for (uint32_t y = 0; y < h; ++y) {
    if (TIFFReadScanline(tif, line.data(), y, 0) != 1) return false;
    uint8_t* d = out.Row(int32_t(y));
    for (uint32_t x = 0; x < w; ++x, d += channels) {
      const uint8_t* p = &line[size_t(x) * spp];
      d[0] = p[0], d[1] = p[1], d[2] = p[2];
      if (channels == 4) d[3] = spp == 4 ? p[3] : 255;
    }
  }
  return true;
}

}  // namespace

bool ReadTiff(const Source& s, int32_t channels, Image& out) {
  Mem m{s.data.data(), toff_t(s.data.size()), 0};
  Options o;
  TIFF* tif = OpenMemory(m, o);
  if (!tif) return false;
  uint32_t w = 0, h = 0;
  // The short-circuit order is needed: the size must be known before SizeAllowed, and both that
  // and the strip check must pass before anything is allocated for pixels or decoded.
  bool ok = TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) == 1 &&
            TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h) == 1 && SizeAllowed(w, h) &&
            HoldsItsStrips(tif, m.size, w, h);
  if (ok && ReadPlainRGB(tif, w, h, channels, out)) {
    TIFFClose(tif);
    return true;
  }
  // TIFFRGBAImageOK writes its reason here and expects 1024 bytes; the text is then dropped.
  char message[1024];
  ok = ok && TIFFRGBAImageOK(tif, message) == 1;
  // The raster packs A << 24 | B << 16 | G << 8 | R, which is R, G, B, A in
  // memory on this little-endian machine: it is decoded straight into out.
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
  // Four channels are allocated whatever the caller asked for, since the raster takes four bytes a
  // pixel. The last argument, 0, lets libtiff carry on after a decoding error instead of stopping.
  ok = ok && out.Allocate(w, h, 4) &&
       TIFFReadRGBAImageOriented(tif, w, h, reinterpret_cast<uint32_t*>(out.pixels.get()),
                                 ORIENTATION_TOPLEFT, 0) == 1;
  TIFFClose(tif);
  if (!ok) return false;
  if (channels == 3) {
    // In place, front to back: pixel i's three bytes land at or before its four.
    uint8_t* p = out.pixels.get();
    const size_t n = size_t(w) * h;
    // Source and target can overlap, hence memmove: pixel 1 moves from bytes 4..6 to 3..5. Going
    // backwards would overwrite pixels not yet moved.
    for (size_t i = 0; i < n; ++i) std::memmove(p + i * 3, p + i * 4, 3);
    out.channels = 3;
  }
  return true;
}

// Reads only the directory and decodes no pixels. When the file has no usable resolution,
// h.resolution and h.unit keep the values the caller put there.
bool ReadHeaderTiff(const Source& s, Header& h) {
  Mem m{s.data.data(), toff_t(s.data.size()), 0};
  Options o;
  TIFF* tif = OpenMemory(m, o);
  if (!tif) return false;
  uint32_t w = 0, ht = 0;
  float res = 0;
  uint16_t unit = RESUNIT_INCH;
  const bool ok = TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) == 1 &&
                  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &ht) == 1;
  if (ok) {
    h.width = int32_t(w);
    h.height = int32_t(ht);
    // The upper bound keeps the value inside uint32_t, where converting a larger float would be
    // undefined. The conversion drops the fraction, so 72.5 becomes 72.
    if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &res) == 1 && res > 0 && res < 4.0e9f) {
      TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
      h.resolution = uint32_t(res);
      h.unit = unit == RESUNIT_INCH ? 2 : unit == RESUNIT_CENTIMETER ? 3 : 0;
    }
  }
  TIFFClose(tif);
  return ok;
}

std::unique_ptr<LineWriter> OpenTiffLineWriter(const char* fileName, const LineOptions& o) {
  if (o.channels != 4) return nullptr;
  Options opts;
  if (!opts.opts) return nullptr;
  // libtiff takes what it needs from the options while opening, so opts may be freed on return
  // although the TIFF lives on in the writer.
  TIFF* tif = TIFFOpenExt(fileName, "w", opts.opts);
  if (!tif) return nullptr;
  const uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(o.width));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(o.height));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
  TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, o.deflate ? COMPRESSION_ADOBE_DEFLATE : COMPRESSION_LZW);
  // The predictor tag belongs to the LZW and Deflate codecs, so libtiff knows it only once the
  // compression has been set.
  TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  // The default strip size is worked out from the bytes in a row, so width, bits and samples have
  // to be set before this.
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
  if (o.dpi > 0) {
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(o.dpi));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(o.dpi));
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  }
  return std::make_unique<TiffLineWriter>(tif, o);
}

bool WriteTiff32(const char* fileName, const uint8_t* rgba, int32_t w, int32_t h, int32_t dpi,
                 bool deflate) {
  LineOptions o;
  o.type = kTypeTiff;
  o.width = w;
  o.height = h;
  o.channels = 4;
  o.dpi = dpi;
  o.deflate = deflate;
  return WriteLines(fileName, o, rgba);
}

}  // namespace crv::platform::imaging
