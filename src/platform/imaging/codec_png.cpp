// PNG: libpng for reading; our own writer (libpng's filters chosen per row by the
// same minimum-sum heuristic, deflate in parallel bands) for speed.
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/engine_state.h"
#include "core/row_pool.h"
#include "platform/imaging/codec_deflate.h"
#include "platform/imaging/file_bytes.h"
#include "platform/imaging/file_image.h"
#include "platform/imaging/file_limits.h"

namespace crv::platform::imaging {

namespace {

// Reads PNG through libpng and writes it with its own filters and parallel deflate bands. A read
// first walks the chunks in memory, then libpng pulls bytes through a cursor and decodes straight
// into the caller's rows; a header read stops after the metadata. The writer takes rows one by one
// through Next, compresses them a batch at a time and appends the bands in order, carrying the
// last raw row and a running Adler-32 from batch to batch. Finish must follow the last row, since
// it writes the checksum and the closing chunk.
struct MemReader {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t n) {
  auto* r = static_cast<MemReader*>(png_get_io_ptr(png));
  // pos never passes size, so the subtraction cannot wrap, while pos + n could. png_error does not
  // return; it leaves through Fail.
  if (n > r->size - r->pos) png_error(png, "truncated");
  if (n > 0) std::memcpy(out, r->data + r->pos, n);
  r->pos += n;
}

void Quiet(png_structp, png_const_charp) {}
// Jumps back to the setjmp in PngRead. libpng requires that an error handler never return to it.
[[noreturn]] void Fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// Walks the chunk list in memory before libpng sees it: every chunk but the
// closing IEND lies inside the file (libpng would reserve a claimed length
// before reading it), and the IDAT data can inflate to the image it claims.
bool ChunksHoldTheirData(const Source& s, bool wholeImage) {
  const ByteSpan b{s.data.data(), s.data.size()};
  constexpr uint32_t kIHDR = 0x49484452, kIDAT = 0x49444154, kIEND = 0x49454E44;
  // The 8-byte signature comes first, so the first chunk has its length at 8 and its type at 12.
  // IHDR must be that chunk, because the fields read below sit at fixed offsets in it.
  if (b.BE32(8) != 13 || b.BE32(12) != kIHDR) return false;
  int64_t idat = 0;
  for (size_t pos = 8; b.Has(pos, 8);) {
    const uint32_t length = b.BE32(pos), type = b.BE32(pos + 4);
    if (type == kIEND) break;
    // The extra 4 bytes are the chunk's CRC.
    if (length > 0x7FFFFFFFu || !b.Has(pos + 8, size_t(length) + 4)) return false;
    if (type == kIDAT) idat += length;
    // Length, type and CRC take 12 bytes around the data. The walk also ends, without failing,
    // when fewer than 8 bytes are left and no IEND was met.
    pos += 12 + size_t(length);
  }
  if (!wholeImage) return true;
  static constexpr int kSamples[7] = {1, 0, 3, 1, 2, 0, 4};  // per colour type
  const int64_t w = b.BE32(16), h = b.BE32(20), depth = b.U8(24), colour = b.U8(25);
  const int64_t samples = colour < 7 ? kSamples[colour] : 0;
  // Rounds bits up to whole bytes: 10 one-bit grey pixels give (10 + 7) / 8 = 2. The filter byte
  // of each row is not counted.
  const int64_t rowBytes = (w * samples * depth + 7) / 8;
  // The order matters: rowBytes * h is formed only after SizeAllowed has accepted both sides.
  return samples > 0 && SizeAllowed(w, h) && CanHold(idat, kDeflateMaxRatio, rowBytes * h);
}

// One libpng read: the image in `channels` bytes per pixel, or only the header.
bool PngRead(const Source& s, int32_t channels, Image* out, Header* header) {
  if (!ChunksHoldTheirData(s, out != nullptr)) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Quiet);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  MemReader reader{s.data.data(), s.data.size(), 0};
  // Declared outside the setjmp block, because a longjmp does not run the destructors of objects
  // built inside it.
  std::vector<png_bytep> rows;
  bool ok = false;
  // The first pass returns 0 and enters the block. Any png_error comes back here with 1, skips the
  // block and reaches the cleanup with ok still false, as ok is set only after the last libpng
  // call that can fail.
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_set_read_fn(png, &reader, ReadFromMemory);
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_set_chunk_malloc_max(png, kDecoderSlackBytes);
    png_set_chunk_cache_max(png, 1000);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (!SizeAllowed(w, h)) png_error(png, "size");
    if (header) {
      header->width = int32_t(w);
      header->height = int32_t(h);
      png_uint_32 rx = 0, ry = 0;
      int unit = 0;
      // Only the horizontal density is used. Without a pHYs chunk in metres the header's
      // resolution and unit are left as the caller set them.
      if (png_get_pHYs(png, info, &rx, &ry, &unit) && unit == PNG_RESOLUTION_METER) {
        header->resolution = rx;
        header->unit = 1;
      }
      ok = true;
    } else {
      const int colour = png_get_color_type(png, info);
      // From here on the transforms bring each colour type to 8-bit RGB, with or without alpha, so
      // that one row layout serves them all.
      png_set_strip_16(png);
      png_set_packing(png);
      if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
      if (colour == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8)
        png_set_expand_gray_1_2_4_to_8(png);
      // Transparency becomes real alpha first; the choice on channels below then keeps it or
      // strips it.
      if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
      if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
      // The filler adds an opaque 255 only to pixels that have no alpha by now.
      if (channels == 4)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
      else
        png_set_strip_alpha(png);
      png_set_interlace_handling(png);
      // png_get_rowbytes reports the transformed size only after this call.
      png_read_update_info(png, info);
      // libpng writes straight into the image rows, so a row size other than w * channels would
      // overrun them or leave gaps. 100 pixels at 4 channels must give 400.
      if (png_get_rowbytes(png, info) != size_t(w) * size_t(channels)) png_error(png, "layout");
      if (!out->Allocate(w, h, channels)) png_error(png, "alloc");
      rows.resize(h);
      for (png_uint_32 y = 0; y < h; ++y) rows[y] = out->Row(int32_t(y));
      png_read_image(png, rows.data());
      ok = true;
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return ok;
}

void PutChunk(FileOut& f, const char type[4], const uint8_t* data, size_t n) {
  f.BE32(uint32_t(n));
  f.Put(type, 4);
  f.Put(data, n);
  uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(type), 4));
  // The CRC covers type and data but not the length. The test is needed for IEND: given a null
  // buffer, zlib returns its initial value and the CRC of the type would be lost.
  if (n > 0) crc = uint32_t(crc32_z(crc, data, n));
  f.BE32(crc);
}

