// Median-cut colour reduction over a 5-bit-per-channel histogram, and mapping
// with Floyd-Steinberg error diffusion (7/16 right, 3/16 down-left, 5/16 down,
// 1/16 down-right) through a nearest-colour table of the 32768 cells.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/row_pool.h"
#include "platform/imaging/file_image.h"

namespace crv::platform::imaging {

namespace {

constexpr int kCells = 32 * 32 * 32;
inline int Cell(int r, int g, int b) { return (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3); }

struct Box {
  int lo[3], hi[3];  // inclusive 5-bit bounds
  uint64_t count;
};

// Shrinks the box to the cells it holds and counts them.
void Fit(Box& b, const std::vector<uint32_t>& hist) {
  int lo[3] = {31, 31, 31}, hi[3] = {0, 0, 0};
  uint64_t n = 0;
  for (int r = b.lo[0]; r <= b.hi[0]; ++r)
    for (int g = b.lo[1]; g <= b.hi[1]; ++g)
      for (int bl = b.lo[2]; bl <= b.hi[2]; ++bl) {
        const uint32_t c = hist[size_t(r << 10 | g << 5 | bl)];
        if (!c) continue;
        n += c;
        lo[0] = std::min(lo[0], r), hi[0] = std::max(hi[0], r);
        lo[1] = std::min(lo[1], g), hi[1] = std::max(hi[1], g);
        lo[2] = std::min(lo[2], bl), hi[2] = std::max(hi[2], bl);
      }
  b.count = n;
  if (n) std::copy(lo, lo + 3, b.lo), std::copy(hi, hi + 3, b.hi);
}

}  // namespace

int32_t QuantizeRGB24(const uint8_t* rgb, int32_t w, int32_t h, int32_t colours, bool dither,
                      uint8_t* indices, uint8_t* palette) {
  if (!rgb || !indices || !palette || w < 1 || h < 1) return 0;
  colours = std::clamp(colours, 1, 256);
  // The histogram in bands of rows on the pool, each band counting into its
  // own table; the tables are summed afterwards.
  // Counts add up the same in any split, so the band count only bounds the
  // memory (a 128 KiB table per band).
  const int32_t bands = std::clamp((h + 63) / 64, 1, 16);
  const int32_t bandRows = (h + bands - 1) / bands;
  std::vector<std::vector<uint32_t>> bandHist;
  bandHist.resize(size_t(bands));
  core::ParallelRows(bands, 1, [&](int32_t b0, int32_t b1) {
    for (int32_t b = b0; b < b1; ++b) {
      std::vector<uint32_t>& t = bandHist[size_t(b)];
      t.assign(kCells, 0);
      const size_t end = size_t(std::min(h, (b + 1) * bandRows)) * size_t(w);
      for (size_t i = size_t(b) * bandRows * size_t(w); i < end; ++i)
        ++t[size_t(Cell(rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]))];
    }
  });
  std::vector<uint32_t> hist(kCells, 0);
  for (const auto& t : bandHist)
    for (int c = 0; c < kCells; ++c) hist[size_t(c)] += t[size_t(c)];
  bandHist.clear();
  // Median cut: split the box with the most pixels along its longest side at
  // the pixel median, until there are `colours` boxes or none can split.
  std::vector<Box> boxes{Box{{0, 0, 0}, {31, 31, 31}, 0}};
  Fit(boxes[0], hist);
  while (int32_t(boxes.size()) < colours) {
    int pick = -1;
    for (size_t i = 0; i < boxes.size(); ++i) {
      const Box& b = boxes[i];
      if (b.lo[0] == b.hi[0] && b.lo[1] == b.hi[1] && b.lo[2] == b.hi[2]) continue;
      if (pick < 0 || b.count > boxes[size_t(pick)].count) pick = int(i);
    }
    if (pick < 0) break;
    Box b = boxes[size_t(pick)];
    int axis = 0;
    for (int a = 1; a < 3; ++a)
      if (b.hi[a] - b.lo[a] > b.hi[axis] - b.lo[axis]) axis = a;
    std::vector<uint64_t> slice(32, 0);
    for (int r = b.lo[0]; r <= b.hi[0]; ++r)
      for (int g = b.lo[1]; g <= b.hi[1]; ++g)
        for (int bl = b.lo[2]; bl <= b.hi[2]; ++bl) {
          const int v[3] = {r, g, bl};
          slice[size_t(v[axis])] += hist[size_t(r << 10 | g << 5 | bl)];
        }
    uint64_t acc = 0;
    int cut = b.lo[axis];
    for (int v = b.lo[axis]; v < b.hi[axis]; ++v) {
      acc += slice[size_t(v)];
      cut = v;
      if (acc * 2 >= b.count) break;
    }
    Box a = b, c = b;
    a.hi[axis] = cut;
    c.lo[axis] = cut + 1;
    Fit(a, hist);
    Fit(c, hist);
    boxes[size_t(pick)] = a;
    if (c.count) boxes.push_back(c);
  }
  // Palette entries: the pixel-weighted mean of each box (cell centres).
  const int32_t count = int32_t(boxes.size());
  for (int32_t i = 0; i < count; ++i) {
    const Box& b = boxes[size_t(i)];
    uint64_t sum[3] = {0, 0, 0}, total = 0;
    for (int r = b.lo[0]; r <= b.hi[0]; ++r)
      for (int g = b.lo[1]; g <= b.hi[1]; ++g)
        for (int bl = b.lo[2]; bl <= b.hi[2]; ++bl) {
          const uint64_t c = hist[size_t(r << 10 | g << 5 | bl)];
          sum[0] += c * uint64_t(r * 8 + 4), sum[1] += c * uint64_t(g * 8 + 4),
              sum[2] += c * uint64_t(bl * 8 + 4);
          total += c;
        }
    for (int k = 0; k < 3; ++k) palette[i * 3 + k] = uint8_t(total ? sum[k] / total : 0);
  }
  // Nearest palette entry for every cell (squared distance from the cell centre).
  // Rows of the pool are the 32 red planes of cells; each writes only its own.
  std::vector<uint8_t> nearest(kCells);
  core::ParallelRows(32, 1, [&](int32_t r0, int32_t r1) {
    for (int cell = r0 << 10; cell < r1 << 10; ++cell) {
      const int r = (cell >> 10) * 8 + 4, g = ((cell >> 5) & 31) * 8 + 4, bl = (cell & 31) * 8 + 4;
      int best = 0, bestD = INT32_MAX;
      for (int32_t i = 0; i < count; ++i) {
        const int dr = r - palette[i * 3], dg = g - palette[i * 3 + 1],
                  db = bl - palette[i * 3 + 2];
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestD) bestD = d, best = i;
      }
      nearest[size_t(cell)] = uint8_t(best);
    }
  });
  // Map with error diffusion; errors carried in two rows of w + 2 entries.
  std::vector<int32_t> err0(size_t(w + 2) * 3, 0), err1(size_t(w + 2) * 3, 0);
  for (int32_t y = 0; y < h; ++y) {
    std::fill(err1.begin(), err1.end(), 0);
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* p = rgb + (size_t(y) * size_t(w) + size_t(x)) * 3;
      int v[3];
      for (int k = 0; k < 3; ++k)
        v[k] = std::clamp(int(p[k]) + (dither ? err0[size_t(x + 1) * 3 + k] / 16 : 0), 0, 255);
      const uint8_t idx = nearest[size_t(Cell(v[0], v[1], v[2]))];
      indices[size_t(y) * size_t(w) + size_t(x)] = idx;
      if (!dither) continue;
      for (int k = 0; k < 3; ++k) {
        const int e = v[k] - palette[idx * 3 + k];
        err0[size_t(x + 2) * 3 + k] += e * 7;
        err1[size_t(x) * 3 + k] += e * 3;
        err1[size_t(x + 1) * 3 + k] += e * 5;
        err1[size_t(x + 2) * 3 + k] += e;
      }
    }
    std::swap(err0, err1);
  }
  return count;
}

}  // namespace crv::platform::imaging
