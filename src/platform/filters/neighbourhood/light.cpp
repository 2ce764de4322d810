// Contrast mask, soft-focus glow, the alpha-shape glows and Canny edges.
#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "platform/filters/neighbourhood/cv_image.h"
#include "platform/imaging/channels.h"

namespace crv::platform::filters {
namespace {

using detail::View;

// Soft light of blend b over base a, both 0..255.
uint8_t SoftLight(int a, int b) {
  // A mid blend (y = 0.5) would leave x as it is, darker blends pull it towards x * x and lighter
  // ones towards 2x - x * x. For a = 100, b = 0 gives 39 and b = 255 gives 161.
  const double x = a / 255.0, y = b / 255.0;
  return cv::saturate_cast<uint8_t>(((1 - 2 * y) * x * x + 2 * y * x) * 255.0);
}

// The distance of every pixel of `inside` (non-zero) to the nearest zero
// pixel, with a one-pixel ring of `ring` round the image.
cv::Mat DistanceToZero(const cv::Mat& inside, uint8_t ring) {
  cv::Mat padded, dist;
  // A ring of 0 makes the image frame count as a zero pixel to measure from; a non-zero ring adds
  // no such source.
  cv::copyMakeBorder(inside, padded, 1, 1, 1, 1, cv::BORDER_CONSTANT, cv::Scalar(ring));
  cv::distanceTransform(padded, dist, cv::DIST_L2, cv::DIST_MASK_PRECISE, CV_32F);
  // The clone drops the ring and packs the rows, so callers can index the floats by pixel number;
  // the bare sub-rectangle would keep the padded row stride.
  return dist(cv::Rect(1, 1, inside.cols, inside.rows)).clone();
}

// The glow weight at distance d from the shape's edge (d >= 1 next to it).
double GlowWeight(float d, int32_t width, double opacity) {
  // With width 4 the weights at d = 1, 2, 3, 4 are 1, 0.75, 0.5 and 0.25 of opacity, and 0 from d
  // = 5 on.
  return opacity * std::clamp(1.0 - (d - 1.0) / width, 0.0, 1.0);
}

bool GlowArgs(const Image& image, int32_t width, double opacity) {
  // Shape reads alpha as byte 3 of a four-byte pixel, and GlowWeight divides by width, so both are
  // checked before either runs.
  return detail::Valid(image) && image.channels == 4 && width > 0 && std::isfinite(opacity);
}

cv::Mat Shape(const Image& image, bool inside) {
  cv::Mat m(image.height, image.width, CV_8UC1);
  const int64_t n = int64_t(image.width) * image.height;
  // The comparison with `inside` flips the mask: alpha 128 gives 255 for the inner shape and 0 for
  // the outer one. The new matrix has no row padding, so p indexes it directly.
  for (int64_t p = 0; p < n; ++p) m.data[p] = (image.data[p * 4 + 3] >= 128) == inside ? 255 : 0;
  return m;
}

}  // namespace

bool ContrastMask(Image image, bool perChannel, double sigma) {
  if (!detail::Valid(image) || image.channels != 4 || !std::isfinite(sigma)) return false;
  const int64_t n = int64_t(image.width) * image.height;
  const int32_t planes = perChannel ? 3 : 1;
  // Grey mode holds one byte a pixel and perChannel three packed bytes without alpha, which is why
  // the final loop has two index forms.
  std::vector<uint8_t> inv(size_t(n) * planes), blurred(inv.size());
  if (perChannel) {
    for (int64_t p = 0; p < n; ++p)
      for (int k = 0; k < 3; ++k) inv[p * 3 + k] = uint8_t(255 - image.data[p * 4 + k]);
  } else {
    imaging::GreyPlane(image.data, n, 4, inv.data());
    for (uint8_t& v : inv) v = uint8_t(255 - v);
  }
  // The image is written after this succeeds, so a failed blur leaves it as it was.
  if (!GaussianBlur({inv.data(), image.width, image.height, planes},
                    {blurred.data(), image.width, image.height, planes}, sigma, kAllChannels))
    return false;
  // The inverted blur darkens bright areas and lifts dark ones. In a flat perChannel area 200
  // meets 55 and becomes 175, while 50 meets 205 and becomes 74.
  for (int64_t p = 0; p < n; ++p)
    for (int k = 0; k < 3; ++k)
      image.data[p * 4 + k] = SoftLight(image.data[p * 4 + k], blurred[perChannel ? p * 3 + k : p]);
  return true;
}

bool Gauzy(ConstImage src, Image dst, double size, double amount, double brightness, int32_t mode) {
  if (!detail::Same(src, dst) || !std::isfinite(size) || !std::isfinite(amount) ||
      !std::isfinite(brightness))
    return false;
  // Size 1 on a 1000 x 600 image gives sigma 20; a negative size becomes 0, which makes the blur a
  // plain copy.
  const double sigma = std::max(0.0, size) * 0.02 * std::max(src.width, src.height);
  std::vector<uint8_t> glow(size_t(detail::Bytes(src)));
  if (!GaussianBlur(src, {glow.data(), src.width, src.height, src.channels}, sigma, kAllChannels))
    return false;
  const double lift = 1.0 + std::clamp(brightness, 0.0, 1.0);
  const double mix = std::clamp(amount, 0.0, 1.0);
  const int64_t bytes = detail::Bytes(src);
  for (int64_t i = 0; i < bytes; ++i) {
    // The cap comes before blending because the screen formula needs g within 0..255: a glow of
    // 200 with lift 1.5 would be 300 and is held to 255.
    const double a = src.data[i], g = std::min(255.0, glow[i] * lift);
    // Screening a = 100 with g = 100 gives about 160.8; with mix 0.5 the stored byte is then 130.
    const double b = mode == 0   ? 255.0 - (255.0 - a) * (255.0 - g) / 255.0
                     : mode == 1 ? std::max(a, g)
                                 : g;
    dst.data[i] = cv::saturate_cast<uint8_t>(a + mix * (b - a));
  }
  return true;
}

bool InnerGlow(Image image, int32_t width, double opacity, int32_t rgb) {
  if (!GlowArgs(image, width, opacity)) return false;
  detail::MatchThreads();
  // The ring of 0 treats everything beyond the image as outside, so a shape that touches the frame
  // glows along it too.
  const cv::Mat dist = DistanceToZero(Shape(image, true), 0);
  const uint8_t colour[3] = {uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16)};
  const int64_t n = int64_t(image.width) * image.height;
  const auto* d = reinterpret_cast<const float*>(dist.data);
  for (int64_t p = 0; p < n; ++p) {
    // Distance 0 marks a pixel outside the shape, which keeps its colour.
    if (d[p] <= 0) continue;
    const double wt = GlowWeight(d[p], width, opacity);
    for (int k = 0; k < 3; ++k) {
      uint8_t& c = image.data[p * 4 + k];
      c = cv::saturate_cast<uint8_t>(c + wt * (colour[k] - c));
    }
  }
  return true;
}

