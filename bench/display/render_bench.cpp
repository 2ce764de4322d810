// Page rendering at 1:1, reduced 4.0 and enlarged 4 on a 4096 x 4096 page:
// white background and four half-transparent layers (Normal, Multiply,
// Overlay, Normal). The reference is the pipeline a user would otherwise
// reach for: pixman compositing the same layers as premultiplied 8-bit
// a8r8g8b8 (OVER, MULTIPLY, OVERLAY, OVER) onto an opaque base and
// converting to 24-bit r8g8b8 (nearest-scaled for the reduced view), in row
// bands over the same row pool and thread count. The two run alternately in
// the same iteration and the best of each is kept, so a noisy machine moves
// both alike.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench_util.h"
#include "core/engine_state.h"
#include "core/row_pool.h"
#include "corvane.h"

#if CORVANE_BENCH_PIXMAN
#include <pixman.h>
#endif

namespace {

constexpr int kPage = 4096;
constexpr int kView = 1024;
const char* const kModes[4] = {"Normal", "Multiply", "Overlay", "Normal"};

// Layer k's straight colour at (x, y): smooth gradients and stripes, alpha half.
struct Colour8 {
  uint8_t r, g, b, a;
};
Colour8 LayerColour(int k, int x, int y) {
  const uint32_t v = uint32_t(x * (k + 3) + y * (7 - k) + ((x ^ y) & (16 << k)));
  return {uint8_t(v), uint8_t(v >> 3), uint8_t(255 - (v >> 1)), 128};
}

struct Page {
  Page() {
    CRV_CreateImage(nullptr, kPage, kPage, 16, 0);
    CRV_CreateLayer(1, kPage, kPage);
    CRV_SetLayerOptions(1, 1, 0, 100, "Normal");
    for (int k = 0; k < 4; ++k) {
      CRV_CreateLayer(2 + k, kPage, kPage);
      uint16_t* p = crv::Engine().core.layers[2 + k].pixels;
      for (int y = 0; y < kPage; ++y)
        for (int x = 0; x < kPage; ++x, p += 4) {
          const Colour8 c = LayerColour(k, x, y);
          p[0] = uint16_t(c.r << 8), p[1] = uint16_t(c.g << 8), p[2] = uint16_t(c.b << 8);
          p[3] = uint16_t(c.a << 8);
        }
      CRV_SetLayerOptions(2 + k, 1, 0, 100, kModes[k]);
    }
    CRV_SetLayer(2);
  }
};

Page& ThePage() {
  static Page page;
  return page;
}

// Renders the whole page at scale 1 (1:1, factor 1) or reduced by factor.
struct Corvane {
  explicit Corvane(int factor) : view(kPage / factor), out(size_t(view) * view * 3) {
    ThePage();
    CRV_SetViewSize(view, view);
    CRV_SetScale(1, float(factor));
  }
  void Run() {
    CRV_Render(out.data(), view * 3, 0, 0, kPage, kPage);
    benchmark::DoNotOptimize(out.data());
  }
  int view;
  std::vector<uint8_t> out;
};

#if CORVANE_BENCH_PIXMAN
// The same page as 8-bit premultiplied layers, composited into a view of
// kPage / factor pixels a side (nearest samples when reduced).
struct Pixman {
  explicit Pixman(int factor)
      : view(kPage / factor), base(size_t(view) * view, 0xFFFFFFFFu), work(base.size()) {
    out.resize(size_t(view) * view * 3);
    pixman_transform_t scale;
    pixman_transform_init_scale(&scale, pixman_int_to_fixed(factor), pixman_int_to_fixed(factor));
    for (int k = 0; k < 4; ++k) {
      layers[k].resize(size_t(kPage) * kPage);
      for (int y = 0; y < kPage; ++y)
        for (int x = 0; x < kPage; ++x) {
          const Colour8 c = LayerColour(k, x, y);
          auto pre = [&](uint8_t v) { return uint32_t((v * c.a + 127) / 255); };
          layers[k][size_t(y) * kPage + x] =
              uint32_t(c.a) << 24 | pre(c.r) << 16 | pre(c.g) << 8 | pre(c.b);
        }
      images[k] =
          pixman_image_create_bits(PIXMAN_a8r8g8b8, kPage, kPage, layers[k].data(), kPage * 4);
      if (factor != 1) {
        pixman_image_set_transform(images[k], &scale);
        pixman_image_set_filter(images[k], PIXMAN_FILTER_NEAREST, nullptr, 0);
      }
    }
    dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, view, view, work.data(), view * 4);
    rgb = pixman_image_create_bits(PIXMAN_r8g8b8, view, view,
                                   reinterpret_cast<uint32_t*>(out.data()), view * 3);
  }
  ~Pixman() {
    for (pixman_image_t* i : images) pixman_image_unref(i);
    pixman_image_unref(dst);
    pixman_image_unref(rgb);
  }
  // Output rows y0..y1-1 through the whole pipeline.
  void Rows(int32_t y0, int32_t y1) {
    const int32_t h = y1 - y0;
    std::memcpy(&work[size_t(y0) * view], &base[size_t(y0) * view], size_t(h) * view * 4);
    const pixman_op_t ops[4] = {PIXMAN_OP_OVER, PIXMAN_OP_MULTIPLY, PIXMAN_OP_OVERLAY,
                                PIXMAN_OP_OVER};
    for (int k = 0; k < 4; ++k)
      pixman_image_composite32(ops[k], images[k], nullptr, dst, 0, y0, 0, 0, 0, y0, view, h);
    pixman_image_composite32(PIXMAN_OP_SRC, dst, nullptr, rgb, 0, y0, 0, 0, 0, y0, view, h);
  }
  void Run() {
    // Bands of 16 rows share the pool as the render's bands do.
    crv::core::ParallelRows(view, 16, [&](int32_t y0, int32_t y1) { Rows(y0, y1); });
    benchmark::DoNotOptimize(out.data());
  }
  int view;
  std::vector<uint32_t> base, work, layers[4];
  std::vector<uint8_t> out;
  pixman_image_t* images[4] = {};
  pixman_image_t* dst = nullptr;
  pixman_image_t* rgb = nullptr;
};
#endif

