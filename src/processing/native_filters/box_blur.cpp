// "Box Blur": three iterations of a vertical then a horizontal box pass of
// radius r = trunc(k1 100 + 1); each pass sets a channel to the truncated
// mean of the 2r + 1 samples centred on it. f1 wraps the window at the edges
// (index -k reads height - 1 - k, height - 1 + k reads k), always 2r + 1
// samples; otherwise the window is cut to the image. Passes run over the
// row pool, each output row reading only the pass's input.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/row_pool.h"
#include "processing/native_filters/filter_access.h"

namespace crv::processing::native {
namespace {

// The largest radius: beyond it every cut window covers the image anyway,
// and sums stay far inside 32 bits.
constexpr int32_t kMaxRadius = 100000;

// Edge rule of a wrapping window over n samples.
inline int32_t Wrap(int32_t i, int32_t n) {
  if (n <= 1) return 0;
  while (i < 0) i += n - 1;
  while (i > n - 1) i -= n - 1;
  return i;
}

// sum / d, truncated, by a multiply: exact while d < 4096 and sum < 256 d.
struct Divider {
  uint32_t d;
  uint64_t m;
  explicit Divider(uint32_t div) : d(div), m((uint64_t(1) << 32) / div + 1) {}
  uint8_t operator()(uint32_t sum) const {
    return uint8_t(d < 4096 ? uint32_t((sum * m) >> 32) : sum / d);
  }
};

struct Pass {
  int32_t w, h, r;
  bool wrap;
  bool parallel;
};

template <class Body>
void Rows(const Pass& p, Body body) {
  if (!p.parallel) {
    body(0, p.h);
    return;
  }
  core::ParallelRows(p.h, 8, body);
}

// in -> out down the columns; writes out rows y0..y1-1 of each band.
void VerticalPass(const Pass& p, const uint8_t* in, uint8_t* out) {
  const int64_t stride = int64_t(p.w) * 4;
  Rows(p, [&](int32_t y0, int32_t y1) {
    std::vector<uint32_t> sum(size_t(p.w) * 4, 0);
    auto add = [&](int32_t row, int sign) {
      const uint8_t* s = in + row * stride;
      for (int64_t i = 0; i < stride; ++i) sum[i] += uint32_t(sign) * s[i];
    };
    auto inside = [&](int32_t row) { return p.wrap || (row >= 0 && row < p.h); };
    auto at = [&](int32_t row) { return p.wrap ? Wrap(row, p.h) : row; };
    for (int32_t k = y0 - p.r; k <= y0 + p.r; ++k)
      if (inside(k)) add(at(k), 1);
    for (int32_t y = y0; y < y1; ++y) {
      const int32_t lo = p.wrap ? y - p.r : std::max(0, y - p.r);
      const int32_t hi = p.wrap ? y + p.r : std::min(p.h - 1, y + p.r);
      const Divider div(uint32_t(hi - lo + 1));
      uint8_t* d = out + y * stride;
      for (int64_t i = 0; i < stride; ++i) d[i] = div(sum[i]);
      if (inside(y - p.r)) add(at(y - p.r), -1);
      if (inside(y + p.r + 1)) add(at(y + p.r + 1), 1);
    }
  });
}

// Along each row of buf in place (each row is copied before it is written).
void HorizontalPass(const Pass& p, uint8_t* buf) {
  const int64_t stride = int64_t(p.w) * 4;
  Rows(p, [&](int32_t y0, int32_t y1) {
    std::vector<uint8_t> row(static_cast<size_t>(stride));
    for (int32_t y = y0; y < y1; ++y) {
      uint8_t* d = buf + y * stride;
      std::memcpy(row.data(), d, size_t(stride));
      auto inside = [&](int32_t x) { return p.wrap || (x >= 0 && x < p.w); };
      auto at = [&](int32_t x) { return p.wrap ? Wrap(x, p.w) : x; };
      uint32_t sum[4] = {0, 0, 0, 0};
      for (int32_t k = -p.r; k <= p.r; ++k)
        if (inside(k))
          for (int c = 0; c < 4; ++c) sum[c] += row[at(k) * 4 + c];
      for (int32_t x = 0; x < p.w; ++x) {
        const int32_t lo = p.wrap ? x - p.r : std::max(0, x - p.r);
        const int32_t hi = p.wrap ? x + p.r : std::min(p.w - 1, x + p.r);
        const Divider div(uint32_t(hi - lo + 1));
        for (int c = 0; c < 4; ++c) d[x * 4 + c] = div(sum[c]);
        if (inside(x - p.r))
          for (int c = 0; c < 4; ++c) sum[c] -= row[at(x - p.r) * 4 + c];
        if (inside(x + p.r + 1))
          for (int c = 0; c < 4; ++c) sum[c] += row[at(x + p.r + 1) * 4 + c];
      }
    }
  });
}

}  // namespace

void BoxBlur() {
  FilterParams& fp = Params();
  if (fp.width < 1 || fp.height < 1) return;
  const double radius = std::clamp(fp.k1 * 100 + 1, 1.0, double(kMaxRadius));
  const Pass pass{fp.width, fp.height, int32_t(radius), fp.f1 == 1,
                  int64_t(fp.width - 1) * (fp.height - 1) > 1000};
  // Each iteration reads the previous result: the two buffers take turns
  // holding it, and the last one lands in dst.
  std::vector<uint8_t> spare;
  uint8_t* a = fp.inPlace ? fp.dst : fp.src;
  uint8_t* b = a == fp.dst ? fp.src : fp.dst;
  if (a == b) {
    spare.resize(size_t(fp.width) * fp.height * 4);
    b = spare.data();
  }
  for (int iteration = 0; iteration < 3; ++iteration) {
    VerticalPass(pass, a, b);
    HorizontalPass(pass, b);
    std::swap(a, b);
  }
  if (a != fp.dst) std::memcpy(fp.dst, a, size_t(fp.width) * fp.height * 4);
}

}  // namespace crv::processing::native