// Picks the neighbour (a left, b up, c up-left) closest to a + b - c. For 10, 20, 12 the estimate
// is 18, the distances are 8, 2 and 6, and 20 wins. Ties go to a, then b, as a decoder must do the
// same.
inline uint8_t Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return uint8_t(a);
  return uint8_t(pb <= pc ? b : c);
}

// |v| of a filtered byte read as signed, the heuristic's cost.
inline uint32_t Abs8(uint8_t v) { return v < 128 ? v : 256u - v; }

// Filters one row (filter byte first) choosing the type with the least sum of
// |filtered byte| (libpng's heuristic); cand holds 4 scratch rows of n bytes.
void FilterRow(const uint8_t* row, const uint8_t* up, size_t n, int bpp, uint8_t* out,
               uint8_t* cand) {
  uint8_t* sub = cand;
  uint8_t* upf = cand + n;
  uint8_t* avg = cand + 2 * n;
  uint8_t* pae = cand + 3 * n;
  uint32_t cost[5] = {0, 0, 0, 0, 0};
  // The first pixel has no left neighbour, so left and up-left count as 0. Paeth then always
  // yields the byte above, which is why pae equals upf here.
  const size_t lead = std::min(size_t(bpp), n);
  for (size_t i = 0; i < lead; ++i) {
    sub[i] = row[i];
    upf[i] = uint8_t(row[i] - up[i]);
    avg[i] = uint8_t(row[i] - (up[i] >> 1));
    pae[i] = uint8_t(row[i] - up[i]);
  }
  for (size_t i = lead; i < n; ++i) {
    const int a = row[i - bpp], b = up[i], c = up[i - bpp];
    sub[i] = uint8_t(row[i] - a);
    upf[i] = uint8_t(row[i] - b);
    avg[i] = uint8_t(row[i] - ((a + b) >> 1));
    pae[i] = uint8_t(row[i] - Paeth(a, b, c));
  }
  for (size_t i = 0; i < n; ++i) {
    cost[0] += Abs8(row[i]);
    cost[1] += Abs8(sub[i]);
    cost[2] += Abs8(upf[i]);
    cost[3] += Abs8(avg[i]);
    cost[4] += Abs8(pae[i]);
  }
  const uint8_t* choice[5] = {row, sub, upf, avg, pae};
  // The index is also the PNG filter type stored in out[0]. The strict comparison keeps the lower
  // type on a tie.
  int best = 0;
  for (int f = 1; f < 5; ++f)
    if (cost[f] < cost[best]) best = f;
  out[0] = uint8_t(best);
  std::memcpy(out + 1, choice[best], n);
}

