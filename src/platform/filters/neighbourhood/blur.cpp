// The Gaussian and the mixed box blur.
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "core/row_pool.h"
#include "platform/filters/neighbourhood/cv_image.h"

namespace crv::platform::filters {
namespace {

using detail::View;

// Up to and including this sigma OpenCV's Gaussian runs directly; above it three box passes stand
// in, since a box mean costs the same per pixel at any width while the Gaussian kernel grows with
// sigma.
constexpr double kExactSigmaLimit = 16.0;
constexpr int32_t kBoxPasses = 3;

// The widths of three box passes whose combined variance is sigma^2: some of
// width wl, the rest wl + 2 (both odd).
void BoxWidths(double sigma, int32_t widths[kBoxPasses]) {
  // Sigma 20 traced: sqrt(12 * 400 / 3 + 1) is just over 40, floored to 40 and made odd as wl =
  // 39; m = round(-240 / -160) = 2, so the widths are 39, 39 and 41, with a combined variance of
  // about 393 against 400.
  const double n = kBoxPasses;
  int32_t wl = int32_t(std::floor(std::sqrt(12.0 * sigma * sigma / n + 1.0)));
  // An odd width has a middle pixel, so no pass shifts the image.
  if (wl % 2 == 0) --wl;
  const double m =
      std::round((12.0 * sigma * sigma - n * wl * wl - 4.0 * n * wl - 3.0 * n) / (-4.0 * wl - 4.0));
  for (int32_t i = 0; i < kBoxPasses; ++i) widths[i] = i < m ? wl : wl + 2;
}

void Gaussian(const cv::Mat& in, cv::Mat& out, double sigma) {
  if (sigma <= kExactSigmaLimit) {
    cv::GaussianBlur(in, out, cv::Size(0, 0), sigma, sigma, cv::BORDER_REPLICATE);
    return;
  }
  int32_t widths[kBoxPasses];
  BoxWidths(sigma, widths);
  cv::blur(in, out, cv::Size(widths[0], widths[0]), cv::Point(-1, -1), cv::BORDER_REPLICATE);
  // The passes alternate between two buffers, in to out to tmp to out, so the last result lands in
  // the caller's buffer and no further copy is needed.
  cv::Mat tmp(in.size(), in.type());
  cv::blur(out, tmp, cv::Size(widths[1], widths[1]), cv::Point(-1, -1), cv::BORDER_REPLICATE);
  cv::blur(tmp, out, cv::Size(widths[2], widths[2]), cv::Point(-1, -1), cv::BORDER_REPLICATE);
}

}  // namespace

bool GaussianBlur(ConstImage src, Image dst, double sigma, uint32_t mask) {
  if (!detail::Same(src, dst) || !std::isfinite(sigma)) return false;
  // Stops here because OpenCV derives the kernel size from sigma and needs a positive one.
  if (sigma <= 0) {
    detail::Copy(src, dst);
    return true;
  }
  // Beyond the image the boxes only repeat the edge: widths are held there.
  sigma = std::min(sigma, 2.0 * std::max(src.width, src.height));
  detail::MatchThreads();
  detail::Masked(src, dst, mask,
                 [&](const cv::Mat& in, cv::Mat& out) { Gaussian(in, out, sigma); });
  return true;
}

// Moves each byte from its own value towards, or for a negative amount away from, the mean of the
// box of 2 * size + 1 pixels around it.
bool BlurMore(ConstImage src, Image dst, int32_t size, double amount, uint32_t mask) {
  if (!detail::Same(src, dst) || !std::isfinite(amount)) return false;
  if (size <= 0 || amount == 0) {
    detail::Copy(src, dst);
    return true;
  }
  // Keeps k bounded by the image: 100 x 50 with size 500 uses 100, hence k = 201.
  size = std::min(size, std::max(src.width, src.height));
  detail::MatchThreads();
  detail::Masked(src, dst, mask, [&](const cv::Mat& in, cv::Mat& out) {
    cv::Mat mean;
    const int32_t k = 2 * size + 1;
    cv::blur(in, mean, cv::Size(k, k), cv::Point(-1, -1), cv::BORDER_REPLICATE);
    const uint8_t* a = in.data;
    const uint8_t* b = mean.data;
    uint8_t* o = out.data;
    const int32_t rowBytes = in.cols * in.channels();
    core::ParallelRows(in.rows, 64, [&](int32_t y0, int32_t y1) {
      // With a = 100 and b = 140, amount 0.5 gives 120, 1 gives the mean itself and -1 gives 60, a
      // sharpening; results outside 0..255 are held there. One index over all bytes works because
      // the rows have no padding.
      for (int64_t i = int64_t(y0) * rowBytes; i < int64_t(y1) * rowBytes; ++i)
        o[i] = cv::saturate_cast<uint8_t>(a[i] + amount * (b[i] - a[i]));
    });
  });
  return true;
}

}  // namespace crv::platform::filters
