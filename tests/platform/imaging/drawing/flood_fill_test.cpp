#include "platform/imaging/drawing/flood_fill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <string>
#include <vector>

namespace {

namespace img = crv::platform::imaging;

// An image from rows of letters, each letter a grey level ('a' = 0, 'b' = 10 ...).
struct Grey {
  int32_t w, h;
  std::vector<uint8_t> px;
  explicit Grey(const std::vector<std::string>& rows)
      : w(int32_t(rows[0].size())), h(int32_t(rows.size())), px(size_t(w) * h * 4, 255) {
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        for (int c = 0; c < 3; ++c) px[(y * w + x) * 4 + c] = uint8_t((rows[y][x] - 'a') * 10);
  }
};

std::string Marks(const std::vector<uint8_t>& plane, int32_t w, int32_t h) {
  std::string s;
  for (int32_t y = 0; y < h; ++y, s += '|')
    for (int32_t x = 0; x < w; ++x) s += plane[y * w + x] ? '#' : '.';
  return s;
}

// The obvious per-pixel fill: a queue of pixels, four neighbours each.
std::vector<uint8_t> NaiveFlood(const uint8_t* image, int32_t w, int32_t h, int32_t bpp,
                                int64_t stride, int32_t x, int32_t y, int64_t tol) {
  std::vector<uint8_t> plane(size_t(w) * h, 0);
  const uint8_t* seed = image + y * stride + x * bpp;
  auto ok = [&](int32_t px, int32_t py) {
    const uint8_t* p = image + py * stride + px * bpp;
    int64_t d = 0;
    for (int c = 0; c < 3; ++c) d += int64_t(p[c] - seed[c]) * (p[c] - seed[c]);
    return d <= tol;
  };
  if (!ok(x, y)) return plane;
  std::deque<std::pair<int32_t, int32_t>> q{{x, y}};
  plane[y * w + x] = 1;
  while (!q.empty()) {
    auto [px, py] = q.front();
    q.pop_front();
    const int32_t nx[4] = {px - 1, px + 1, px, px}, ny[4] = {py, py, py - 1, py + 1};
    for (int k = 0; k < 4; ++k) {
      if (nx[k] < 0 || ny[k] < 0 || nx[k] >= w || ny[k] >= h || plane[ny[k] * w + nx[k]]) continue;
      if (!ok(nx[k], ny[k])) continue;
      plane[ny[k] * w + nx[k]] = 1;
      q.push_back({nx[k], ny[k]});
    }
  }
  return plane;
}

TEST(FloodFillPlane, PinnedRegionsAreFourConnectedAndComparedWithTheSeed) {
  struct Row {
    int32_t x, y;
    int64_t tol;
    const char* marks;
  } rows[] = {
      // Only 'a' from the corner; the 'a' one diagonal step away is not reached.
      {0, 0, 0, "##...|#....|.....|.....|"},
      // Just outside and just inside: 'b' is 3 * 10^2 = 300 from 'a' (and from 'c').
      {0, 3, 299, ".....|.....|###..|#####|"},
      {0, 3, 300, "#####|#####|#####|#####|"},
      {0, 0, 299, "##...|#....|.....|.....|"},
      // The seed decides, not the neighbour: 'c' is 300 from 'b' but 1200 from 'a'.
      {0, 0, 300, "#####|#.###|#####|#####|"},
  };
  const Grey g({"aabbb", "acabb", "bbbaa", "bbbbb"});
  for (const Row& r : rows) {
    std::vector<uint8_t> plane(g.px.size() / 4, 7);  // zeroed by the fill
    const int64_t n =
        img::FloodFillPlane(g.px.data(), g.w, g.h, 4, g.w * 4, r.x, r.y, r.tol, plane.data());
    EXPECT_EQ(Marks(plane, g.w, g.h), r.marks) << r.x << "," << r.y << " tol " << r.tol;
    EXPECT_EQ(n, int64_t(std::count(plane.begin(), plane.end(), 1)));
  }
}

TEST(FloodFillPlane, MatchesTheNaiveFillOnSeededRandomImages) {
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    uint32_t s = seed;
    auto next = [&] { return (s = s * 1103515245u + 12345u) >> 16; };
    const int32_t w = 5 + next() % 60, h = 3 + next() % 40, bpp = 3 + next() % 2;
    const int64_t stride = int64_t(w) * bpp + next() % 7;
    std::vector<uint8_t> image(size_t(stride) * h);
    // Few levels, so regions of every shape occur.
    for (auto& b : image) b = uint8_t(next() % 3 * 20);
    const int32_t x = next() % w, y = next() % h;
    const int64_t tol = int64_t(next() % 3) * 400;
    std::vector<uint8_t> plane(size_t(w) * h);
    const int64_t n = img::FloodFillPlane(image.data(), w, h, bpp, stride, x, y, tol, plane.data());
    const auto expected = NaiveFlood(image.data(), w, h, bpp, stride, x, y, tol);
    ASSERT_EQ(plane, expected) << "seed " << seed;
    EXPECT_EQ(n, int64_t(std::count(expected.begin(), expected.end(), 1)));
  }
}

