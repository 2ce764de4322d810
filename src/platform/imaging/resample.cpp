#include "platform/imaging/resample.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/engine_state.h"
#include "core/row_pool.h"
#include "platform/imaging/resample_kernels.h"

namespace crv::platform::imaging {
namespace {

// Per-axis sampling plan: output i reads taps source samples from start[i]
// with weights[i * taps ...] (zero-padded, summing to 1).
struct AxisPlan {
  int32_t taps = 0;
  std::vector<int32_t> start;
  std::vector<float> weights;
};

// Drops the all-zero tap columns that the worst-case window left at the end.
AxisPlan Trim(const AxisPlan& plan, int32_t srcLen) {
  const size_t n = plan.start.size();
  int32_t used = 1;
  for (size_t i = 0; i < n; ++i)
    for (int32_t t = plan.taps - 1; t >= used; --t)
      if (plan.weights[i * plan.taps + t] != 0.0f) {
        used = t + 1;
        break;
      }
  if (used == plan.taps) return plan;
  AxisPlan out;
  out.taps = used;
  out.start = plan.start;
  out.weights.resize(n * used);
  for (size_t i = 0; i < n; ++i)
    std::copy_n(&plan.weights[i * plan.taps], used, &out.weights[i * used]);
  return out;
}

// Centre-aligned geometry: output i covers source [i s, (i + 1) s) with
// s = srcLen / dstLen; kernels widen by s when shrinking.
AxisPlan PlanAxis(int32_t srcLen, int32_t dstLen, const ResampleKernel& k) {
  const double scale = double(srcLen) / double(dstLen);
  const double filterScale = std::max(scale, 1.0);
  const double support = k.support * filterScale;
  AxisPlan plan;
  int32_t taps = std::min<int32_t>(srcLen, int32_t(std::ceil(support)) * 2 + 2);
  if (k.kind == KernelKind::kAreaAverage)
    taps = std::min<int32_t>(srcLen, int32_t(std::ceil(scale)) + 2);
  plan.taps = std::max(taps, 1);
  plan.start.resize(dstLen);
  plan.weights.assign(size_t(dstLen) * plan.taps, 0.0f);
  std::vector<double> w(plan.taps);
  for (int32_t i = 0; i < dstLen; ++i) {
    const double center = (i + 0.5) * scale;
    int32_t lo, hi;
    if (k.kind == KernelKind::kAreaAverage) {
      lo = int32_t(std::floor(i * scale));
      hi = int32_t(std::ceil((i + 1) * scale));
    } else {
      lo = int32_t(std::floor(center - support + 0.5));
      hi = int32_t(std::floor(center + support + 0.5));
    }
    lo = std::clamp(lo, 0, srcLen - 1);
    hi = std::clamp(hi, lo + 1, srcLen);
    if (hi - lo > plan.taps) hi = lo + plan.taps;
    double sum = 0.0;
    for (int32_t j = lo; j < hi; ++j) {
      double v;
      if (k.kind == KernelKind::kAreaAverage)
        v = std::max(0.0,
                     std::min<double>(j + 1, (i + 1) * scale) - std::max<double>(j, i * scale));
      else
        v = k.weight((j + 0.5 - center) / filterScale);
      w[j - lo] = v;
      sum += v;
    }
    // Keep the window inside the source so every row reads taps samples.
    const int32_t first = std::min(lo, srcLen - plan.taps);
    plan.start[i] = first;
    float* out = &plan.weights[size_t(i) * plan.taps];
    if (sum == 0.0) {
      const int32_t nearest = std::clamp(int32_t(center), 0, srcLen - 1);
      out[nearest - first] = 1.0f;
      continue;
    }
    for (int32_t j = lo; j < hi; ++j) out[j - first] = float(w[j - lo] / sum);
  }
  return Trim(plan, srcLen);
}

template <class T>
constexpr float kMax = float((1u << (8 * sizeof(T))) - 1);

// Four channels in one vector; plain GCC/Clang vector types, so the same
// code is SSE2 on x86-64 and NEON elsewhere.
typedef float Vec4 __attribute__((vector_size(16)));

inline Vec4 Load4(const float* p) {
  Vec4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// One source row to premultiplied floats: (r a, g a, b a) / max, a.
template <class T>
void LoadRowPremultiplied(const T* src, int32_t w, float* out) {
  constexpr float inv = 1.0f / kMax<T>;
  int32_t x = 0;
#if defined(__SSE2__)
  if constexpr (sizeof(T) == 1) {
    const __m128i zero = _mm_setzero_si128();
    // Factors (a / max, a / max, a / max, 1): a * 0 + 1 on the alpha lane,
    // + 0 (exact) on the colour lanes.
    const __m128 scale = _mm_set_ps(0.0f, inv, inv, inv), one = _mm_set_ps(1.0f, 0, 0, 0);
    for (; x + 4 <= w; x += 4) {
      const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * x));
      const __m128i lo = _mm_unpacklo_epi8(px, zero), hi = _mm_unpackhi_epi8(px, zero);
      const __m128i q[4] = {_mm_unpacklo_epi16(lo, zero), _mm_unpackhi_epi16(lo, zero),
                            _mm_unpacklo_epi16(hi, zero), _mm_unpackhi_epi16(hi, zero)};
      for (int i = 0; i < 4; ++i) {
        const __m128 v = _mm_cvtepi32_ps(q[i]);
        const __m128 f =
            _mm_add_ps(_mm_mul_ps(_mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3)), scale), one);
        _mm_storeu_ps(out + 4 * (x + i), _mm_mul_ps(v, f));
      }
    }
  }
