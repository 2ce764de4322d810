// Page rendering at 1:1, reduced 4.0 and enlarged 4 on a 4096 x 4096 page:
// white background and four half-transparent layers (Normal, Multiply,
// Overlay, Normal). The reference is the pipeline a user would otherwise
// reach for: pixman compositing the same layers as premultiplied 8-bit
// a8r8g8b8 (OVER, MULTIPLY, OVERLAY, OVER) onto an opaque base and
// converting to 24 bits, measured in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/engine_state.h"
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

#if CORVANE_BENCH_PIXMAN
struct PixmanPipeline {
  PixmanPipeline() : base(size_t(kPage) * kPage, 0xFFFFFFFFu), work(base.size()) {
    out.resize(size_t(kPage) * kPage * 3);
    for (int k = 0; k < 4; ++k) {
      layers[k].resize(base.size());
      for (int y = 0; y < kPage; ++y)
        for (int x = 0; x < kPage; ++x) {
          const Colour8 c = LayerColour(k, x, y);
          auto pre = [&](uint8_t v) { return uint32_t((v * c.a + 127) / 255); };
          layers[k][size_t(y) * kPage + x] =
              uint32_t(c.a) << 24 | pre(c.r) << 16 | pre(c.g) << 8 | pre(c.b);
        }
      images[k] =
          pixman_image_create_bits(PIXMAN_a8r8g8b8, kPage, kPage, layers[k].data(), kPage * 4);
    }
    dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kPage, kPage, work.data(), kPage * 4);
    rgb = pixman_image_create_bits(PIXMAN_r8g8b8, kPage, kPage,
                                   reinterpret_cast<uint32_t*>(out.data()), kPage * 3);
  }
  ~PixmanPipeline() {
    for (pixman_image_t* i : images) pixman_image_unref(i);
    pixman_image_unref(dst);
    pixman_image_unref(rgb);
  }
  void Run() {
    std::memcpy(work.data(), base.data(), base.size() * 4);
    const pixman_op_t ops[4] = {PIXMAN_OP_OVER, PIXMAN_OP_MULTIPLY, PIXMAN_OP_OVERLAY,
                                PIXMAN_OP_OVER};
    for (int k = 0; k < 4; ++k)
      pixman_image_composite32(ops[k], images[k], nullptr, dst, 0, 0, 0, 0, 0, 0, kPage, kPage);
    pixman_image_composite32(PIXMAN_OP_SRC, dst, nullptr, rgb, 0, 0, 0, 0, 0, 0, kPage, kPage);
    benchmark::DoNotOptimize(out.data());
  }
  std::vector<uint32_t> base, work, layers[4];
  std::vector<uint8_t> out;
  pixman_image_t* images[4] = {};
  pixman_image_t* dst = nullptr;
  pixman_image_t* rgb = nullptr;
};

// The reference time in seconds: the best of five runs.
double PixmanSeconds() {
  static const double seconds = [] {
    PixmanPipeline p;
    double best = 1e30;
    for (int i = 0; i < 5; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      p.Run();
      best = std::min(best,
                      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
  }();
  return seconds;
}

void BM_PixmanReference(benchmark::State& state) {
  PixmanPipeline p;
  for (auto _ : state) p.Run();
  state.SetItemsProcessed(state.iterations() * int64_t(kPage) * kPage);
}
BENCHMARK(BM_PixmanReference)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

// args: scale int, scale float * 100, area side, row threads (0 = all cores).
void BM_Render(benchmark::State& state) {
  ThePage();
  CRV_SetThreadCount(int32_t(state.range(3)));
  const int32_t scaleInt = int32_t(state.range(0));
  const float scaleFloat = float(state.range(1)) / 100.0f;
  const int32_t side = int32_t(state.range(2));
  const int32_t view = scaleInt == 1 && scaleFloat == 1.0f ? kPage : kView;
  CRV_SetViewSize(view, view);
  CRV_SetScale(scaleInt, scaleFloat);
  std::vector<uint8_t> out(size_t(view) * view * 3);
  for (auto _ : state) {
    CRV_Render(out.data(), view * 3, 0, 0, side, side);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(view) * view);
  CRV_SetThreadCount(0);
#if CORVANE_BENCH_PIXMAN
  // Above 1: faster than the pixman pipeline on the whole page.
  state.counters["pixman_over_this"] =
      benchmark::Counter(PixmanSeconds() * double(state.iterations()), benchmark::Counter::kIsRate);
#endif
}
BENCHMARK(BM_Render)
    ->ArgNames({"int", "float100", "area", "threads"})
    ->Args({1, 100, kPage, 0})  // 1:1, the whole page into 4096 x 4096
    ->Args({1, 100, kPage, 1})
    ->Args({1, 400, kPage, 0})  // reduced 4.0: the whole page into 1024 x 1024
    ->Args({1, 400, kPage, 1})
    ->Args({4, 100, kView / 4, 0})  // enlarged 4: 256 x 256 page pixels into 1024 x 1024
    ->Args({4, 100, kView / 4, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
