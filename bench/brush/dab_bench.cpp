// Dabs along a stroke on a 4096 x 4096 page against libmypaint 1.6 measured in
// the same run: round dabs of radius 8, 32 and 128 px, hardness 1, opaque
// colour. corvane paints a hard disc tip (edge softness 0) of side 2r with
// the normal mix into the paint layer, plain and with grit + blending +
// remix, and image brushes (a picture in the blend buffer painted with
// image-brush mode), on one thread and on the whole pool. Each case reports dabs/s and
// "x_libmypaint", its rate over libmypaint's single-threaded plain rate for
// the same radius (libmypaint's OpenMP tile loop is held to one thread).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <vector>

#include "corvane.h"

#if CORVANE_BENCH_MYPAINT
#include <omp.h>

extern "C" {
#include <mypaint-fixed-tiled-surface.h>
#include <mypaint-surface.h>
}
#endif

namespace {

constexpr int32_t kSide = 4096, kLayer = 2, kMaxBrush = 272;
constexpr int32_t kStrokeDabs = 4096;  // positions along one stroke, reused cyclically
constexpr int32_t kBatch = 16;         // dabs per timed batch (one libmypaint atomic section)

using Clock = std::chrono::steady_clock;

struct Point {
  float x, y;
};

// A curve across the page (a Lissajous figure) with dabs spaced r / 2 apart
// along its length, as a host spaces them.
std::vector<Point> Stroke(int32_t radius) {
  std::vector<Point> p(kStrokeDabs);
  const double a = kSide * 0.4, c = kSide * 0.5, spacing = std::max(1.0, radius * 0.5);
  double t = 0;
  for (int32_t i = 0; i < kStrokeDabs; ++i) {
    p[i] = {float(c + a * std::sin(t)), float(c + a * std::sin(1.3 * t + 0.5))};
    const double speed = std::hypot(a * std::cos(t), 1.3 * a * std::cos(1.3 * t + 0.5));
    t += spacing / std::max(speed, 1.0);
  }
  return p;
}

#if CORVANE_BENCH_MYPAINT
// Best rate of three runs of kStrokeDabs dabs, in dabs/s.
double MyPaintRate(int32_t radius) {
  static std::map<int32_t, double> cache;
  if (auto it = cache.find(radius); it != cache.end()) return it->second;
  omp_set_num_threads(1);
  MyPaintFixedTiledSurface* fixed = mypaint_fixed_tiled_surface_new(kSide, kSide);
  MyPaintSurface* surface = mypaint_fixed_tiled_surface_interface(fixed);
  const std::vector<Point> stroke = Stroke(radius);
  double best = 0;
  for (int run = 0; run < 3; ++run) {
    const auto t0 = Clock::now();
    for (int32_t i = 0; i < kStrokeDabs; i += kBatch) {
      mypaint_surface_begin_atomic(surface);
      for (int32_t k = i; k < i + kBatch; ++k)
        mypaint_surface_draw_dab(surface, stroke[k].x, stroke[k].y, float(radius), 0.8f, 0.2f, 0.1f,
                                 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
      MyPaintRectangle roi;
      mypaint_surface_end_atomic(surface, &roi);
    }
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    best = std::max(best, kStrokeDabs / s);
  }
  mypaint_surface_unref(surface);
  return cache[radius] = best;
}
#endif

struct Page {
  Page() {
    CRV_SetRandomSeed(7);
    CRV_CreateImage(nullptr, kSide, kSide, kMaxBrush, 0);
    CRV_CreateLayer(1, kSide, kSide);
    CRV_CreateLayer(kLayer, kSide, kSide);
    CRV_SetLayerOptions(kLayer, 1, 0, 100, "Normal");
    CRV_SetLayer(kLayer);
  }
};

enum class Kind { kPlain, kGritBlend, kImageBrush };

// The image brush: a 2r x 2r picture, opaque in a disc with a translucent rim,
// copied into the blend buffer and painted with image-brush mode (blending at
// full strength, no remix).
void PrepareImageBrush(int32_t radius) {
  const int32_t side = 2 * radius;
  std::vector<uint8_t> px(size_t(side) * side * 4);
  for (int32_t y = 0; y < side; ++y)
    for (int32_t x = 0; x < side; ++x) {
      uint8_t* p = &px[(size_t(y) * side + x) * 4];
      const double d = std::hypot(x + 0.5 - radius, y + 0.5 - radius) / radius;
      p[0] = uint8_t(x * 255 / side), p[1] = uint8_t(y * 255 / side), p[2] = 90;
      p[3] = uint8_t(d < 0.8 ? 255 : d < 1 ? 128 : 0);
    }
  CRV_SetTool(1.0f, 0, 0, 0, 0, 0, 8, 256, 0, 0, 0, 0, 0, "", "", 0);
  CRV_LoadImageBrushFromRGBA32(px.data(), side, side);
  CRV_CopyFromImageBrush(0);
  CRV_SetImageBrushMode(1);
}

void Prepare(int32_t radius, Kind kind) {
  static Page page;
  CRV_CreatePaintLayer(100, 100, "Normal");
  CRV_SetSize(2 * radius);
  CRV_SetAlpha(100);
  CRV_SetImageBrushMode(0);
  if (kind == Kind::kImageBrush) return PrepareImageBrush(radius);
  if (kind == Kind::kPlain) {
    CRV_SetTool(1.0f, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, "", "", 0);
    return;
  }
  // Cells of 3 px, half of them inked; blending at strength 128 with remix.
  CRV_SetTool(1.0f, 3, 128, 200, 0, 0, 8, 128, 0, 1, 0, 0, 0, "", "", 0);
  CRV_SetDensity(160);
  CRV_SetColor(40, 120, 200);
  CRV_CopyBlendBufferSurface(kSide / 2, kSide / 2, 128, 0);
}

void Dabs(benchmark::State& state, Kind kind) {
  const int32_t radius = int32_t(state.range(0));
  CRV_SetThreadCount(int32_t(state.range(1)));
  Prepare(radius, kind);
  const std::vector<Point> stroke = Stroke(radius);
  int32_t next = 0;
  double total = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int32_t k = 0; k < kBatch; ++k, next = (next + 1) % kStrokeDabs)
      CRV_DrawDabGrit(int32_t(stroke[next].x), int32_t(stroke[next].y), 0xCC00, 0x3300, 0x1900);
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    state.SetIterationTime(s);
    total += s;
  }
  const double rate = double(state.iterations()) * kBatch / total;
  state.counters["dabs_per_s"] = rate;
  state.counters["threads"] = CRV_GetThreadCount();
#if CORVANE_BENCH_MYPAINT
  const double reference = MyPaintRate(radius);
  state.counters["libmypaint_dabs_per_s"] = reference;
  state.counters["x_libmypaint"] = rate / reference;
#endif
}

void BM_DabPlain(benchmark::State& state) { Dabs(state, Kind::kPlain); }
void BM_DabGritBlendRemix(benchmark::State& state) { Dabs(state, Kind::kGritBlend); }
void BM_DabImageBrush(benchmark::State& state) { Dabs(state, Kind::kImageBrush); }

// radius, threads (0 = the whole pool)
void Cases(benchmark::internal::Benchmark* b) {
  for (int radius : {8, 32, 128})
    for (int threads : {1, 0}) b->Args({radius, threads});
  b->UseManualTime()->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_DabPlain)->Apply(Cases);
BENCHMARK(BM_DabGritBlendRemix)->Apply(Cases);
// Image brushes of 64 and 256 px, beside the plain dabs of radius 32 and 128.
BENCHMARK(BM_DabImageBrush)
    ->Args({32, 1})
    ->Args({32, 0})
    ->Args({128, 1})
    ->Args({128, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