// Rows are gathered into a batch of bands; each band is filtered and deflated
// on the row pool, then written in order. Memory: one batch of rows.
class PngLineWriter final : public LineWriter {
 public:
  PngLineWriter(const char* fileName, const LineOptions& o)
      : file_(fileName), o_(o), rowBytes_(size_t(o.width) * size_t(o.channels)) {
    Begin();
  }
  PngLineWriter(FILE* adopted, const LineOptions& o)
      : file_(adopted), o_(o), rowBytes_(size_t(o.width) * size_t(o.channels)) {
    Begin();
  }

  bool Open() const { return file_.Open(); }

 private:
  void Begin() {
    const LineOptions& o = o_;
    // A band holds about 512 KiB of filtered data, and at least one row. Rows of 3000 bytes give
    // 524288 / 3001 = 174 rows.
    bandRows_ = int32_t(std::max<size_t>(1, (size_t(1) << 19) / (rowBytes_ + 1)));
    int32_t threads = std::max(1, Engine().core.pool.ThreadCount());
    // One band per pool thread, but no more rows than the image has.
    batchRows_ = std::min<int64_t>(int64_t(bandRows_) * threads, o.height);
    raw_.resize(size_t(batchRows_) * rowBytes_);
    prev_.assign(rowBytes_, 0);
    if (!file_.Open()) return;
    file_.Put("\x89PNG\r\n\x1a\n", 8);
    uint8_t ihdr[13];
    PutBE32(ihdr, uint32_t(o.width));
    PutBE32(ihdr + 4, uint32_t(o.height));
    ihdr[8] = 8;
    // Colour type 6 is RGBA and 2 is RGB.
    ihdr[9] = o.channels == 4 ? 6 : 2;
    ihdr[10] = ihdr[11] = ihdr[12] = 0;
    PutChunk(file_, "IHDR", ihdr, 13);
    if (o.dpm > 0) {
      uint8_t phys[9];
      PutBE32(phys, uint32_t(o.dpm));
      PutBE32(phys + 4, uint32_t(o.dpm));
      phys[8] = 1;  // metre
      PutChunk(file_, "pHYs", phys, 9);
    }
  }

 public:
  bool Next(const uint8_t* row) override {
    // A row past the height is refused and also clears ok_, so Finish reports failure too.
    if (!ok_ || rowsIn_ >= o_.height) return ok_ = false;
    std::memcpy(raw_.data() + size_t(inBatch_) * rowBytes_, row, rowBytes_);
    ++inBatch_;
    ++rowsIn_;
    // The last row flushes even a part-filled batch, so Finish finds no rows waiting.
    if (inBatch_ == batchRows_ || rowsIn_ == o_.height) ok_ = ok_ && Flush();
    return ok_;
  }

  bool Finish() override {
    if (!ok_ || rowsIn_ != o_.height) {
      file_.Close();
      return false;
    }
    uint8_t adler[4];
    PutBE32(adler, adler_);
    // The zlib stream may be split between IDAT chunks at any byte, so its closing checksum can
    // have a chunk to itself.
    PutChunk(file_, "IDAT", adler, 4);
    PutChunk(file_, "IEND", nullptr, 0);
    return file_.Close();
  }

