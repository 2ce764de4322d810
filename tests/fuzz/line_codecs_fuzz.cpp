// Untrusted run-length lines: the decoders stay inside a source of the stated
// size (5 x pixels or 2 x count bytes) and inside the line, and the encoders
// round-trip the high bytes of any line.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "corvane.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool grey = (data[0] & 1) != 0;
  const uint8_t* body = data + 1;
  const size_t bodySize = size - 1;
  const int32_t unit = grey ? 2 : 5;
  const int32_t count = int32_t(bodySize / unit);
  if (count == 0) return 0;

  // Decode: exact-size source and destination, so any stray access is caught.
  std::vector<uint8_t> src(body, body + size_t(count) * unit);
  std::vector<uint16_t> line(size_t(count) * (grey ? 1 : 4), 0x1234);
  if (grey)
    CRV_RLEUncompressG8ToG16(src.data(), line.data(), count);
  else
    CRV_RLEUncompressRGBA32ToRGBA64(src.data(), line.data(), count);

  // Encode the bytes as a line and decode it again: the high bytes come back.
  std::vector<uint16_t> wide(line.size());
  for (size_t i = 0; i < wide.size(); ++i) wide[i] = uint16_t(body[i % bodySize] << 8 | i);
  std::vector<uint8_t> rle(size_t(count) * unit);
  const int32_t n = grey ? CRV_RLECompressG16ToG8(wide.data(), rle.data(), count)
                         : CRV_RLECompressRGBA64ToRGBA32(wide.data(), rle.data(), count);
  if (n <= 0 || n > count * unit || n % unit != 0) std::abort();
  std::vector<uint16_t> back(wide.size(), 0);
  if (grey)
    CRV_RLEUncompressG8ToG16(rle.data(), back.data(), count);
  else
    CRV_RLEUncompressRGBA32ToRGBA64(rle.data(), back.data(), count);
  for (size_t i = 0; i < wide.size(); ++i)
    if (back[i] != (wide[i] & 0xFF00)) std::abort();
  return 0;
}
