// Scanline flood fill into a byte plane. The fill is iterative (an explicit
// stack of spans, no recursion), so a page of 10^8 pixels cannot overflow the
// call stack, and it marks its region in the plane instead of painting a key
// colour into the image, so no colour of the image is ever mistaken for it.
#pragma once

#include <cstdint>
#include <vector>

namespace crv::platform::imaging {

// Fills the 4-connected region of pixels for which match(x, y) holds that
// contains (x, y): plane[y * w + x] := 1 there. The plane (w * h bytes) must
// be zero on entry; its 1s double as the visited marks. Returns the number of
// pixels marked (0 when (x, y) is off the image or does not match).
template <class Match>
int64_t FloodPlane(int32_t w, int32_t h, int32_t x, int32_t y, Match&& match, uint8_t* plane) {
  if (plane == nullptr || x < 0 || y < 0 || x >= w || y >= h) return 0;
  struct Span {
    int32_t x1, x2, y, dy;  // scan row y over [x1, x2], reached from row y - dy
  };
  uint8_t* row = nullptr;
  int32_t rowY = -1;
  auto inside = [&](int32_t px) { return px >= 0 && px < w && row[px] == 0 && match(px, rowY); };
  auto at = [&](int32_t py) { row = plane + int64_t(py) * w, rowY = py; };
  int64_t count = 0;
  at(y);
  if (!inside(x)) return 0;
  std::vector<Span> stack{{x, x, y, 1}, {x, x, y - 1, -1}};
  while (!stack.empty()) {
    Span s = stack.back();
    stack.pop_back();
    if (s.y < 0 || s.y >= h) continue;
    at(s.y);
    int32_t x1 = s.x1, lx = s.x1;
    // Extend left of the parent span; what lies there may leak back upwards.
    if (inside(lx)) {
      while (inside(lx - 1)) row[--lx] = 1, ++count;
      if (lx < x1) stack.push_back({lx, x1 - 1, s.y - s.dy, -s.dy});
    }
    while (x1 <= s.x2) {
      while (inside(x1)) row[x1++] = 1, ++count;
      if (x1 > lx) stack.push_back({lx, x1 - 1, s.y + s.dy, s.dy});
      if (x1 - 1 > s.x2) stack.push_back({s.x2 + 1, x1 - 1, s.y - s.dy, -s.dy});
      ++x1;
      while (x1 < s.x2 && !inside(x1)) ++x1;
      lx = x1;
    }
  }
  return count;
}

// Squared RGB distance of two pixels (the first three bytes of each).
inline int64_t SquaredRGBDistance(const uint8_t* a, const uint8_t* b) {
  const int64_t dr = int64_t(a[0]) - b[0], dg = int64_t(a[1]) - b[1], db = int64_t(a[2]) - b[2];
  return dr * dr + dg * dg + db * db;
}

// The colour flood of the fill bucket and the wand: the region connected to
// (x, y) whose pixels lie within squared RGB distance tol (inclusive) of the
// seed pixel's own colour (never neighbour to neighbour). bpp is 3 or 4 (the
// alpha byte is not compared); rows are stride bytes. Zeroes the plane first.
int64_t FloodFillPlane(const uint8_t* image, int32_t w, int32_t h, int32_t bpp, int64_t stride,
                       int32_t x, int32_t y, int64_t tol, uint8_t* plane);

// Every pixel within squared RGB distance tol of (r, g, b), connected or not:
// plane := 1 there, 0 elsewhere. Rows run on the engine's pool.
int64_t ColourMatchPlane(const uint8_t* image, int32_t w, int32_t h, int32_t bpp, int64_t stride,
                         uint8_t r, uint8_t g, uint8_t b, int64_t tol, uint8_t* plane);

// Every packed RGBA32 pixel whose plane byte is exactly 1 takes (r, g, b) and,
// when writeAlpha, the alpha a; others are left. Rows run on the engine's pool.
void ColourFromPlane(uint8_t* rgba32, int32_t w, int32_t h, const uint8_t* plane, uint8_t r,
                     uint8_t g, uint8_t b, uint8_t a, bool writeAlpha);

}  // namespace crv::platform::imaging
