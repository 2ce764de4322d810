// Neighbourhood filters on packed 8-bit images (rows width * channels bytes,
// channels 1, 3 or 4), on OpenCV's imgproc and photo modules. Every operation
// reads src and writes every pixel of dst (src and dst must not overlap unless
// stated), treats the borders by repeating the edge pixel, and runs on as many
// threads as the engine's pool (OpenCV's own threads or the pool's rows), with
// results that do not depend on the thread count. A channel mask selects bytes
// by bit (bit i = byte i of a pixel); unselected bytes are copied, and bits
// above the pixel's bytes (such as 256) have no meaning and are ignored.
// Sizes and counts that leave nothing to do (a radius of 0, sigma <= 0, no
// samples) copy. Each returns false for invalid sizes or pointers (dst
// untouched).
#pragma once

#include <cstdint>

namespace crv::platform::filters {

struct Image {
  uint8_t* data = nullptr;
  int32_t width = 0, height = 0, channels = 4;
};
struct ConstImage {
  const uint8_t* data = nullptr;
  int32_t width = 0, height = 0, channels = 4;
  ConstImage() = default;
  ConstImage(const uint8_t* d, int32_t w, int32_t h, int32_t c)
      : data(d), width(w), height(h), channels(c) {}
  ConstImage(const Image& i)
      : data(i.data), width(i.width), height(i.height), channels(i.channels) {}
};

constexpr uint32_t kAllChannels = 15, kColourChannels = 7, kAlphaChannel = 8;

// ---- Blurs (blur.cpp) -------------------------------------------------------------

// Gaussian of standard deviation sigma. Up to sigma 16 an exact sampled
// kernel (3 sigma each side); above, three box passes whose widths give the
// same variance, so the cost does not grow with sigma.
bool GaussianBlur(ConstImage src, Image dst, double sigma, uint32_t mask);
// The (2 size + 1)^2 box mean mixed with the original by amount (0..1):
// out = in + amount (mean - in), rounded.
bool BlurMore(ConstImage src, Image dst, int32_t size, double amount, uint32_t mask);

// ---- Order and mean filters over a (2 radius + 1)^2 square (rank.cpp) -------------

enum class RankFilter : uint8_t {
  kArithmeticMean,  // rounded mean
  kGeometricMean,   // exp(mean(log(v + 1))) - 1
  kHarmonicMean,    // 1 / mean(1 / (v + 1)) - 1 (defined at v = 0)
  kMaximum,
  kMinimum,
  kMidpoint,  // (max + min + 1) / 2
  kMedian,
};
bool Rank(ConstImage src, Image dst, RankFilter filter, int32_t radius, uint32_t mask);

// ---- Motion, spin and zoom blurs (directional.cpp) ----------------------------------

enum class Streak : uint8_t {
  kLine,  // along the angle, the length centred on the pixel
  kSpin,  // along the circle about the centre, the arc (degrees) centred on the pixel
  kZoom,  // along the ray to the centre: from the pixel inwards by `length` of its distance
};
struct StreakArgs {
  Streak kind = Streak::kLine;
  double angle = 0;   // kLine: radians, counter-clockwise on screen
  double length = 0;  // kLine: pixels; kSpin: degrees; kZoom: fraction 0..1
  int32_t samples = 0;
  double centreX = 0, centreY = 0;  // kSpin, kZoom
};
// The mean of `samples` bilinear taps evenly spread along the streak (the
// edge pixel outside the image). Premultiplied pixels keep colour from
// bleeding out of transparent areas.
bool DirectionalBlur(ConstImage src, Image dst, const StreakArgs& args, uint32_t mask);

// ---- Edge-preserving smoothing (edge_preserving.cpp) --------------------------------

// Bilateral filter of RGB24 pixels: spatial sigma radius / 2 over a disc of
// the radius, range sigma sigmaColour (grey levels). Radii above 8 run as a
// horizontal then a vertical one-dimensional pass, whose cost grows with the
// radius rather than its square.
bool Bilateral(ConstImage src, Image dst, int32_t radius, double sigmaColour);
// Local tone mapping of RGB24 pixels: an edge-preserving base (spatial sigma
// spatial, held to 0..200 pixels; range sigma range 0..1) is pulled towards
// mid grey by half of strength (0..100) percent of its distance, and the
// detail above it is raised by strength percent.
bool ToneMap(ConstImage src, Image dst, double spatial, double strength, double range);
// Edge-preserving detail enhancement of RGB24 pixels: spatial scale (held to
// 0..200 pixels) and strength s (10..110) as range sigma s / 400.
bool EnhanceDetail(ConstImage src, Image dst, double spatial, double strength);

// ---- Sharpening and detail (sharpen.cpp) ------------------------------------------

// out = in + amount (in - mean), the (2 size + 1)^2 box mean.
bool SharpenMore(ConstImage src, Image dst, int32_t size, double amount, uint32_t mask);
// Unsharp mask: d = in - Gaussian(sigma); out = in + amount d where |d| >
// threshold, else in.
bool UnsharpMask(ConstImage src, Image dst, int32_t threshold, double amount, double sigma,
                 uint32_t mask);
// Unsharp mask (Gaussian sigma, amount) only where the local contrast, the
// Sobel gradient of the grey, exceeds threshold; the colour bytes of every
// other pixel and every alpha byte are copied. RGBA only.
bool AdaptiveUnsharpMask(ConstImage src, Image dst, int32_t threshold, double amount, double sigma);
// Local-statistics enhancement: with m and s the 3 x 3 mean and standard
// deviation of a channel and M, D its global ones, a byte becomes
// clamp(gain v) where m <= k0 M and k1 D <= s <= k2 D, else it is copied.
bool LocalStatisticsEnhance(ConstImage src, Image dst, double k0, double k1, double k2, double gain,
                            uint32_t mask);
// Median of the 3 x 3 square on the masked bytes.
bool Despeckle(ConstImage src, Image dst, uint32_t mask);
// Where a byte differs from its (2 radius + 1)^2 median by more than
// threshold, it moves towards the median by amount (0..1); else copied.
bool DustAndScratches(ConstImage src, Image dst, int32_t radius, int32_t threshold, double amount,
                      uint32_t mask);

// ---- Tone steps and light (light.cpp) --------------------------------------------

// Contrast mask of RGBA32 pixels in place: the inverted grey (perChannel:
// each colour byte inverted on its own), blurred by sigma, laid over the
// image in soft light. Alpha is kept.
bool ContrastMask(Image image, bool perChannel, double sigma);
// Soft-focus glow of RGB24 pixels: a Gaussian of sigma = size * 2 % of the
// image's longer side, brightened by brightness (0..1: up to twice as bright),
// then mixed in by amount (0..1). mode 0 screens it over the image, mode 1
// keeps the lighter of the two, any other mode replaces.
bool Gauzy(ConstImage src, Image dst, double size, double amount, double brightness, int32_t mode);
// Glow of colour rgb (R + G * 256 + B * 65536) about the alpha shape of RGBA32
// pixels in place (the shape: alpha >= 128), width pixels wide, strongest
// (opacity 0..1) at the shape's edge and fading linearly with the Euclidean
// distance. Inner: the colour is mixed into the colours inside the shape,
// alpha kept. Outer: the glow is laid under the pixels outside the shape.
bool InnerGlow(Image image, int32_t width, double opacity, int32_t rgb);
bool OuterGlow(Image image, int32_t width, double opacity, int32_t rgb);
// Canny edges of a grey plane into a plane (255 on edges, 0 elsewhere): a
// Gaussian of sigma, then the gradient with the L2 norm; the high threshold is
// the gradient magnitude that a fraction high (0..1) of the pixels exceed,
// the low one low * that.
bool CannyEdges(ConstImage grey, Image edges, double sigma, double low, double high);

}  // namespace crv::platform::filters
