/*
 * Changes an image's width by removing or duplicating connected top-to-bottom paths of low
 * contrast, one pixel per row. Both directions load the pixels into a working copy, then alternate
 * between finding the cheapest path and closing the gap it leaves. Narrowing writes out what
 * remains of that copy. Widening uses the copy only to learn which columns were picked, then
 * builds a wider image from the uncarved pixels, in several rounds if needed.
 */
#include "platform/imaging/seam.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace crv::platform::imaging {
namespace {

// The working image: packed pixels, luminance and penalty, row width cur
// inside a buffer of stride columns.
struct Carver {
  // Only cur shrinks as seams go; stride stays at the loaded width, so row y always begins at y *
  // stride and columns from cur on are stale.
  int32_t cur, h, stride;
  std::vector<uint32_t> px;
  std::vector<int32_t> lum;
  std::vector<int64_t> penalty;
  std::vector<int32_t> origin;  // original column of each working pixel
};

// Plain mean of the three low bytes; the top byte is ignored. The result stays within 0..255,
// which bounds each of the two gradients in the energy by 255.
int32_t Luma(uint32_t p) {
  return int32_t(((p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF)) / 3);
}

// One least-energy seam: seam[y] is its column in row y.
void FindSeam(const Carver& c, std::vector<int32_t>& seam) {
  const int32_t w = c.cur, h = c.h, s = c.stride;
  // Clamping x to the current width makes the gradient one-sided at the borders and keeps stale
  // columns out.
  auto L = [&](int32_t x, int32_t y) { return c.lum[size_t(y) * s + std::clamp(x, 0, w - 1)]; };
  auto energy = [&](int32_t x, int32_t y) -> int64_t {
    const int32_t up = L(x, std::max(y - 1, 0)), down = L(x, std::min(y + 1, h - 1));
    return std::abs(L(x + 1, y) - L(x - 1, y)) + std::abs(down - up) + c.penalty[size_t(y) * s + x];
  };
  // cost[y * w + x] is the cheapest total of any path from the top row to (x, y), stepping at most
  // one column per row. It is packed by the current width, not by stride.
  std::vector<int64_t> cost(size_t(w) * h);
  for (int32_t x = 0; x < w; ++x) cost[x] = energy(x, 0);
  for (int32_t y = 1; y < h; ++y) {
    const int64_t* prev = &cost[size_t(y - 1) * w];
    int64_t* row = &cost[size_t(y) * w];
    for (int32_t x = 0; x < w; ++x) {
      int64_t best = prev[x];
      if (x > 0) best = std::min(best, prev[x - 1]);
      if (x + 1 < w) best = std::min(best, prev[x + 1]);
      row[x] = best + energy(x, y);
    }
  }
  seam.resize(h);
  const int64_t* last = &cost[size_t(h - 1) * w];
  // The smallest total in the last row ends the best seam; on a tie the leftmost wins.
  seam[h - 1] = int32_t(std::min_element(last, last + w) - last);
  for (int32_t y = h - 2; y >= 0; --y) {
    const int64_t* row = &cost[size_t(y) * w];
    const int32_t x = seam[y + 1];
    int32_t best = x;
    // Walks back up through the cheapest reachable parent. Strict comparisons keep the seam
    // straight on ties, and prefer left to right when both beat the middle.
    if (x > 0 && row[x - 1] < row[best]) best = x - 1;
    if (x + 1 < w && row[x + 1] < row[best]) best = x + 1;
    seam[y] = best;
  }
}

void RemoveSeam(Carver& c, const std::vector<int32_t>& seam) {
  for (int32_t y = 0; y < c.h; ++y) {
    const size_t base = size_t(y) * c.stride;
    const int32_t x = seam[y], n = c.cur - x - 1;
    std::memmove(&c.px[base + x], &c.px[base + x + 1], size_t(n) * sizeof(uint32_t));
    std::memmove(&c.lum[base + x], &c.lum[base + x + 1], size_t(n) * sizeof(int32_t));
    std::memmove(&c.penalty[base + x], &c.penalty[base + x + 1], size_t(n) * sizeof(int64_t));
    std::memmove(&c.origin[base + x], &c.origin[base + x + 1], size_t(n) * sizeof(int32_t));
  }
  // Lowered only after the loop, since every row's move length is computed from the old width.
  --c.cur;
}

Carver Load(const uint8_t* src, int32_t w, int32_t h, int64_t srcStride, const uint16_t* protect,
            int64_t protectStride) {
  Carver c{w, h, w, {}, {}, {}, {}};
  const size_t n = size_t(w) * h;
  c.px.resize(n);
  c.lum.resize(n);
  c.penalty.assign(n, 0);
  c.origin.resize(n);
  // A fully protected pixel outweighs the largest unprotected seam (510 h).
  const int64_t fullPenalty = int64_t(h) * 510 + 1;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const size_t i = size_t(y) * w + x;
      std::memcpy(&c.px[i], src + y * srcStride + int64_t(x) * 4, 4);
      c.lum[i] = Luma(c.px[i]);
      c.origin[i] = x;
      // Mask value 65535 adds no penalty and 0 adds the full one, linearly between. protectStride
      // counts mask elements, whereas srcStride counts bytes.
      if (protect != nullptr)
        c.penalty[i] = (65535 - int64_t(protect[y * protectStride + x])) * fullPenalty / 65535;
    }
  return c;
}