#endif
  for (; x < w; ++x) {
    const T* p = src + 4 * x;
    const float f = float(p[3]) * inv;
    out[4 * x + 0] = float(p[0]) * f;
    out[4 * x + 1] = float(p[1]) * f;
    out[4 * x + 2] = float(p[2]) * f;
    out[4 * x + 3] = float(p[3]);
  }
}

// Weight k of four in all lanes.
template <int k>
[[gnu::always_inline]] inline Vec4 Spread(Vec4 w) {
  return __builtin_shufflevector(w, w, k, k, k, k);
}

// Horizontal filter of one premultiplied float row into outputs x0..x1-1;
// row[0] is source column origin, weights hold taps floats per output. Each
// output sums its taps in four independent sums, in the same order whether
// it runs alone or beside its neighbour; two outputs side by side keep the
// adders busy past the sums' latency, and four taps' weights come in one load.
void HorizontalPass(const float* row, int32_t origin, const int32_t* start, const float* weights,
                    int32_t taps, int32_t x0, int32_t x1, float* out) {
  int32_t x = x0;
  for (; x + 2 <= x1; x += 2) {
    const float* wa = weights + size_t(x) * taps;
    const float* wb = wa + taps;
    const float* pa = row + size_t(start[x] - origin) * 4;
    const float* pb = row + size_t(start[x + 1] - origin) * 4;
    Vec4 a0 = {0, 0, 0, 0}, a1 = a0, a2 = a0, a3 = a0, b0 = a0, b1 = a0, b2 = a0, b3 = a0;
    int32_t t = 0;
    for (; t + 3 < taps; t += 4) {
      const Vec4 va = Load4(wa + t), vb = Load4(wb + t);
      a0 += Spread<0>(va) * Load4(pa + 4 * t);
      b0 += Spread<0>(vb) * Load4(pb + 4 * t);
      a1 += Spread<1>(va) * Load4(pa + 4 * t + 4);
      b1 += Spread<1>(vb) * Load4(pb + 4 * t + 4);
      a2 += Spread<2>(va) * Load4(pa + 4 * t + 8);
      b2 += Spread<2>(vb) * Load4(pb + 4 * t + 8);
      a3 += Spread<3>(va) * Load4(pa + 4 * t + 12);
      b3 += Spread<3>(vb) * Load4(pb + 4 * t + 12);
    }
    for (; t < taps; ++t) {
      a0 += wa[t] * Load4(pa + 4 * t);
      b0 += wb[t] * Load4(pb + 4 * t);
    }
    a0 += a1, a2 += a3, a0 += a2;
    b0 += b1, b2 += b3, b0 += b2;
    std::memcpy(out + 4 * (x - x0), &a0, sizeof a0);
    std::memcpy(out + 4 * (x + 1 - x0), &b0, sizeof b0);
  }
  for (; x < x1; ++x) {
    const float* wt = weights + size_t(x) * taps;
    const float* p = row + size_t(start[x] - origin) * 4;
    Vec4 a = {0, 0, 0, 0}, b = a, c = a, d = a;
    int32_t t = 0;
    for (; t + 3 < taps; t += 4) {
      const Vec4 w = Load4(wt + t);
      a += Spread<0>(w) * Load4(p + 4 * t);
      b += Spread<1>(w) * Load4(p + 4 * t + 4);
      c += Spread<2>(w) * Load4(p + 4 * t + 8);
      d += Spread<3>(w) * Load4(p + 4 * t + 12);
    }
    for (; t < taps; ++t) a += wt[t] * Load4(p + 4 * t);
    a += b, c += d, a += c;
    std::memcpy(out + 4 * (x - x0), &a, sizeof a);
  }
}

