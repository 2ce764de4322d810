// Sharpening, local-statistics enhancement and the median cleaners.
#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "platform/filters/neighbourhood/cv_image.h"
#include "platform/imaging/channels.h"

namespace crv::platform::filters {
namespace {

using detail::View;

// out[i] = f(in[i], ref[i]) on the selected bytes, the others copied.
template <class F>
void PerByte(const ConstImage& src, const uint8_t* ref, const Image& dst, uint32_t mask, F f) {
  // `ref` must be packed like src with the same channel count, including the bytes the mask leaves
  // out, because one index serves both.
  const int64_t n = int64_t(src.width) * src.height;
  const int32_t c = src.channels;
  const uint32_t m = detail::PixelMask(src, mask);
  for (int64_t p = 0; p < n; ++p)
    for (int32_t k = 0; k < c; ++k) {
      const int64_t i = p * c + k;
      // f receives the bytes widened to int, so differences can go negative; it must return a
      // value already held to 0..255.
      dst.data[i] = (m & (1u << k)) != 0 ? f(src.data[i], ref[i]) : src.data[i];
    }
}

}  // namespace

bool SharpenMore(ConstImage src, Image dst, int32_t size, double amount, uint32_t mask) {
  if (!detail::Same(src, dst) || !std::isfinite(amount)) return false;
  if (size <= 0 || amount == 0) {
    detail::Copy(src, dst);
    return true;
  }
  // The cap bounds the kernel and keeps 2 * size + 1 from overflowing: a 100 x 60 image uses at
  // most size 100, a square of 201.
  size = std::min(size, std::max(src.width, src.height));
  detail::MatchThreads();
  cv::Mat mean;
  // cv::blur allocates `mean` itself, so its rows are packed and PerByte can read it as one run of
  // bytes.
  cv::blur(View(src), mean, {2 * size + 1, 2 * size + 1}, {-1, -1}, cv::BORDER_REPLICATE);
  // With amount 0.5, a byte of 120 over a mean of 100 becomes 130. Overshoot saturates: 250 over
  // 200 with amount 1 would be 300 and is stored as 255.
  PerByte(src, mean.data, dst, mask,
          [&](int v, int m) { return cv::saturate_cast<uint8_t>(v + amount * (v - m)); });
  return true;
}

bool UnsharpMask(ConstImage src, Image dst, int32_t threshold, double amount, double sigma,
                 uint32_t mask) {
  if (!detail::Same(src, dst) || !std::isfinite(amount) || !std::isfinite(sigma)) return false;
  std::vector<uint8_t> blurred(size_t(detail::Bytes(src)));
  // All channels are blurred whatever the mask says; PerByte applies the mask afterwards. With
  // sigma <= 0 the blur is a copy, every difference is 0 and the output equals the input.
  if (!GaussianBlur(src, {blurred.data(), src.width, src.height, src.channels}, sigma,
                    kAllChannels))
    return false;
  // The threshold is exclusive: with threshold 5, amount 1 and a blurred value of 95, a byte of
  // 100 stays 100 while 101 becomes 107.
  PerByte(src, blurred.data(), dst, mask, [&](int v, int b) {
    const int d = v - b;
    return std::abs(d) > threshold ? cv::saturate_cast<uint8_t>(v + amount * d) : uint8_t(v);
  });
  return true;
}

bool AdaptiveUnsharpMask(ConstImage src, Image dst, int32_t threshold, double amount,
                         double sigma) {
  if (!detail::Same(src, dst) || src.channels != 4 || src.data == dst.data ||
      !std::isfinite(amount) || !std::isfinite(sigma))
    return false;
  const int64_t n = int64_t(src.width) * src.height;
  cv::Mat grey(src.height, src.width, CV_8UC1), gx, gy;
  // One grey gradient decides for the whole pixel, so its three colour bytes are sharpened
  // together or not at all.
  imaging::GreyPlane(src.data, n, 4, grey.data);
  detail::MatchThreads();
  cv::Sobel(grey, gx, CV_16S, 1, 0, 3, 1, 0, cv::BORDER_REPLICATE);
  cv::Sobel(grey, gy, CV_16S, 0, 1, 3, 1, 0, cv::BORDER_REPLICATE);
  std::vector<uint8_t> blurred(size_t(detail::Bytes(src)));
  if (!GaussianBlur(src, {blurred.data(), src.width, src.height, 4}, sigma, kAllChannels))
    return false;
  const auto* ax = reinterpret_cast<const int16_t*>(gx.data);
  const auto* ay = reinterpret_cast<const int16_t*>(gy.data);
  for (int64_t p = 0; p < n; ++p) {
    // The Sobel sum of |gx| + |gy| is at most 8 * 255: contrast on 0..255.
    const int contrast = (std::abs(ax[p]) + std::abs(ay[p])) / 8;
    const bool sharpen = contrast > threshold;
    for (int k = 0; k < 4; ++k) {
      const int v = src.data[p * 4 + k];
      // The blur covers alpha as well, but k < 3 keeps that result out of dst.
      dst.data[p * 4 + k] = sharpen && k < 3
                                ? cv::saturate_cast<uint8_t>(v + amount * (v - blurred[p * 4 + k]))
                                : uint8_t(v);
    }
  }
  return true;
}

bool LocalStatisticsEnhance(ConstImage src, Image dst, double k0, double k1, double k2, double gain,
                            uint32_t mask) {
  // Working in place is refused because the 3 x 3 windows below read neighbours from src, which
  // would already hold enhanced bytes.
  if (!detail::Same(src, dst) || src.data == dst.data ||
      !(std::isfinite(k0) && std::isfinite(k1) && std::isfinite(k2) && std::isfinite(gain)))
    return false;
  const int32_t w = src.width, h = src.height, c = src.channels;
  const int64_t n = int64_t(w) * h;
  // Global mean and deviation per channel, from exact integer sums.
  double mean[4] = {}, dev[4] = {};
  for (int32_t k = 0; k < c; ++k) {
    // The squares need 64 bits: 255 * 255 summed over more than 33025 white pixels exceeds a
    // 32-bit int.
    int64_t s = 0, s2 = 0;
    for (int64_t p = 0; p < n; ++p) {
      const int v = src.data[p * c + k];
      s += v, s2 += int64_t(v) * v;
    }
    mean[k] = double(s) / n;
    // Rounding can leave the variance of a flat channel slightly below zero; the max keeps the
    // square root from giving NaN.
    dev[k] = std::sqrt(std::max(0.0, double(s2) / n - mean[k] * mean[k]));
  }
  const uint32_t m = detail::PixelMask(src, mask);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      for (int32_t k = 0; k < c; ++k) {
        const int64_t i = (int64_t(y) * w + x) * c + k;
        const int v = src.data[i];
        // The copy comes first, so bytes that are masked out or fail the test below already have
        // their value.
        dst.data[i] = uint8_t(v);
        if ((m & (1u << k)) == 0) continue;
        // Plain int is enough here, since nine squares add up to at most 585225.
        int s = 0, s2 = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            // Clamped coordinates repeat the edge pixels, so there are nine samples everywhere and
            // the division by 9 holds; at a corner of the image the corner pixel counts four
            // times.
            const int q = src.data[(int64_t(std::clamp(y + dy, 0, h - 1)) * w +
                                    std::clamp(x + dx, 0, w - 1)) *
                                       c +
                                   k];
            s += q, s2 += q * q;
          }
        const double lm = s / 9.0, ls = std::sqrt(std::max(0.0, s2 / 9.0 - lm * lm));
        // Picks dark places with some but not too much texture. With mean 120, deviation 40, k0 =
        // 0.5, k1 = 0.1 and k2 = 0.5, the local mean must be at most 60 and the local deviation
        // 4..20; gain 3 then turns 30 into 90.
        if (lm <= k0 * mean[k] && ls >= k1 * dev[k] && ls <= k2 * dev[k])
          dst.data[i] = cv::saturate_cast<uint8_t>(gain * v);
      }
  return true;
}

bool Despeckle(ConstImage src, Image dst, uint32_t mask) {
  // Radius 1 is the 3 x 3 square; argument checks and mask handling are left to Rank.
  return Rank(src, dst, RankFilter::kMedian, 1, mask);
}

bool DustAndScratches(ConstImage src, Image dst, int32_t radius, int32_t threshold, double amount,
                      uint32_t mask) {
  if (!detail::Same(src, dst) || !std::isfinite(amount)) return false;
  std::vector<uint8_t> median(size_t(detail::Bytes(src)));
  // The median goes to its own buffer for all channels, and dst is written after it succeeds. A
  // radius of 0 or less makes Rank copy, so each difference is 0 and the image comes out
  // unchanged.
  if (!Rank(src, {median.data(), src.width, src.height, src.channels}, RankFilter::kMedian, radius,
            kAllChannels))
    return false;
  // With threshold 20, amount 0.5 and a median of 100, a speck of 200 moves to 150, while 115 is
  // within the threshold and stays.
  PerByte(src, median.data(), dst, mask, [&](int v, int md) {
    return std::abs(v - md) > threshold ? cv::saturate_cast<uint8_t>(v + amount * (md - v))
                                        : uint8_t(v);
  });
  return true;
}

}  // namespace crv::platform::filters