TEST(FloodFillPlane, OffImageSeedsAndBadArgumentsMarkNothing) {
  const Grey g({"aa", "aa"});
  std::vector<uint8_t> plane(4, 0);
  EXPECT_EQ(img::FloodFillPlane(g.px.data(), 2, 2, 4, 8, 2, 0, 0, plane.data()), 0);
  EXPECT_EQ(img::FloodFillPlane(g.px.data(), 2, 2, 4, 8, 0, -1, 0, plane.data()), 0);
  EXPECT_EQ(img::FloodFillPlane(g.px.data(), 2, 2, 2, 8, 0, 0, 0, plane.data()), 0);
  EXPECT_EQ(img::FloodFillPlane(g.px.data(), 2, 2, 4, 8, 0, 0, -1, plane.data()), 0);
  EXPECT_EQ(std::count(plane.begin(), plane.end(), 0), 4);
}

// A serpentine corridor through a 10000 x 10000 page: every even row is open,
// odd rows open one pixel at alternating ends, so the region is one path of
// 5 * 10^7 pixels that a recursive fill would follow 10^8 calls deep.
TEST(FloodPlane, TenThousandSquarePageFillsWithoutRecursion) {
  constexpr int32_t N = 10000;
  std::vector<uint8_t> plane(size_t(N) * N, 0);
  auto open = [](int32_t x, int32_t y) {
    if (y % 2 == 0) return true;
    return (y / 2) % 2 == 0 ? x == N - 1 : x == 0;
  };
  const auto start = std::chrono::steady_clock::now();
  const int64_t n = img::FloodPlane(N, N, 0, 0, open, plane.data());
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(n, int64_t(N / 2) * N + N / 2);
  EXPECT_EQ(plane[size_t(N - 1) * N + 0], 1);  // 9999 / 2 is odd: open at the left
  EXPECT_EQ(plane[size_t(N - 1) * N + 5], 0);
  EXPECT_EQ(plane[size_t(1) * N + N - 1], 1);
  EXPECT_EQ(plane[size_t(3) * N + 0], 1);
  EXPECT_EQ(plane[size_t(3) * N + N - 1], 0);
  RecordProperty("seconds", std::to_string(seconds));
}

TEST(ColourMatchPlane, MarksEverySimilarPixelConnectedOrNot) {
  const Grey g({"abca", "cbab"});
  std::vector<uint8_t> plane(8, 9);
  EXPECT_EQ(img::ColourMatchPlane(g.px.data(), 4, 2, 4, 16, 0, 0, 0, 300, plane.data()), 6);
  EXPECT_EQ(Marks(plane, 4, 2), "##.#|.###|");
  EXPECT_EQ(img::ColourMatchPlane(g.px.data(), 4, 2, 4, 16, 0, 0, 0, 299, plane.data()), 3);
  EXPECT_EQ(Marks(plane, 4, 2), "#..#|..#.|");
}

TEST(ColourFromPlane, ColoursExactlyTheBytesThatAreOne) {
  std::vector<uint8_t> px(4 * 4, 50);
  const uint8_t plane[4] = {1, 0, 2, 1};
  img::ColourFromPlane(px.data(), 2, 2, plane, 1, 2, 3, 4, false);
  EXPECT_EQ(std::vector<uint8_t>(px.begin(), px.begin() + 8),
            (std::vector<uint8_t>{1, 2, 3, 50, 50, 50, 50, 50}));
  img::ColourFromPlane(px.data(), 2, 2, plane, 9, 8, 7, 6, true);
  EXPECT_EQ(std::vector<uint8_t>(px.begin() + 8, px.end()),
            (std::vector<uint8_t>{50, 50, 50, 50, 9, 8, 7, 6}));
}

}  // namespace