template <class T>
T ToChannel(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= kMax<T>) return T(kMax<T>);
  return T(v + 0.5f);
}

// Back from premultiplied: c = c' max / a; alpha 0 gives transparent black.
template <class T>
void StoreRow(const float* acc, int32_t nw, T* dst) {
  for (int32_t x = 0; x < nw; ++x) {
    const float a = acc[4 * x + 3];
    const T alpha = ToChannel<T>(a);
    if (alpha == 0) {
      std::memset(dst + 4 * x, 0, 4 * sizeof(T));
      continue;
    }
    const float f = kMax<T> / a;
    dst[4 * x + 0] = ToChannel<T>(acc[4 * x + 0] * f);
    dst[4 * x + 1] = ToChannel<T>(acc[4 * x + 1] * f);
    dst[4 * x + 2] = ToChannel<T>(acc[4 * x + 2] * f);
    dst[4 * x + 3] = alpha;
  }
}

// Prepared source rows live in a small ring, reused by the output rows of
// one band whose vertical windows overlap. A prepared row is the converted
// source row, horizontally filtered first when the job runs that pass first.
constexpr size_t kRingBytesPerBand = size_t(24) << 20;

template <class T>
struct Job {
  const uint8_t* src;
  int32_t w, h;
  int64_t srcStride;
  uint8_t* dst;
  int32_t nw, nh;
  int64_t dstStride;
  AxisPlan px, py;
  bool horizontalFirst;
  // Ring rows, from the whole width so that the sums (four rows at a time
  // when the ring holds the whole window) never depend on the split.
  size_t ringRows;
  // The work splits into bands of bandRows output rows times strips of
  // stripCols output columns.
  int32_t bandRows, stripCols;
};

// Per-thread scratch kept between calls (up to a few megabytes), so bands do
// not fault in fresh pages on every resize.
constexpr size_t kKeptScratchFloats = size_t(2) << 20;

class ScratchLease {
 public:
  explicit ScratchLease(size_t floats) {
    if (Kept().size() < floats) Kept().resize(floats);
  }
  ~ScratchLease() {
    if (Kept().size() > kKeptScratchFloats) std::vector<float>().swap(Kept());
  }
  float* data() { return Kept().data(); }

 private:
  static std::vector<float>& Kept() {
    thread_local std::vector<float> kept;
    return kept;
  }
};

void AccumulateRow(float* __restrict acc, const float* __restrict row, float v, size_t n) {
  for (size_t i = 0; i < n; ++i) acc[i] += v * row[i];
}

void AccumulateRows4(float* __restrict acc, const float* const* r, const float* v, size_t n) {
  const float* __restrict r0 = r[0];
  const float* __restrict r1 = r[1];
  const float* __restrict r2 = r[2];
  const float* __restrict r3 = r[3];
  for (size_t i = 0; i < n; ++i)
    acc[i] += (v[0] * r0[i] + v[1] * r1[i]) + (v[2] * r2[i] + v[3] * r3[i]);
}