bool OuterGlow(Image image, int32_t width, double opacity, int32_t rgb) {
  if (!GlowArgs(image, width, opacity)) return false;
  detail::MatchThreads();
  // The mask is non-zero outside the shape, so distances run to the nearest shape pixel. The ring
  // of 255 keeps the image frame from acting as a shape edge.
  const cv::Mat dist = DistanceToZero(Shape(image, false), 255);
  const double colour[3] = {double(rgb & 255), double((rgb >> 8) & 255), double((rgb >> 16) & 255)};
  const int64_t n = int64_t(image.width) * image.height;
  const auto* d = reinterpret_cast<const float*>(dist.data);
  for (int64_t p = 0; p < n; ++p) {
    if (d[p] <= 0) continue;
    const double g = GlowWeight(d[p], width, opacity);
    // Besides saving work, this keeps `out` from being 0 on a fully transparent pixel, where the
    // division below would fail.
    if (g <= 0) continue;
    uint8_t* px = image.data + p * 4;
    // The pixel over the glow.
    const double a = px[3] / 255.0, out = a + g * (1 - a);
    // Colours are not premultiplied, so each is weighted by its coverage and divided by the joint
    // alpha. With alpha 51 (a = 0.2) and g = 0.5, out is 0.6; a byte of 100 under glow colour 200
    // becomes 167 and alpha becomes 153.
    for (int k = 0; k < 3; ++k)
      px[k] = cv::saturate_cast<uint8_t>((px[k] * a + colour[k] * g * (1 - a)) / out);
    px[3] = cv::saturate_cast<uint8_t>(out * 255.0);
  }
  return true;
}

bool CannyEdges(ConstImage grey, Image edges, double sigma, double low, double high) {
  if (!detail::Same(grey, edges) || grey.channels != 1 || !std::isfinite(sigma) ||
      !std::isfinite(low) || !std::isfinite(high))
    return false;
  detail::MatchThreads();
  cv::Mat smooth(grey.height, grey.width, CV_8UC1), gx, gy;
  if (!GaussianBlur(grey, {smooth.data, grey.width, grey.height, 1}, sigma, kAllChannels))
    return false;
  // Signed 16-bit output holds the 3 x 3 Sobel range of -1020..1020 and is the type this form of
  // cv::Canny takes.
  cv::Sobel(smooth, gx, CV_16S, 1, 0, 3, 1, 0, cv::BORDER_REPLICATE);
  cv::Sobel(smooth, gy, CV_16S, 0, 1, 3, 1, 0, cv::BORDER_REPLICATE);
  // The high threshold from the histogram of whole-number magnitudes.
  const int64_t n = int64_t(grey.width) * grey.height;
  // The largest magnitude is about 1442 (both gradients at 1020), so 2048 bins cover it.
  std::vector<int64_t> counts(2048);
  const auto* ax = reinterpret_cast<const int16_t*>(gx.data);
  const auto* ay = reinterpret_cast<const int16_t*>(gy.data);
  for (int64_t p = 0; p < n; ++p)
    ++counts[std::min<size_t>(2047, size_t(std::hypot(double(ax[p]), double(ay[p]))))];
  const double allowed = std::clamp(high, 0.0, 1.0) * double(n);
  int32_t level = 2047;
  // Walks down from the strongest bin while the pixels passed still fit the allowance. With 1000
  // pixels, high 0.1 and bins of 60, 30 and 50 pixels at 500, 400 and 300, it takes 90 and stops
  // at level 300, so hi is 301. With high 0 it stops at the top occupied bin, and no pixel reaches
  // hi.
  for (int64_t above = 0; level > 0 && double(above + counts[level]) <= allowed; --level)
    above += counts[level];
  const double hi = level + 1, lo = std::clamp(low, 0.0, 1.0) * hi;
  cv::Mat out = View(edges);
  // The final argument selects the L2 norm, matching the hypot in the histogram; the L1 norm would
  // put the magnitudes on another scale than the thresholds.
  cv::Canny(gx, gy, out, lo, hi, true);
  return true;
}

}  // namespace crv::platform::filters
