#include "processing/catalogue/stroke_ops.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>
#include <vector>

#include "core/lanes.h"
#include "core/row_pool.h"
#include "processing/catalogue/filter_random.h"

namespace crv::processing::catalogue {
namespace {

constexpr int64_t kMaxPixels = int64_t(1) << 30;

bool SizesOk(const uint8_t* src, int32_t w, int32_t h, const uint8_t* dst) {
  return src != nullptr && dst != nullptr && src != dst && w > 0 && h > 0 &&
         int64_t(w) * h <= kMaxPixels;
}
inline int32_t Grey(const uint8_t* p) { return (77 * p[0] + 150 * p[1] + 29 * p[2]) >> 8; }

}  // namespace

namespace {

// The disc's offsets in scan order: a pixel takes the first start among them.
struct Offset {
  int32_t dx, dy;
};
constexpr uint8_t kNoStart = 255;

struct StippleBand {
  const uint8_t* src;
  uint8_t* dst;
  int32_t width, height, chance, r, option, seed;
  const std::vector<Offset>& disc;
};

void StippleRows(const StippleBand& b, int32_t y0, int32_t y1) {
  const int32_t width = b.width, r = b.r, chance = b.chance;
  const std::vector<Offset>& disc = b.disc;
  // A row of starts has r empty columns each side and room for a last whole
  // step of 16 bytes.
  const int32_t steps = (width + 15) / 16 * 16, span = steps + 2 * r + 16;
  // Which pixels of rows y0 - r .. y1 + r - 1 start a dot (none off the
  // page): chance * darkness / (100 * 255) each, from the row's own stream.
  const int32_t first = y0 - r;
  std::vector<uint8_t> starts(size_t(y1 - y0 + 2 * r) * span);
  std::vector<int32_t> draws(static_cast<size_t>(width));
  for (int32_t y = std::max(0, first); y < std::min(b.height, y1 + r); ++y) {
    constexpr int32_t kLimit = 25500;
    FilterRandom(b.seed, uint32_t(y)).BelowRun(&kLimit, 1, draws.data(), width);
    const uint8_t* p = b.src + int64_t(y) * width * 3;
    uint8_t* s = &starts[size_t(y - first) * span + r];
    for (int32_t x = 0; x < width; ++x) s[x] = draws[size_t(x)] < chance * (255 - Grey(p + x * 3));
  }
  // Each pixel's first start under the disc: the offsets in reverse scan
  // order, each later one found overriding, 16 columns a step.
  std::vector<uint8_t> pick(static_cast<size_t>(steps));
  for (int32_t y = y0; y < y1; ++y) {
    std::fill(pick.begin(), pick.end(), kNoStart);
    for (size_t k = disc.size(); k-- > 0;) {
      const uint8_t* s = &starts[size_t(y + disc[k].dy - first) * span + r + disc[k].dx];
      for (int32_t x = 0; x < steps; x += 16) {
        const core::U16 found = core::LoadU16(s + x) != 0;
        const core::U16 was = core::LoadU16(&pick[size_t(x)]);
        core::StoreU16(&pick[size_t(x)], (was & ~found) | (uint8_t(k) & found));
      }
    }
    uint8_t* out = b.dst + int64_t(y) * width * 3;
    for (int32_t x = 0; x < width; ++x, out += 3) {
      const uint8_t k = pick[size_t(x)];
      if (b.option == 1 && k != kNoStart)
        std::memcpy(out, b.src + (int64_t(y + disc[k].dy) * width + x + disc[k].dx) * 3, 3);
      else
        out[0] = out[1] = out[2] = k == kNoStart ? 255 : 0;
    }
  }
}

}  // namespace

bool StippleDots(const uint8_t* src, int32_t width, int32_t height, uint8_t* dst, int32_t density,
                 int32_t option, int32_t size, int32_t seed) {
  if (!SizesOk(src, width, height, dst)) return false;
  const int32_t r = std::clamp(size, 0, 3);
  std::vector<Offset> disc;
  for (int32_t dy = -r; dy <= r; ++dy)
    for (int32_t dx = -r; dx <= r; ++dx)
      if (dx * dx + dy * dy <= r * r) disc.push_back({dx, dy});
  const StippleBand band{src, dst,    width, height, std::clamp(density, 0, 100),
                         r,   option, seed,  disc};
  core::ParallelRows(height, 16, [&](int32_t y0, int32_t y1) { StippleRows(band, y0, y1); });
  return true;
}

bool CrackleCells(const uint8_t* src, int32_t width, int32_t height, uint8_t* dst, int32_t option,
                  int32_t cell, bool light, int32_t seed) {
  if (!SizesOk(src, width, height, dst)) return false;
  const int32_t side = std::clamp(cell, 4, 1000);
  const double crack = 1 + std::clamp(option, 0, 3);
  const int32_t cols = (width + side - 1) / side, rows = (height + side - 1) / side;
  // One point a cell, each cell row from its own stream.
  std::vector<float> px(size_t(cols) * rows), py(size_t(cols) * rows);
  for (int32_t j = 0; j < rows; ++j) {
    FilterRandom random(seed, uint32_t(j));
    for (int32_t i = 0; i < cols; ++i) {
      px[size_t(j) * cols + i] = float((i + random.Uniform()) * side);
      py[size_t(j) * cols + i] = float((j + random.Uniform()) * side);
    }
  }
  core::ParallelRows(height, 8, [&](int32_t y0, int32_t y1) {
    for (int32_t y = y0; y < y1; ++y)
      for (int32_t x = 0; x < width; ++x) {
        const int32_t ci = x / side, cj = y / side;
        float d1 = 1e30f, d2 = 1e30f;
        for (int32_t j = std::max(0, cj - 1); j <= std::min(rows - 1, cj + 1); ++j)
          for (int32_t i = std::max(0, ci - 1); i <= std::min(cols - 1, ci + 1); ++i) {
            const float dx = px[size_t(j) * cols + i] - x, dy = py[size_t(j) * cols + i] - y;
            const float d = dx * dx + dy * dy;
            if (d < d1)
              d2 = d1, d1 = d;
            else if (d < d2)
              d2 = d;
          }
        const int64_t k = (int64_t(y) * width + x) * 3;
        const bool onCrack = d2 < 1e29f && std::sqrt(d2) - std::sqrt(d1) < crack;
        for (int c = 0; c < 3; ++c) {
          const int32_t v = src[k + c];
          dst[k + c] = !onCrack ? uint8_t(v)
                       : light  ? uint8_t(v + ((255 - v) * 65 + 50) / 100)
                                : uint8_t((v * 35 + 50) / 100);
        }
      }
  });
  return true;
}

bool ScribbleStrokes(const uint8_t* src, int32_t width, int32_t height, uint8_t* dst,
                     int32_t option, bool colourInk, int32_t density, int32_t seed) {
  if (!SizesOk(src, width, height, dst)) return false;
  const int64_t strokes = int64_t(width) * height * std::clamp(density, 0, 100) / 800;
  // The pixel offsets of a stroke in each of kDirections directions over half
  // a turn; the fixed options pick 0 (horizontal), half (vertical), a quarter.
  constexpr int32_t kHalf = kStrokeLength / 2;
  int32_t offX[kDirections][kStrokeLength], offY[kDirections][kStrokeLength];
  for (int32_t d = 0; d < kDirections; ++d)
    for (int32_t t = -kHalf; t <= kHalf; ++t) {
      const double angle = d * std::numbers::pi / kDirections;
      offX[d][t + kHalf] = int32_t(std::lround(t * std::cos(angle)));
      offY[d][t + kHalf] = int32_t(std::lround(t * std::sin(angle)));
    }
  static constexpr int32_t kFixed[] = {0, kDirections / 2, kDirections / 4};
  // The draws come in one seeded sequence of a fixed number of draws a
  // stroke, taken kChunk strokes at a time and cut into segments of kSegment
  // strokes drawn side by side (each skipping to its place in the sequence).
  // A segment files its kept strokes, in order, under every band of kBand rows
  // they touch; the bands are then drawn on the pool, segment after segment,
  // so a pixel sees its strokes in the sequence's order.
  constexpr int32_t kBand = 16;
  constexpr int64_t kSegment = int64_t(1) << 14, kChunk = kSegment * 64;
  struct Stroke {  // twelve bytes: a page's strokes are filed by the million
    int32_t x, y;
    uint8_t d, ink[3];
  };
  static_assert(kDirections <= 256);
  constexpr int64_t kAhead = 32;
  const bool fixed = option >= 1 && option <= 3;
  // A stroke's draws: its place, its direction unless fixed, whether it is kept.
  const int32_t limits[4] = {width, height, fixed ? 256 : kDirections, 256};
  const uint64_t drawsPerStroke = fixed ? 3 : 4;
  const int32_t bands = (height + kBand - 1) / kBand;
  const auto bandRows = [&](int32_t band) {
    return std::pair{band * kBand, std::min(height, band * kBand + kBand)};
  };
  core::ParallelRows(bands, 1, [&](int32_t b0, int32_t b1) {
    for (int32_t band = b0; band < b1; ++band) {
      const auto [y0, y1] = bandRows(band);
      std::memset(dst + int64_t(y0) * width * 3, 255, size_t(y1 - y0) * width * 3);
    }
  });
  std::vector<std::vector<std::vector<Stroke>>> filed(kChunk / kSegment);
  for (auto& segment : filed) segment.resize(static_cast<size_t>(bands));
  for (int64_t n0 = 0; n0 < strokes; n0 += kChunk) {
    const int64_t n1 = std::min(strokes, n0 + kChunk);
    const int32_t segments = int32_t((n1 - n0 + kSegment - 1) / kSegment);
    core::ParallelRows(segments, 1, [&](int32_t s0, int32_t s1) {
      for (int32_t seg = s0; seg < s1; ++seg) {
        auto& lists = filed[size_t(seg)];
        for (auto& list : lists) list.clear();
        const int64_t first = n0 + seg * kSegment;
        const int64_t count = std::min(n1, first + kSegment) - first;
        FilterRandom random(seed, 0);
        random.Skip(uint64_t(first) * drawsPerStroke);
        // A stroke's draws do not depend on the pixels, so they come kAhead
        // strokes at a time, a batch ahead, with the pixel under each fetched
        // early: the reads land all over the page and would otherwise wait.
        int32_t draws[2][kAhead * 4];
        const auto drawBatch = [&](int32_t* d, int64_t n) {
          random.BelowRun(limits, int32_t(drawsPerStroke), d, int32_t(n));
          for (int64_t i = 0; i < n; ++i, d += drawsPerStroke) {
            const uint8_t* under = src + (int64_t(d[1]) * width + d[0]) * 3;
            __builtin_prefetch(under);
            __builtin_prefetch(under + 2);
          }
        };
        int64_t batch = std::min(count, kAhead);
        drawBatch(draws[0], batch);
        for (int64_t m0 = 0, which = 0; m0 < count; which ^= 1) {
          const int64_t next = std::min(count - m0 - batch, kAhead);
          if (next > 0) drawBatch(draws[which ^ 1], next);
          for (int64_t m = 0; m < batch; ++m) {
            const int32_t* a = &draws[which][m * int64_t(drawsPerStroke)];
            const int32_t x = a[0], y = a[1], d = fixed ? kFixed[option - 1] : a[2];
            const uint8_t* under = src + (int64_t(y) * width + x) * 3;
            if (a[drawsPerStroke - 1] >= 255 - Grey(under)) continue;
            const Stroke s{x,
                           y,
                           uint8_t(d),
                           {colourInk ? under[0] : uint8_t(0), colourInk ? under[1] : uint8_t(0),
                            colourInk ? under[2] : uint8_t(0)}};
            const int32_t top = std::max(0, y - kHalf) / kBand;
            const int32_t bottom = std::min(height - 1, y + kHalf) / kBand;
            for (int32_t band = top; band <= bottom; ++band) lists[size_t(band)].push_back(s);
          }
          m0 += batch, batch = next;
        }
      }
    });
    core::ParallelRows(bands, 1, [&](int32_t b0, int32_t b1) {
      for (int32_t band = b0; band < b1; ++band) {
        const auto [y0, y1] = bandRows(band);
        for (int32_t seg = 0; seg < segments; ++seg)
          for (const Stroke& s : filed[size_t(seg)][size_t(band)])
            for (int32_t t = 0; t < kStrokeLength; ++t) {
              const int32_t xx = s.x + offX[s.d][t], yy = s.y + offY[s.d][t];
              if (xx < 0 || yy < y0 || xx >= width || yy >= y1) continue;
              std::memcpy(dst + (int64_t(yy) * width + xx) * 3, s.ink, 3);
            }
      }
    });
  }
  return true;
}

}  // namespace crv::processing::catalogue