uint32_t Mean(uint32_t a, uint32_t b) {
  uint32_t out = 0;
  // Averages each byte separately, halves rounding up: 10 and 13 give 12. The largest case, (255 +
  // 255 + 1) / 2 = 255, cannot carry into the next channel.
  for (int s = 0; s < 32; s += 8) out |= ((((a >> s) & 0xFF) + ((b >> s) & 0xFF) + 1) / 2) << s;
  return out;
}

}  // namespace

bool SeamCarveImage(const uint8_t* src, int32_t w, int32_t h, int64_t srcStride,
                    const uint16_t* protect, int64_t protectStride, uint8_t* dst, int64_t dstStride,
                    int32_t delta) {
  // Requiring a final width of at least 1 means the narrowing loop never removes the last column.
  if (src == nullptr || dst == nullptr || w < 1 || h < 1 || int64_t(w) + delta < 1) return false;
  std::vector<int32_t> seam;
  if (delta <= 0) {
    Carver c = Load(src, w, h, srcStride, protect, protectStride);
    for (int32_t i = 0; i < -delta; ++i) {
      FindSeam(c, seam);
      RemoveSeam(c, seam);
    }
    for (int32_t y = 0; y < h; ++y)
      std::memcpy(dst + y * dstStride, &c.px[size_t(y) * c.stride], size_t(c.cur) * 4);
    return true;
  }
  // Insertion: choose up to the current width of seams on a carved copy,
  // then repeat their original pixels; more seams take further rounds.
  const int32_t finalW = w + delta;
  std::vector<uint32_t> img(size_t(w) * h), next;
  std::vector<uint16_t> prot, nextProt;
  for (int32_t y = 0; y < h; ++y)
    std::memcpy(&img[size_t(y) * w], src + y * srcStride, size_t(w) * 4);
  if (protect != nullptr) {
    prot.resize(size_t(w) * h);
    for (int32_t y = 0; y < h; ++y)
      std::memcpy(&prot[size_t(y) * w], protect + y * protectStride, size_t(w) * 2);
  }
  int32_t cur = w;
  while (cur < finalW) {
    // A round can pick each column of a row only once, so it adds at most cur columns. Going from
    // 3 to 8 takes a round of 3 (width 6), then one of 2.
    const int32_t round = std::min(finalW - cur, cur);
    Carver c = Load(reinterpret_cast<const uint8_t*>(img.data()), cur, h, int64_t(cur) * 4,
                    prot.empty() ? nullptr : prot.data(), cur);
    std::vector<uint8_t> chosen(size_t(cur) * h, 0);
    for (int32_t i = 0; i < round; ++i) {
      // Seam columns refer to the carved copy, so origin translates them back to this round's
      // image, and must be read before RemoveSeam shifts it. Removed pixels cannot be picked
      // again, so every row ends up with exactly round marks.
      FindSeam(c, seam);
      for (int32_t y = 0; y < h; ++y)
        chosen[size_t(y) * cur + c.origin[size_t(y) * c.stride + seam[y]]] = 1;
      // When round equals cur, the last seam is the sole remaining column, which is marked but
      // kept.
      if (c.cur > 1) RemoveSeam(c, seam);
    }
    const int32_t nw = cur + round;
    next.assign(size_t(nw) * h, 0);
    if (!prot.empty()) nextProt.assign(size_t(nw) * h, 0);
    for (int32_t y = 0; y < h; ++y) {
      int32_t o = 0;
      for (int32_t x = 0; x < cur; ++x) {
        const size_t i = size_t(y) * cur + x;
        next[size_t(y) * nw + o] = img[i];
        if (!prot.empty()) nextProt[size_t(y) * nw + o] = prot[i];
        ++o;
        if (chosen[i] && o < nw) {
          // The new pixel blends its left and right neighbours; in the last column the pixel is
          // averaged with itself, giving a copy.
          next[size_t(y) * nw + o] = Mean(img[i], img[i + (x + 1 < cur ? 1 : 0)]);
          // The inserted pixel inherits the mask value, keeping mask and image aligned for the
          // next round.
          if (!prot.empty()) nextProt[size_t(y) * nw + o] = prot[i];
          ++o;
        }
      }
    }
    img.swap(next);
    prot.swap(nextProt);
    cur = nw;
  }
  for (int32_t y = 0; y < h; ++y)
    std::memcpy(dst + y * dstStride, &img[size_t(y) * cur], size_t(cur) * 4);
  return true;
}

}  // namespace crv::platform::imaging
