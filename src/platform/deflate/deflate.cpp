#include "platform/deflate/deflate.h"

#include <zlib.h>

#include <limits>

namespace crv::platform {
namespace {

// zlib counts in uLong / uInt; refuse what they cannot hold.
bool FitsUInt(int64_t n) { return n >= 0 && uint64_t(n) <= std::numeric_limits<uInt>::max(); }

}  // namespace

int64_t DeflateBuffer(const uint8_t* src, int64_t length, uint8_t* dst, int64_t dstCapacity,
                      int32_t level) {
  if (src == nullptr || dst == nullptr || !FitsUInt(length) || !FitsUInt(dstCapacity)) return 0;
  if (level < Z_DEFAULT_COMPRESSION || level > Z_BEST_COMPRESSION) return 0;
  uLongf out = uLongf(dstCapacity);
  if (compress2(dst, &out, src, uLong(length), level) != Z_OK) return 0;
  return int64_t(out);
}

int64_t InflateBuffer(const uint8_t* src, int64_t srcLength, uint8_t* dst, int64_t dstCapacity) {
  if (src == nullptr || dst == nullptr || !FitsUInt(srcLength) || !FitsUInt(dstCapacity)) return -1;
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return -1;
  zs.next_in = const_cast<Bytef*>(src);
  zs.avail_in = uInt(srcLength);
  zs.next_out = dst;
  zs.avail_out = uInt(dstCapacity);
  // One call with every byte in hand: anything but a finished stream that used
  // all of its input is a bad block (truncated, corrupt, too long or too big).
  int rc = inflate(&zs, Z_FINISH);
  int64_t produced = int64_t(zs.total_out);
  bool whole = rc == Z_STREAM_END && zs.avail_in == 0;
  inflateEnd(&zs);
  return whole ? produced : -1;
}

}  // namespace crv::platform