// Writes output rows y0..y1-1, columns x0..x1-1 of the job's destination.
// It reads source columns sx0..sx1-1, the union of those outputs' windows.
template <class T>
void ResampleTile(const Job<T>& job, int32_t y0, int32_t y1, int32_t x0, int32_t x1) {
  const bool hFirst = job.horizontalFirst;
  const int32_t sx0 = job.px.start[size_t(x0)];
  const int32_t sx1 = job.px.start[size_t(x1 - 1)] + job.px.taps;
  const size_t outCols = size_t(x1 - x0), srcCols = size_t(sx1 - sx0);
  const size_t rowFloats = (hFirst ? outCols : srcCols) * 4;
  const size_t ringRows = job.ringRows;
  const size_t srcFloats = hFirst ? srcCols * 4 : 0;
  const size_t outFloats = hFirst ? 0 : outCols * 4;
  ScratchLease lease(srcFloats + ringRows * rowFloats + rowFloats + outFloats);
  float* const srcRow = lease.data();
  float* const ring = srcRow + srcFloats;
  float* const acc = ring + ringRows * rowFloats;
  float* const out = acc + rowFloats;
  std::vector<int32_t> tag(ringRows, -1);
  // Rows and weights of the current output row; when the ring holds the
  // whole window they are summed four rows at a time.
  std::vector<const float*> rows(job.py.taps);
  std::vector<float> weights(job.py.taps);
  const bool wholeWindow = ringRows == size_t(job.py.taps);
  for (int32_t y = y0; y < y1; ++y) {
    std::fill(acc, acc + rowFloats, 0.0f);
    const float* wy = &job.py.weights[size_t(y) * job.py.taps];
    size_t used = 0;
    for (int32_t k = 0; k < job.py.taps; ++k) {
      const float v = wy[k];
      if (v == 0.0f) continue;
      const int32_t sy = job.py.start[y] + k;
      const size_t slot = size_t(sy) % ringRows;
      float* r = &ring[slot * rowFloats];
      if (tag[slot] != sy) {
        const T* s = reinterpret_cast<const T*>(job.src + sy * job.srcStride) + size_t(sx0) * 4;
        if (hFirst) {
          LoadRowPremultiplied(s, int32_t(srcCols), srcRow);
          HorizontalPass(srcRow, sx0, job.px.start.data(), job.px.weights.data(), job.px.taps, x0,
                         x1, r);
        } else {
          LoadRowPremultiplied(s, int32_t(srcCols), r);
        }
        tag[slot] = sy;
      }
      if (wholeWindow) {
        rows[used] = r;
        weights[used++] = v;
      } else {
        AccumulateRow(acc, r, v, rowFloats);
      }
    }
    size_t k = 0;
    for (; k + 4 <= used; k += 4) AccumulateRows4(acc, &rows[k], &weights[k], rowFloats);
    for (; k < used; ++k) AccumulateRow(acc, rows[k], weights[k], rowFloats);
    const float* result = acc;
    if (!hFirst) {
      HorizontalPass(acc, sx0, job.px.start.data(), job.px.weights.data(), job.px.taps, x0, x1,
                     out);
      result = out;
    }
    StoreRow(result, int32_t(outCols),
             reinterpret_cast<T*>(job.dst + y * job.dstStride) + size_t(x0) * 4);
  }
}

template <class T>
void NearestResize(const uint8_t* src, int32_t w, int32_t h, int64_t srcStride, uint8_t* dst,
                   int32_t nw, int32_t nh, int64_t dstStride) {
  std::vector<int32_t> xs(nw);
  for (int32_t x = 0; x < nw; ++x)
    xs[x] = std::min<int32_t>(w - 1, int32_t((int64_t(2 * x + 1) * w) / (2 * int64_t(nw))));
  // Writes output rows y0..y1-1.
  core::ParallelRows(nh, 16, [&](int32_t y0, int32_t y1) {
    for (int32_t y = y0; y < y1; ++y) {
      const int64_t sy = std::min<int64_t>(h - 1, (int64_t(2 * y + 1) * h) / (2 * int64_t(nh)));
      const T* s = reinterpret_cast<const T*>(src + sy * srcStride);
      T* d = reinterpret_cast<T*>(dst + y * dstStride);
      for (int32_t x = 0; x < nw; ++x)
        std::memcpy(d + 4 * x, s + 4 * int64_t(xs[x]), 4 * sizeof(T));
    }
  });
}