 private:
  static void PutBE32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = uint8_t(v);
  }

  bool Flush() {
    // Rounds up: 7 rows in bands of 3 make 3 bands, the last with one row.
    const int32_t bands = (inBatch_ + bandRows_ - 1) / bandRows_;
    const bool lastBatch = rowsIn_ == o_.height;
    struct Band {
      std::vector<uint8_t> filtered, packed;
      uint32_t adler = 1;
      bool ok = false;
    };
    std::vector<Band> out(static_cast<size_t>(bands));
    // Each band b writes out[b] only; raw_ and prev_ are read.
    core::ParallelRows(bands, 1, [&](int32_t b0, int32_t b1) {
      std::vector<uint8_t> cand(rowBytes_ * 4);
      for (int32_t b = b0; b < b1; ++b) {
        const int32_t r0 = b * bandRows_, r1 = std::min(inBatch_, r0 + bandRows_);
        Band& band = out[size_t(b)];
        band.filtered.resize(size_t(r1 - r0) * (rowBytes_ + 1));
        for (int32_t r = r0; r < r1; ++r) {
          const uint8_t* row = raw_.data() + size_t(r) * rowBytes_;
          // The row above is always the unfiltered one. That lets a band start without waiting for
          // the band before it. The first row of a batch takes it from prev_, which is all zeros
          // at the top of the image.
          const uint8_t* up = r == 0 ? prev_.data() : row - rowBytes_;
          FilterRow(row, up, rowBytes_, o_.channels,
                    band.filtered.data() + size_t(r - r0) * (rowBytes_ + 1), cand.data());
        }
        // The checksum is over the filtered bytes before compression. Each band starts from 1, and
        // the loop below joins the values in band order.
        band.adler = Adler32(1, band.filtered.data(), band.filtered.size());
        band.ok = DeflateBand(band.filtered.data(), band.filtered.size(),
                              lastBatch && b == bands - 1, band.packed);
      }
    });
    for (Band& band : out) {
      if (!band.ok) return false;
      adler_ = Adler32Combine(adler_, band.adler, band.filtered.size());
      // The two-byte zlib header belongs only at the start of the whole stream, so only the first
      // band of the image gets it.
      if (first_) {
        std::vector<uint8_t> withHeader(band.packed.size() + 2);
        withHeader[0] = kZlibHeader[0];
        withHeader[1] = kZlibHeader[1];
        std::memcpy(withHeader.data() + 2, band.packed.data(), band.packed.size());
        PutChunk(file_, "IDAT", withHeader.data(), withHeader.size());
        first_ = false;
      } else {
        PutChunk(file_, "IDAT", band.packed.data(), band.packed.size());
      }
    }
    // The next batch overwrites raw_ from the start, so its last row is saved for filtering the
    // row that follows.
    std::memcpy(prev_.data(), raw_.data() + size_t(inBatch_ - 1) * rowBytes_, rowBytes_);
    inBatch_ = 0;
    return file_.Ok();
  }

  FileOut file_;
  LineOptions o_;
  size_t rowBytes_;
  int32_t bandRows_ = 1;
  int32_t batchRows_ = 1;
  std::vector<uint8_t> raw_, prev_;
  int32_t inBatch_ = 0;
  int32_t rowsIn_ = 0;
  uint32_t adler_ = 1;
  bool first_ = true;
  bool ok_ = true;
};

}  // namespace

bool ReadPng(const Source& s, int32_t channels, Image& out) {
  return PngRead(s, channels, &out, nullptr);
}

bool ReadHeaderPng(const Source& s, Header& h) { return PngRead(s, 0, nullptr, &h); }

std::unique_ptr<LineWriter> OpenPngLineWriter(const char* fileName, const LineOptions& o) {
  if (o.channels != 3 && o.channels != 4) return nullptr;
  auto w = std::make_unique<PngLineWriter>(fileName, o);
  if (!w->Open()) return nullptr;
  return w;
}

std::unique_ptr<LineWriter> OpenPngStreamWriter(FILE* stream, const LineOptions& o) {
  if (stream == nullptr) return nullptr;
  if (o.channels != 3 && o.channels != 4) {
    // The stream is owned from the call on, so a refusal closes it too and the caller must not.
    std::fclose(stream);
    return nullptr;
  }
  return std::make_unique<PngLineWriter>(stream, o);
}

bool WritePngStream(FILE* adopted, const uint8_t* px, int32_t w, int32_t h, int32_t channels,
                    int32_t dpm) {
  if (adopted == nullptr) return false;
  if (px == nullptr || w <= 0 || h <= 0) {
    std::fclose(adopted);
    return false;
  }
  LineOptions o;
  o.type = kTypePng;
  o.width = w;
  o.height = h;
  o.channels = channels;
  o.dpm = dpm;
  std::unique_ptr<LineWriter> writer = OpenPngStreamWriter(adopted, o);
  // A null writer here means the channel count was refused and the stream is already closed;
  // closing it again would be an error.
  if (!writer) return false;
  const size_t rowBytes = size_t(w) * size_t(channels);
  // If a row fails, the loop stops and Finish returns false, as the writer remembers the failure.
  for (int32_t y = 0; y < h; ++y)
    if (!writer->Next(px + size_t(y) * rowBytes)) break;
  return writer->Finish();
}

bool WritePng(const char* fileName, const uint8_t* px, int32_t w, int32_t h, int32_t channels,
              int32_t dpm) {
  LineOptions o;
  o.type = kTypePng;
  o.width = w;
  o.height = h;
  o.channels = channels;
  o.dpm = dpm;
  return WriteLines(fileName, o, px);
}

}  // namespace crv::platform::imaging
