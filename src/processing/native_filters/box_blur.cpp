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

// The window of output i along n samples: the sample leaving before i + 1
// (or -1), the sample entering (or -1), and 1 / count.
struct Window {
  std::vector<int32_t> leave, enter, first;
  std::vector<float> inverse;
  int32_t r;
};

Window PlanWindow(int32_t n, int32_t r, bool wrap) {
  Window w{std::vector<int32_t>(n), std::vector<int32_t>(n), {}, std::vector<float>(n), r};
  for (int32_t k = -r; k <= r; ++k)
    if (wrap || (k >= 0 && k < n)) w.first.push_back(wrap ? Wrap(k, n) : k);
  for (int32_t i = 0; i < n; ++i) {
    const int32_t lo = i - r, hi = i + r + 1;
    w.leave[i] = wrap ? Wrap(lo, n) : (lo >= 0 ? lo : -1);
    w.enter[i] = wrap ? Wrap(hi, n) : (hi < n ? hi : -1);
    const int32_t count = wrap ? 2 * r + 1 : std::min(n - 1, i + r) - std::max(0, i - r) + 1;
    w.inverse[i] = 1.0f / float(count);
  }
  return w;
}

// trunc(sum / count) as (sum + 1/2) / count in single precision: exact for
// counts below 4096 and means up to 255 (the nearest integer boundary is
// 1 / (2 count) away, far beyond the rounding error). Larger windows divide.
inline uint8_t Mean(uint32_t sum, float inverse, int32_t count) {
  if (count < 4096) return uint8_t(int32_t((float(sum) + 0.5f) * inverse));
  return uint8_t(sum / uint32_t(count));
}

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

int32_t Count(const Window& win, int32_t i) { return int32_t(1.0f / win.inverse[i] + 0.5f); }

typedef uint32_t U32x4 __attribute__((vector_size(16)));
typedef float F32x4 __attribute__((vector_size(16)));
typedef int32_t I32x4 __attribute__((vector_size(16)));
typedef uint8_t U8x4 __attribute__((vector_size(4)));

inline U32x4 LoadPixel(const uint8_t* p) {
  U8x4 v;
  std::memcpy(&v, p, 4);
  return __builtin_convertvector(v, U32x4);
}

// in -> out down the columns; writes out rows y0..y1-1 of each band. Column
// sums are kept one vector per pixel.
void VerticalPass(const Pass& p, const Window& win, const uint8_t* in, uint8_t* out) {
  const int64_t stride = int64_t(p.w) * 4;
  Rows(p, [&](int32_t y0, int32_t y1) {
    std::vector<U32x4> sum(size_t(p.w), U32x4{0, 0, 0, 0});
    U32x4* s = sum.data();
    auto add = [&](int32_t row) {
      const uint8_t* r = in + row * stride;
      for (int32_t x = 0; x < p.w; ++x) s[x] += LoadPixel(r + size_t(x) * 4);
    };
    auto step = [&](int32_t leaveRow, int32_t enterRow) {
      const uint8_t* l = in + leaveRow * stride;
      const uint8_t* e = in + enterRow * stride;
      for (int32_t x = 0; x < p.w; ++x)
        s[x] += LoadPixel(e + size_t(x) * 4) - LoadPixel(l + size_t(x) * 4);
    };
    // The window of row y0, built from scratch.
    for (int32_t k = y0 - p.r; k <= y0 + p.r; ++k)
      if (p.wrap || (k >= 0 && k < p.h)) add(p.wrap ? Wrap(k, p.h) : k);
    for (int32_t y = y0; y < y1; ++y) {
      const float inv = win.inverse[y];
      const int32_t count = Count(win, y);
      uint8_t* d = out + y * stride;
      if (count < 4096) {
        for (int32_t x = 0; x < p.w; ++x) {
          const F32x4 f = (__builtin_convertvector(s[x], F32x4) + 0.5f) * inv;
          const U8x4 o = __builtin_convertvector(__builtin_convertvector(f, I32x4), U8x4);
          std::memcpy(d + size_t(x) * 4, &o, 4);
        }
      } else {
        for (int32_t x = 0; x < p.w; ++x)
          for (int c = 0; c < 4; ++c) d[size_t(x) * 4 + c] = uint8_t(s[x][c] / uint32_t(count));
      }
      if (y + 1 == y1) break;
      const int32_t lv = win.leave[y], en = win.enter[y];
      if (lv >= 0 && en >= 0) {
        step(lv, en);
      } else if (en >= 0) {
        add(en);
      } else if (lv >= 0) {
        const uint8_t* l = in + lv * stride;
        for (int32_t x = 0; x < p.w; ++x) s[x] -= LoadPixel(l + size_t(x) * 4);
      }
    }
  });
}

// Along each row of buf in place (each row is copied first, with one
// transparent black pixel after it that stands for samples outside the
// cut window, so the loop has no edge tests).
void HorizontalPass(const Pass& p, const Window& win, uint8_t* buf) {
  const int64_t stride = int64_t(p.w) * 4;
  std::vector<int32_t> leave(p.w), enter(p.w);
  bool small = true;
  for (int32_t x = 0; x < p.w; ++x) {
    leave[x] = win.leave[x] >= 0 ? win.leave[x] : p.w;
    enter[x] = win.enter[x] >= 0 ? win.enter[x] : p.w;
    small = small && Count(win, x) < 4096;
  }
  Rows(p, [&](int32_t y0, int32_t y1) {
    std::vector<uint8_t> row(static_cast<size_t>(stride) + 4, 0);
    for (int32_t y = y0; y < y1; ++y) {
      uint8_t* d = buf + y * stride;
      std::memcpy(row.data(), d, size_t(stride));
      U32x4 sum = {0, 0, 0, 0};
      for (int32_t k : win.first) sum += LoadPixel(&row[size_t(k) * 4]);
      for (int32_t x = 0; x < p.w; ++x) {
        U8x4 out;
        if (small) {
          const float inv = win.inverse[x];
          const F32x4 f = (__builtin_convertvector(sum, F32x4) + 0.5f) * inv;
          out = __builtin_convertvector(__builtin_convertvector(f, I32x4), U8x4);
        } else {
          const uint32_t c = uint32_t(Count(win, x));
          out = U8x4{uint8_t(sum[0] / c), uint8_t(sum[1] / c), uint8_t(sum[2] / c),
                     uint8_t(sum[3] / c)};
        }
        std::memcpy(d + size_t(x) * 4, &out, 4);
        sum += LoadPixel(&row[size_t(enter[x]) * 4]) - LoadPixel(&row[size_t(leave[x]) * 4]);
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
  const Window rows = PlanWindow(fp.height, pass.r, pass.wrap);
  const Window cols = PlanWindow(fp.width, pass.r, pass.wrap);
  for (int iteration = 0; iteration < 3; ++iteration) {
    VerticalPass(pass, rows, a, b);
    HorizontalPass(pass, cols, b);
    std::swap(a, b);
  }
  if (a != fp.dst) std::memcpy(fp.dst, a, size_t(fp.width) * fp.height * 4);
}

}  // namespace crv::processing::native