template <class T>
bool Resize(const uint8_t* src, int32_t w, int32_t h, int64_t srcStride, uint8_t* dst, int32_t nw,
            int32_t nh, int64_t dstStride, int32_t method) {
  const ResampleKernel* k = FindKernel(method);
  if (k == nullptr || src == nullptr || dst == nullptr || w < 1 || h < 1 || nw < 1 || nh < 1)
    return false;
  if (k->kind == KernelKind::kNearest) {
    NearestResize<T>(src, w, h, srcStride, dst, nw, nh, dstStride);
    return true;
  }
  Job<T> job{
      src,  w, h, srcStride, dst, nw, nh, dstStride, PlanAxis(w, nw, *k), PlanAxis(h, nh, *k),
      true, 1, 1, 1};
  // Run the horizontal pass on whichever side has fewer rows; on a tie the
  // horizontal pass goes first, which keeps the ring rows narrow (in cache).
  const double hFirstCost = double(h) * nw * job.px.taps + double(nh) * nw * job.py.taps;
  const double vFirstCost = double(nh) * w * job.py.taps + double(nh) * nw * job.px.taps;
  job.horizontalFirst = hFirstCost <= vFirstCost;
  const size_t fullRowBytes = size_t(job.horizontalFirst ? nw : w) * 4 * sizeof(float);
  job.ringRows =
      std::min<size_t>(job.py.taps, std::max<size_t>(1, kRingBytesPerBand / fullRowBytes));
  // Bands of rows overlap in their source rows (each filters its own), so
  // there are as few as keep every thread busy; strips of columns overlap
  // only by a window at their edges, so they make up the count of tiles
  // (about four per thread, for a balance on a busy machine).
  const int32_t threads = std::max(1, core::Engine().core.pool.ThreadCount());
  job.bandRows = threads == 1 ? nh : std::max(16, (nh + threads - 1) / threads);
  job.stripCols = nw;
  const int32_t bands = (nh + job.bandRows - 1) / job.bandRows;
  if (threads > 1) {
    const int32_t strips = std::clamp((4 * threads + bands - 1) / bands, 1, std::max(1, nw / 128));
    job.stripCols = (nw + strips - 1) / strips;
  }
  const int32_t strips = (nw + job.stripCols - 1) / job.stripCols;
  core::ParallelRows(bands * strips, 1, [&](int32_t t0, int32_t t1) {
    for (int32_t t = t0; t < t1; ++t) {
      const int32_t y0 = (t / strips) * job.bandRows, x0 = (t % strips) * job.stripCols;
      ResampleTile(job, y0, std::min(nh, y0 + job.bandRows), x0, std::min(nw, x0 + job.stripCols));
    }
  });
  return true;
}

}  // namespace

bool IsResampleMethod(int32_t method) { return FindKernel(method) != nullptr; }

bool ResizeRGBA32(const uint8_t* src, int32_t w, int32_t h, int64_t srcStride, uint8_t* dst,
                  int32_t nw, int32_t nh, int64_t dstStride, int32_t method) {
  return Resize<uint8_t>(src, w, h, srcStride, dst, nw, nh, dstStride, method);
}

bool ResizeRGBA64(const uint16_t* src, int32_t w, int32_t h, int64_t srcStride, uint16_t* dst,
                  int32_t nw, int32_t nh, int64_t dstStride, int32_t method) {
  return Resize<uint16_t>(reinterpret_cast<const uint8_t*>(src), w, h, srcStride,
                          reinterpret_cast<uint8_t*>(dst), nw, nh, dstStride, method);
}

bool SimpleResampleRGBA32(const uint8_t* src, int32_t w, int32_t h, int64_t srcStride, uint8_t* dst,
                          int32_t nw, int32_t nh, int64_t dstStride) {
  if (src == nullptr || dst == nullptr || w < 1 || h < 1 || nw < 1 || nh < 1) return false;
  NearestResize<uint8_t>(src, w, h, srcStride, dst, nw, nh, dstStride);
  return true;
}

bool DecimateRGBA32(const uint8_t* src, int32_t w, int32_t h, int64_t srcStride, uint8_t* dst,
                    int64_t dstStride, int32_t factor) {
  if (src == nullptr || dst == nullptr || w < 1 || h < 1 || factor < 1) return false;
  const int32_t nw = (w + factor - 1) / factor, nh = (h + factor - 1) / factor;
  // Writes output rows y0..y1-1.
  core::ParallelRows(nh, 8, [&](int32_t y0, int32_t y1) {
    for (int32_t y = y0; y < y1; ++y) {
      uint8_t* d = dst + y * dstStride;
      const int32_t sy0 = y * factor, sy1 = std::min(h, sy0 + factor);
      for (int32_t x = 0; x < nw; ++x) {
        const int32_t sx0 = x * factor, sx1 = std::min(w, sx0 + factor);
        uint32_t sum[4] = {0, 0, 0, 0};
        for (int32_t sy = sy0; sy < sy1; ++sy) {
          const uint8_t* s = src + sy * srcStride;
          for (int32_t sx = sx0; sx < sx1; ++sx)
            for (int c = 0; c < 4; ++c) sum[c] += s[4 * sx + c];
        }
        const uint32_t n = uint32_t(sy1 - sy0) * uint32_t(sx1 - sx0);
        for (int c = 0; c < 4; ++c) d[4 * x + c] = uint8_t((sum[c] + n / 2) / n);
      }
    }
  });
  return true;
}

}  // namespace crv::platform::imaging
