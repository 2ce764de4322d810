#include "platform/filters/transform/polygon_warp.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "core/row_pool.h"
#include "platform/imaging/remap.h"

namespace crv::platform::filters {
namespace {

constexpr int32_t kBandRows = 32;
// The walk around the quad: top-left, top-right, bottom-right, bottom-left.
constexpr int kWalk[4] = {0, 2, 3, 1};

struct Span {
  int32_t left, right;  // inclusive; left > right when the row misses the quad
};

// The pixel centres of row y inside the convex quad.
Span RowSpan(const Quad& q, int32_t y, int32_t width) {
  double lo = 1e300, hi = -1e300;
  for (int i = 0; i < 4; ++i) {
    const int a = kWalk[i], b = kWalk[(i + 1) % 4];
    const double ya = q.y[a], yb = q.y[b], xa = q.x[a], xb = q.x[b];
    if (y < std::min(ya, yb) || y > std::max(ya, yb)) continue;
    if (ya == yb) {
      lo = std::min({lo, xa, xb}), hi = std::max({hi, xa, xb});
      continue;
    }
    const double x = xa + (xb - xa) * (y - ya) / (yb - ya);
    lo = std::min(lo, x), hi = std::max(hi, x);
  }
  if (lo > hi) return {1, 0};
  return {std::max(0, int32_t(std::ceil(lo - 1e-9))),
          std::min(width - 1, int32_t(std::floor(hi + 1e-9)))};
}

std::vector<cv::Point2f> Corners(const Quad& q) {
  std::vector<cv::Point2f> p;
  for (int i = 0; i < 4; ++i) p.emplace_back(float(q.x[i]), float(q.y[i]));
  return p;
}

}  // namespace

bool IsWarpableQuad(const Quad& q) {
  int sign = 0;
  for (int i = 0; i < 4; ++i) {
    const int a = kWalk[i], b = kWalk[(i + 1) % 4], c = kWalk[(i + 2) % 4];
    const int64_t cross =
        int64_t(q.x[b] - q.x[a]) * (q.y[c] - q.y[b]) - int64_t(q.y[b] - q.y[a]) * (q.x[c] - q.x[b]);
    if (cross == 0) return false;
    const int s = cross > 0 ? 1 : -1;
    if (sign != 0 && s != sign) return false;
    sign = s;
  }
  // Four turns of one sign can still wind twice round (a star); a convex
  // quad's signed area has the same sign as its turns.
  __int128 area = 0;
  for (int i = 0; i < 4; ++i) {
    const int a = kWalk[i], b = kWalk[(i + 1) % 4];
    area += __int128(q.x[a]) * q.y[b] - __int128(q.x[b]) * q.y[a];
  }
  return area != 0 && (area > 0) == (sign > 0);
}

bool PolygonWarpRGBA32(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height,
                       const Quad& from, const Quad& to) {
  if (src == nullptr || dst == nullptr || width <= 0 || height <= 0) return false;
  if (!IsWarpableQuad(from) || !IsWarpableQuad(to)) return true;
  const int64_t stride = int64_t(width) * 4;
  if (from == to) {
    core::ParallelRows(height, kBandRows, [&](int32_t begin, int32_t end) {
      for (int32_t y = begin; y < end; ++y) {
        const Span s = RowSpan(to, y, width);
        if (s.left <= s.right)
          std::memcpy(dst + y * stride + s.left * 4, src + y * stride + s.left * 4,
                      size_t(s.right - s.left + 1) * 4);
      }
    });
    return true;
  }
  // The inverse map: destination positions to source positions.
  const cv::Mat toSource = cv::getPerspectiveTransform(Corners(to), Corners(from));
  double h[9];
  for (int i = 0; i < 9; ++i) h[i] = toSource.at<double>(i / 3, i % 3);
  const cv::Mat in(height, width, CV_8UC4, const_cast<uint8_t*>(src));
  // One band's remap is serial inside OpenCV: the engine's pool spreads the bands.
  cv::setNumThreads(1);
  core::ParallelRows(height, kBandRows, [&](int32_t begin, int32_t end) {
    std::vector<Span> spans(size_t(end - begin));
    int32_t left = width, right = -1;
    for (int32_t y = begin; y < end; ++y) {
      spans[y - begin] = RowSpan(to, y, width);
      if (spans[y - begin].left <= spans[y - begin].right)
        left = std::min(left, spans[y - begin].left),
        right = std::max(right, spans[y - begin].right);
    }
    if (left > right) return;
    // Source positions from each pixel's own page position, so a pixel's
    // result does not depend on how the rows were banded.
    const int32_t cols = right - left + 1;
    // Per-thread scratch reused from band to band (no fresh mapping per band).
    thread_local std::vector<float> scratch;
    const size_t cells = size_t(end - begin) * size_t(cols);
    if (scratch.size() < 2 * cells) scratch.resize(2 * cells);
    cv::Mat mapX(end - begin, cols, CV_32FC1, scratch.data());
    cv::Mat mapY(end - begin, cols, CV_32FC1, scratch.data() + cells);
    for (int32_t y = begin; y < end; ++y) {
      float *mx = mapX.ptr<float>(y - begin), *my = mapY.ptr<float>(y - begin);
      const double rx = h[1] * y + h[2], ry = h[4] * y + h[5], rw = h[7] * y + h[8];
      for (int32_t i = 0; i < cols; ++i) {
        const double x = left + i, w = 1 / (h[6] * x + rw);
        mx[i] = float((h[0] * x + rx) * w), my[i] = float((h[3] * x + ry) * w);
      }
    }
    cv::Mat band(end - begin, cols, CV_8UC4);
    cv::remap(in, band, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    for (int32_t y = begin; y < end; ++y) {
      const Span s = spans[y - begin];
      if (s.left <= s.right)
        std::memcpy(dst + y * stride + s.left * 4,
                    band.ptr<uint8_t>(y - begin) + (s.left - left) * 4,
                    size_t(s.right - s.left + 1) * 4);
    }
  });
  imaging::MatchOpenCvThreads();
  return true;
}

}  // namespace crv::platform::filters
