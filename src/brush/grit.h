// The 20 grit patterns: a stochastic screen the dab reads at gritCursor.
#pragma once

#include <cstdint>

namespace crv::brush {

constexpr int32_t kGritTextureSide = 600;  // scripted grit is tiled to 600 x 600

// Random cells of gritCellSize from the two page tables (a pure function of
// the seed, the tool values and the calling thread's generator state).
void BuildRandomGrit();
// Grit from the grey levels of an effect script or an image file; false (and
// the patterns as they were) when neither gives an image.
bool BuildTexturedGrit(const char* source);

// The byte-table reader the random grit uses: reads wrap at the table's end,
// so any cell size stays inside the 1,000,000-byte tables.
struct TableReader {
  const uint8_t* data;
  uint32_t length;
  uint32_t index;
  uint8_t Next() {
    const uint8_t v = data[index];
    if (++index == length) index = 0;
    return v;
  }
};

}  // namespace crv::brush
