// Bilateral smoothing, tone mapping and detail enhancement.
#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>
#include <vector>

#include "core/row_pool.h"
#include "platform/filters/neighbourhood/cv_image.h"

namespace crv::platform::filters {
namespace {

using detail::View;

// Largest radius given to OpenCV's full window. Beyond it two line passes take over: at radius 20
// they read 2 * 41 = 82 pixels for each output pixel, where a full square has 1681.
constexpr int32_t kFullBilateralRadius = 8;
// Upper limit on the spatial extent passed to OpenCV by both ToneMap and EnhanceDetail.
constexpr double kMaxSpatial = 200.0;

// One pass of the separable bilateral along x (stepX 3) or y (stepX = row
// bytes): each pixel the weighted mean of its 2r + 1 neighbours on the line,
// weights exp(-d^2 / 2 ss^2) exp(-e^2 / 2 sc^2), e the summed difference of
// the three bytes (as OpenCV's full filter measures it).
void BilateralPass(const uint8_t* in, uint8_t* out, int32_t w, int32_t h, bool vertical, int32_t r,
                   double sigmaColour) {
  // The spatial sigma is half the radius, matching the radius / 2.0 that Bilateral hands to
  // OpenCV.
  const double ss = std::max(0.5, r / 2.0);
  // Both weights are tabulated to keep exp out of the pixel loop. The summed difference e is at
  // most 3 * 255 = 765, so 768 entries cover it.
  std::vector<float> space(size_t(2 * r + 1)), range(256 * 3);
  for (int32_t d = -r; d <= r; ++d) space[d + r] = float(std::exp(-d * d / (2 * ss * ss)));
  for (int32_t e = 0; e < 256 * 3; ++e)
    range[e] = float(std::exp(-double(e) * e / (2 * sigmaColour * sigmaColour)));
  core::ParallelRows(h, 8, [&](int32_t y0, int32_t y1) {
    for (int32_t y = y0; y < y1; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const uint8_t* p = in + (int64_t(y) * w + x) * 3;
        // The total cannot be zero: the tap at d = 0 has e = 0 and adds a weight of 1.
        float sum[3] = {}, total = 0;
        for (int32_t d = -r; d <= r; ++d) {
          // Taps past the border repeat the edge pixel, so each pixel sums 2r + 1 of them.
          const int32_t qx = vertical ? x : std::clamp(x + d, 0, w - 1);
          const int32_t qy = vertical ? std::clamp(y + d, 0, h - 1) : y;
          const uint8_t* q = in + (int64_t(qy) * w + qx) * 3;
          const int32_t e = std::abs(q[0] - p[0]) + std::abs(q[1] - p[1]) + std::abs(q[2] - p[2]);
          const float wt = space[d + r] * range[e];
          total += wt;
          for (int k = 0; k < 3; ++k) sum[k] += wt * q[k];
        }
        uint8_t* o = out + (int64_t(y) * w + x) * 3;
        for (int k = 0; k < 3; ++k) o[k] = uint8_t(std::min(255.0f, sum[k] / total + 0.5f));
      }
  });
}

}  // namespace

bool Bilateral(ConstImage src, Image dst, int32_t radius, double sigmaColour) {
  if (!detail::Same(src, dst) || src.channels != 3 || src.data == dst.data ||
      !std::isfinite(sigmaColour))
    return false;
  if (radius <= 0 || sigmaColour <= 0) {
    detail::Copy(src, dst);
    return true;
  }
  radius = std::min(radius, std::max(src.width, src.height));
  detail::MatchThreads();
  if (radius <= kFullBilateralRadius) {
    cv::Mat out = View(dst);
    cv::bilateralFilter(View(src), out, 2 * radius + 1, sigmaColour, radius / 2.0,
                        cv::BORDER_REPLICATE);
    return true;
  }
  // The vertical pass reads the finished horizontal result, and takes its colour differences from
  // there too, so the first pass needs a full buffer of its own.
  std::vector<uint8_t> mid(size_t(detail::Bytes(src)));
  BilateralPass(src.data, mid.data(), src.width, src.height, false, radius, sigmaColour);
  BilateralPass(mid.data(), dst.data, src.width, src.height, true, radius, sigmaColour);
  return true;
}

bool ToneMap(ConstImage src, Image dst, double spatial, double strength, double range) {
  if (!detail::Same(src, dst) || src.channels != 3 || !std::isfinite(spatial) ||
      !std::isfinite(strength) || !std::isfinite(range))
    return false;
  // Strength is a percentage: 50 gives k = 0.5, and values outside 0..100 are held.
  const double k = std::clamp(strength, 0.0, 100.0) / 100.0;
  if (k == 0 || spatial <= 0) {
    detail::Copy(src, dst);
    return true;
  }
  detail::MatchThreads();
  cv::Mat base;
  cv::edgePreservingFilter(View(src), base, cv::RECURS_FILTER,
                           float(std::min(spatial, kMaxSpatial)),
                           float(std::clamp(range, 0.01, 1.0)));
  const int64_t n = detail::Bytes(src);
  for (int64_t i = 0; i < n; ++i) {
    // Splits each byte into the smoothed base b and the detail d left over, which may be negative.
    const double b = base.data[i], d = src.data[i] - b;
    // Pulls the base up to halfway to mid-grey and amplifies the detail up to twice. For b = 40
    // and d = 10, k = 1 gives 40 + 44 + 20 = 104 and k = 0.5 gives 40 + 22 + 15 = 77.
    dst.data[i] = cv::saturate_cast<uint8_t>(b + (128.0 - b) * 0.5 * k + d * (1.0 + k));
  }
  return true;
}

bool EnhanceDetail(ConstImage src, Image dst, double spatial, double strength) {
  if (!detail::Same(src, dst) || src.channels != 3 || !std::isfinite(spatial) ||
      !std::isfinite(strength))
    return false;
  if (spatial <= 0 || strength <= 0) {
    detail::Copy(src, dst);
    return true;
  }
  detail::MatchThreads();
  cv::Mat out;
  // Strength 100 becomes a range of 0.25, and 400 or more is held at 1.
  cv::detailEnhance(View(src), out, float(std::min(spatial, kMaxSpatial)),
                    float(std::min(strength / 400.0, 1.0)));
  // OpenCV fills a Mat of its own here, so the result still has to be copied into the caller's
  // buffer.
  std::copy_n(out.data, size_t(detail::Bytes(src)), dst.data);
  return true;
}

}  // namespace crv::platform::filters
