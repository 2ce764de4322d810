#include "platform/imaging/codec_deflate.h"

#include <libdeflate.h>
#include <zlib.h>

#include <memory>

namespace crv::platform::imaging {

namespace {

struct CompressorFree {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// Finds the bit where the final block's header starts and the bit just past
// its end-of-block code, walking the block boundaries with zlib's Z_BLOCK mode.
bool FinalBlockBits(const uint8_t* data, size_t size, uint64_t& finalStart, uint64_t& end) {
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return false;
  z.next_in = const_cast<Bytef*>(data);
  z.avail_in = uInt(size);
  uint8_t scratch[1 << 15];
  finalStart = 0;
  bool done = false, ok = true;
  while (!done) {
    z.next_out = scratch;
    z.avail_out = sizeof scratch;
    const int r = inflate(&z, Z_BLOCK);
    // At a block boundary data_type holds 128, plus 64 once the block just
    // finished was the final one, plus the unused bits of the last byte read.
    const uint64_t bit = uint64_t(z.total_in) * 8 - uint64_t(z.data_type & 7);
    if (r != Z_OK) {  // Z_STREAM_END skips the boundary stop; anything else is damage
      ok = false;
      done = true;
    } else if ((z.data_type & 128) && (z.data_type & 64)) {
      end = bit;
      done = true;
    } else if (z.data_type & 128) {
      finalStart = bit;
    }
  }
  inflateEnd(&z);
  return ok;
}

}  // namespace

bool DeflateBand(const uint8_t* src, size_t size, bool last, std::vector<uint8_t>& out) {
  std::unique_ptr<libdeflate_compressor, CompressorFree> c(
      libdeflate_alloc_compressor(kDeflateLevel));
  if (!c) return false;
  out.resize(libdeflate_deflate_compress_bound(c.get(), size) + 8);
  size_t n = libdeflate_deflate_compress(c.get(), src, size, out.data(), out.size());
  if (n == 0) return false;
  if (last) {
    out.resize(n);
    return true;
  }
  uint64_t finalStart = 0, end = 0;
  if (!FinalBlockBits(out.data(), n, finalStart, end) || end > uint64_t(n) * 8) return false;
  out[finalStart >> 3] &= uint8_t(~(1u << (finalStart & 7)));  // BFINAL := 0
  if (end & 7) out[end >> 3] &= uint8_t((1u << (end & 7)) - 1);
  // An empty stored block: header bits 000 at `end`, then byte-aligned LEN 0, NLEN 0xFFFF.
  const size_t aligned = size_t((end + 3 + 7) / 8);
  out.resize(aligned + 4);
  for (size_t i = size_t((end + 7) / 8); i < aligned; ++i) out[i] = 0;
  out[aligned] = 0;
  out[aligned + 1] = 0;
  out[aligned + 2] = 0xFF;
  out[aligned + 3] = 0xFF;
  return true;
}

uint32_t Adler32(uint32_t adler, const uint8_t* p, size_t n) {
  return libdeflate_adler32(adler, p, n);
}

uint32_t Adler32Combine(uint32_t a, uint32_t b, size_t lengthB) {
  return uint32_t(adler32_combine64(a, b, z_off64_t(lengthB)));
}

}  // namespace crv::platform::imaging
