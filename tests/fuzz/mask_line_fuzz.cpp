// Untrusted mask lines: the first byte picks the page width (1..300), the rest
// is one encoded line, padded with zeros to the longest line of that width. A
// line is either refused (the row keeps its values) or decoded; any row
// re-encodes to a line that decodes to its high bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/engine_state.h"
#include "corvane.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int32_t width = 1 + data[0] % 300;
  static int32_t pageWidth = -1;
  if (pageWidth != width) {
    CRV_DeleteImage();
    CRV_CreateImage(nullptr, width, 2, 8, 0);
    pageWidth = width;
  }
  std::vector<uint8_t> line(size_t(width) * 2, 0);
  std::memcpy(line.data(), data + 1, std::min(line.size(), size - 1));

  uint16_t* row = crv::Engine().mask.mask + width;
  for (int32_t x = 0; x < width; ++x) row[x] = uint16_t(0x1234 + x);
  const std::vector<uint16_t> before(row, row + width);
  CRV_PutMaskLineRLE(line.data(), 1);
  const std::vector<uint16_t> decoded(row, row + width);

  std::vector<uint8_t> again(size_t(width) * 2, 0);
  const int32_t bytes = CRV_GetMaskLineRLE(again.data(), 1);
  if (bytes < 2 || bytes > width * 2 || bytes % 2 != 0) std::abort();
  for (int32_t x = 0; x < width; ++x) row[x] = 0;
  CRV_PutMaskLineRLE(again.data(), 1);
  for (int32_t x = 0; x < width; ++x)
    if (row[x] != (decoded[x] & 0xFF00)) std::abort();
  // The mask values keep only their high bytes through a line, so a decoded
  // row is one whose low bytes are all 0, unless the line was refused.
  if (decoded != before)
    for (uint16_t v : decoded)
      if ((v & 0xFF) != 0) std::abort();
  return 0;
}