// args: reduction factor (1 = 1:1), row threads (0 = the pool's default).
// Manual time is the render's best; x_pixman is that over pixman's best in
// the same run (at most 1 is the target).
void BM_RenderVsPixman(benchmark::State& state) {
  CRV_SetThreadCount(int32_t(state.range(1)));
  Corvane corvane(int32_t(state.range(0)));
  double best = 1e30;
#if CORVANE_BENCH_PIXMAN
  Pixman pixman(int32_t(state.range(0)));
  double bestPixman = 1e30;
#endif
  for (auto _ : state) {
    const double t = crv::bench::TimeSeconds([&] { corvane.Run(); });
    best = std::min(best, t);
    state.SetIterationTime(t);
#if CORVANE_BENCH_PIXMAN
    bestPixman = std::min(bestPixman, crv::bench::TimeSeconds([&] { pixman.Run(); }));
#endif
  }
  const double px = double(corvane.view) * corvane.view;
  state.counters["threads"] = CRV_GetThreadCount();
  state.counters["best_ms"] = best * 1e3;
  state.counters["Mpx_s"] = px / best * 1e-6;
#if CORVANE_BENCH_PIXMAN
  state.counters["pixman_ms"] = bestPixman * 1e3;
  state.counters["pixman_Mpx_s"] = px / bestPixman * 1e-6;
  state.counters["x_pixman"] = best / bestPixman;
#endif
  CRV_SetThreadCount(0);
}
BENCHMARK(BM_RenderVsPixman)
    ->ArgNames({"factor", "threads"})
    ->Args({1, 1})  // 1:1, the whole page into 4096 x 4096
    ->Args({1, 0})
    ->Args({4, 1})  // reduced 4.0: the whole page into 1024 x 1024
    ->Args({4, 0})
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// Enlarged 4: 256 x 256 page pixels into 1024 x 1024 (no peer in pixman's
// nearest path worth the comparison; its own rate only).
void BM_RenderEnlarged(benchmark::State& state) {
  ThePage();
  CRV_SetThreadCount(int32_t(state.range(0)));
  CRV_SetViewSize(kView, kView);
  CRV_SetScale(4, 1.0f);
  std::vector<uint8_t> out(size_t(kView) * kView * 3);
  for (auto _ : state) {
    CRV_Render(out.data(), kView * 3, 0, 0, kView / 4, kView / 4);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kView) * kView);
  CRV_SetThreadCount(0);
}
BENCHMARK(BM_RenderEnlarged)
    ->ArgNames({"threads"})
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
