// The mean and order filters over a square.
#include <algorithm>
#include <array>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "core/row_pool.h"
#include "platform/filters/neighbourhood/cv_image.h"

namespace crv::platform::filters {
namespace {

using detail::View;

constexpr double kFixedOne = double(1 << 24);

// out = finish(mean of table[v] over the square), per byte. The table values
// are 2^-24 fixed point and summed in 64-bit integers, so the sums are exact
// and the result does not depend on how rows are spread over threads.
template <class Finish>
void TableMean(const cv::Mat& in, cv::Mat& out, int32_t radius, const int64_t table[256],
               Finish finish) {
  const int32_t w = in.cols, h = in.rows, c = in.channels(), rowLen = w * c;
  // Horizontal window sums of every row.
  std::vector<int64_t> rows(size_t(rowLen) * h);
  core::ParallelRows(h, 16, [&](int32_t y0, int32_t y1) {
    for (int32_t y = y0; y < y1; ++y) {
      const uint8_t* s = in.ptr<uint8_t>(y);
      int64_t* r = &rows[size_t(y) * rowLen];
      for (int32_t k = 0; k < c; ++k) {
        int64_t sum = 0;
        for (int32_t dx = -radius; dx <= radius; ++dx)
          sum += table[s[std::clamp(dx, 0, w - 1) * c + k]];
        for (int32_t x = 0; x < w; ++x) {
          r[x * c + k] = sum;
          sum += table[s[std::min(x + radius + 1, w - 1) * c + k]] -
                 table[s[std::max(x - radius, 0) * c + k]];
        }
      }
    }
  });
  const double count = double(2 * radius + 1) * (2 * radius + 1) * kFixedOne;
  core::ParallelRows(h, 16, [&](int32_t y0, int32_t y1) {
    std::vector<int64_t> acc(static_cast<size_t>(rowLen));
    for (int32_t y = y0; y < y1; ++y) {
      std::fill(acc.begin(), acc.end(), 0);
      for (int32_t dy = -radius; dy <= radius; ++dy) {
        const int64_t* r = &rows[size_t(std::clamp(y + dy, 0, h - 1)) * rowLen];
        for (int32_t i = 0; i < rowLen; ++i) acc[i] += r[i];
      }
      uint8_t* o = out.ptr<uint8_t>(y);
      for (int32_t i = 0; i < rowLen; ++i)
        o[i] = cv::saturate_cast<uint8_t>(finish(acc[i] / count));
    }
  });
}

void GeometricMean(const cv::Mat& in, cv::Mat& out, int32_t radius) {
  static const auto table = [] {
    std::array<int64_t, 256> t{};
    for (int v = 0; v < 256; ++v) t[v] = std::llround(std::log(v + 1.0) * kFixedOne);
    return t;
  }();
  TableMean(in, out, radius, table.data(), [](double m) { return std::exp(m) - 1.0; });
}

void HarmonicMean(const cv::Mat& in, cv::Mat& out, int32_t radius) {
  static const auto table = [] {
    std::array<int64_t, 256> t{};
    for (int v = 0; v < 256; ++v) t[v] = std::llround(kFixedOne / (v + 1.0));
    return t;
  }();
  TableMean(in, out, radius, table.data(), [](double m) { return 1.0 / m - 1.0; });
}

void Morphology(const cv::Mat& in, cv::Mat& out, int32_t radius, bool maximum) {
  const cv::Mat square =
      cv::getStructuringElement(cv::MORPH_RECT, {2 * radius + 1, 2 * radius + 1});
  if (maximum)
    cv::dilate(in, out, square, {-1, -1}, 1, cv::BORDER_REPLICATE);
  else
    cv::erode(in, out, square, {-1, -1}, 1, cv::BORDER_REPLICATE);
}

void Midpoint(const cv::Mat& in, cv::Mat& out, int32_t radius) {
  cv::Mat hi, lo;
  Morphology(in, hi, radius, true);
  Morphology(in, lo, radius, false);
  const size_t n = in.total() * in.channels();
  for (size_t i = 0; i < n; ++i) out.data[i] = uint8_t((hi.data[i] + lo.data[i] + 1) / 2);
}

// OpenCV's large median runs on one thread: bands of rows on the pool, each
// with radius rows of context above and below (the edge rows of the image
// repeat as OpenCV's own border does).
void Median(const cv::Mat& in, cv::Mat& out, int32_t radius) {
  const int32_t k = 2 * radius + 1;
  cv::setNumThreads(1);
  core::ParallelRows(in.rows, std::max(16, 4 * radius), [&](int32_t y0, int32_t y1) {
    const int32_t a = std::max(0, y0 - radius), b = std::min(in.rows, y1 + radius);
    cv::Mat band;
    cv::medianBlur(in.rowRange(a, b), band, k);
    band.rowRange(y0 - a, y1 - a).copyTo(out.rowRange(y0, y1));
  });
  detail::MatchThreads();
}

}  // namespace

bool Rank(ConstImage src, Image dst, RankFilter filter, int32_t radius, uint32_t mask) {
  if (!detail::Same(src, dst)) return false;
  if (radius <= 0) {
    detail::Copy(src, dst);
    return true;
  }
  // A square wider than twice the image only repeats its edges.
  radius = std::min(radius, 2 * std::max(src.width, src.height));
  detail::MatchThreads();
  detail::Masked(src, dst, mask, [&](const cv::Mat& in, cv::Mat& out) {
    const int32_t k = 2 * radius + 1;
    switch (filter) {
      case RankFilter::kArithmeticMean:
        return cv::blur(in, out, {k, k}, {-1, -1}, cv::BORDER_REPLICATE);
      case RankFilter::kGeometricMean:
        return GeometricMean(in, out, radius);
      case RankFilter::kHarmonicMean:
        return HarmonicMean(in, out, radius);
      case RankFilter::kMaximum:
        return Morphology(in, out, radius, true);
      case RankFilter::kMinimum:
        return Morphology(in, out, radius, false);
      case RankFilter::kMidpoint:
        return Midpoint(in, out, radius);
      case RankFilter::kMedian:
        return Median(in, out, radius);
    }
  });
  return true;
}

}  // namespace crv::platform::filters
