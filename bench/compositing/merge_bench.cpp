// CRV_MergeLayer on a 4096 x 4096 page, per mode, on one thread and on the
// whole pool, against the references measured in the same run:
//   memcpy   the physical bound: a merge reads source and destination and
//            writes the destination (24 bytes per pixel of traffic); a memcpy
//            of 12 bytes per pixel moves as much. Timed on the same threads.
//   pixman   OVER on rgba_float (the high-precision peer), OVER and MULTIPLY
//            on 8-bit a8r8g8b8, single-threaded.
// Each case reports Mpx/s and its ratio to every reference.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "core/engine_state.h"
#include "core/merge_modes.h"
#include "core/row_pool.h"
#include "corvane.h"

#if defined(CORVANE_BENCH_PIXMAN)
#include <pixman.h>
#endif

namespace {

constexpr int32_t kSide = 4096;
constexpr int64_t kPixels = int64_t(kSide) * kSide;

double SecondsOf(const std::function<void()>& f, int reps = 3) {
  double best = 1e30;
  for (int i = 0; i < reps; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    best = std::min(best,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

double Mpx(double seconds) { return double(kPixels) / seconds / 1e6; }

// The memcpy bound in Mpx/s for the given thread count.
double MemcpyBound(int32_t threads) {
  static std::vector<uint8_t> a(size_t(kPixels) * 12, 1), b(size_t(kPixels) * 12, 2);
  CRV_SetThreadCount(threads);
  const size_t bytes = a.size();
  return Mpx(SecondsOf([&] {
    crv::core::ParallelRows(kSide, 16, [&](int32_t r0, int32_t r1) {
      const size_t row = bytes / kSide;
      std::memcpy(b.data() + r0 * row, a.data() + r0 * row, size_t(r1 - r0) * row);
    });
  }));
}

#if defined(CORVANE_BENCH_PIXMAN)
// A pixman source and destination of side x side pixels: random colours,
// the source premultiplied and half transparent, the destination opaque.
class PixmanPages {
 public:
  PixmanPages(pixman_format_code_t format, int bpp, int32_t side)
      : side_(side), src_(size_t(side) * side * bpp), dst_(src_.size()) {
    const int64_t pixels = int64_t(side) * side;
    std::mt19937 rng(7);
    if (format == PIXMAN_rgba_float) {
      auto* s = reinterpret_cast<float*>(src_.data());
      auto* d = reinterpret_cast<float*>(dst_.data());
      std::uniform_real_distribution<float> u(0.0f, 1.0f);
      for (int64_t i = 0; i < pixels; ++i) {
        const float a = 0.5f;
        for (int c = 0; c < 3; ++c) s[i * 4 + c] = u(rng) * a, d[i * 4 + c] = u(rng);
        s[i * 4 + 3] = a, d[i * 4 + 3] = 1.0f;
      }
    } else {
      auto* s = reinterpret_cast<uint32_t*>(src_.data());
      auto* d = reinterpret_cast<uint32_t*>(dst_.data());
      for (int64_t i = 0; i < pixels; ++i) {
        const uint32_t r = rng();
        s[i] = 0x80000000u | (r & 0x007F7F7Fu);
        d[i] = 0xFF000000u | (rng() & 0x00FFFFFFu);
      }
    }
    const int stride = side * bpp;
    src_image_ = pixman_image_create_bits(format, side, side,
                                          reinterpret_cast<uint32_t*>(src_.data()), stride);
    dst_image_ = pixman_image_create_bits(format, side, side,
                                          reinterpret_cast<uint32_t*>(dst_.data()), stride);
  }
  ~PixmanPages() {
    pixman_image_unref(src_image_);
    pixman_image_unref(dst_image_);
  }
  PixmanPages(const PixmanPages&) = delete;
  PixmanPages& operator=(const PixmanPages&) = delete;

  void Composite(pixman_op_t op) {
    pixman_image_composite32(op, src_image_, nullptr, dst_image_, 0, 0, 0, 0, 0, 0, side_, side_);
  }

 private:
  int32_t side_;
  std::vector<uint8_t> src_, dst_;
  pixman_image_t* src_image_ = nullptr;
  pixman_image_t* dst_image_ = nullptr;
};

double PixmanRate(pixman_format_code_t format, int bpp, pixman_op_t op) {
  PixmanPages pages(format, bpp, kSide);
  return Mpx(SecondsOf([&] { pages.Composite(op); }));
}
#endif

struct References {
  double memcpy1 = 0, memcpyPool = 0, pixFloatOver = 0, pix8Over = 0, pix8Multiply = 0;
};

const References& Refs() {
  static const References r = [] {
    References o;
    o.memcpy1 = MemcpyBound(1);
    o.memcpyPool = MemcpyBound(0);
#if defined(CORVANE_BENCH_PIXMAN)
    o.pixFloatOver = PixmanRate(PIXMAN_rgba_float, 16, PIXMAN_OP_OVER);
    o.pix8Over = PixmanRate(PIXMAN_a8r8g8b8, 4, PIXMAN_OP_OVER);
    o.pix8Multiply = PixmanRate(PIXMAN_a8r8g8b8, 4, PIXMAN_OP_MULTIPLY);
#endif
    return o;
  }();
  return r;
}

enum class SourceAlpha { kOpaque, kHalf, kRandom };

// Random colours over an opaque destination; source alpha 65535, 32768 or
// random (which walks every branch of the alpha transforms).
void BuildPage(const char* mode, SourceAlpha alpha, int32_t side = kSide) {
  CRV_CreateImage(nullptr, side, side, 32, 0);
  CRV_CreateLayer(1, side, side);
  CRV_CreateLayer(2, side, side);
  CRV_SetLayerOptions(1, 1, 0, 100, "Normal");
  CRV_SetLayerOptions(2, 1, 0, 100, mode);
  std::mt19937 rng(11);
  uint16_t* src = crv::Engine().core.layers[2].pixels;
  uint16_t* dst = crv::Engine().core.layers[1].pixels;
  const int64_t stride = crv::Engine().core.pageRowStride;
  for (int64_t y = 0; y < side; ++y)
    for (int64_t x = 0; x < side; ++x) {
      uint16_t* s = src + y * stride + x * 4;
      uint16_t* d = dst + y * stride + x * 4;
      for (int c = 0; c < 3; ++c) s[c] = uint16_t(rng()), d[c] = uint16_t(rng());
      s[3] = alpha == SourceAlpha::kOpaque ? 65535
             : alpha == SourceAlpha::kHalf ? 32768
                                           : uint16_t(rng());
      d[3] = 65535;
    }
}

void MergeCase(benchmark::State& state, const char* mode, bool opaqueSource) {
  const int32_t threads = int32_t(state.range(0));
  const References& refs = Refs();
  BuildPage(mode, opaqueSource ? SourceAlpha::kOpaque : SourceAlpha::kHalf);
  CRV_SetThreadCount(threads);
  for (auto _ : state) CRV_MergeLayer(2, 1);
  state.SetItemsProcessed(state.iterations() * kPixels);
  state.counters["threads"] = crv::Engine().core.pool.ThreadCount();
  const double mpx = double(state.iterations()) * double(kPixels) / 1e6;
  state.counters["Mpx/s"] = benchmark::Counter(mpx, benchmark::Counter::kIsRate);
  // Rate counters divide by the run time: Mpx/s, and Mpx/s over each reference.
  const double bound = threads == 1 ? refs.memcpy1 : refs.memcpyPool;
  state.counters["x_memcpy"] = benchmark::Counter(mpx / bound, benchmark::Counter::kIsRate);
  if (refs.pixFloatOver > 0) {
    state.counters["x_pix_f_over"] =
        benchmark::Counter(mpx / refs.pixFloatOver, benchmark::Counter::kIsRate);
    state.counters["x_pix8_over"] =
        benchmark::Counter(mpx / refs.pix8Over, benchmark::Counter::kIsRate);
    state.counters["x_pix8_mul"] =
        benchmark::Counter(mpx / refs.pix8Multiply, benchmark::Counter::kIsRate);
  }
  CRV_DeleteImage();
  CRV_SetThreadCount(0);
}

void References_(benchmark::State& state) {
  const References& r = Refs();
  for (auto _ : state) benchmark::DoNotOptimize(r);
  state.counters["memcpy_1t_Mpx/s"] = r.memcpy1;
  state.counters["memcpy_pool_Mpx/s"] = r.memcpyPool;
  state.counters["pixman_float_over"] = r.pixFloatOver;
  state.counters["pixman_8_over"] = r.pix8Over;
  state.counters["pixman_8_multiply"] = r.pix8Multiply;
}
BENCHMARK(References_)->Iterations(1)->Unit(benchmark::kMillisecond);

#define CRV_MERGE_BENCH(label, mode, opaque)                                 \
  void BM_Merge_##label(benchmark::State& s) { MergeCase(s, mode, opaque); } \
  BENCHMARK(BM_Merge_##label)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

CRV_MERGE_BENCH(NormalOpaque, "Normal", true)
CRV_MERGE_BENCH(NormalHalf, "Normal", false)
CRV_MERGE_BENCH(Multiply, "Multiply", false)
CRV_MERGE_BENCH(Overlay, "Overlay", false)
CRV_MERGE_BENCH(HslHue, "HSL Hue", false)
CRV_MERGE_BENCH(AlphaSmooth2, "Alpha Smooth2", false)

// Every mode on one thread, on a 2048 x 2048 page to keep the sweep short
// (both layers still far exceed the caches): with random source alphas
// (which walk every branch of the alpha transforms), and with the
// half-transparent source of the named cases and of the pixman references.
void MergeEveryMode(benchmark::State& state, SourceAlpha alpha) {
  constexpr int32_t kSweepSide = 2048;
  const int32_t mode = int32_t(state.range(0));
  const char* name = crv::core::MergeModeName(mode);
  if (name == nullptr) return state.SkipWithError("no mode of this number");
  BuildPage(name, alpha, kSweepSide);
  CRV_SetThreadCount(1);
  for (auto _ : state) CRV_MergeLayer(2, 1);
  const double mpx = double(state.iterations()) * kSweepSide * kSweepSide / 1e6;
  state.counters["Mpx/s"] = benchmark::Counter(mpx, benchmark::Counter::kIsRate);
  state.SetLabel(name);
  CRV_DeleteImage();
  CRV_SetThreadCount(0);
}
void BM_MergeEveryMode(benchmark::State& state) { MergeEveryMode(state, SourceAlpha::kRandom); }
void BM_MergeEveryModeHalf(benchmark::State& state) { MergeEveryMode(state, SourceAlpha::kHalf); }
BENCHMARK(BM_MergeEveryMode)
    ->DenseRange(0, crv::core::kMaxMergeMode)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_MergeEveryModeHalf)
    ->DenseRange(0, crv::core::kFirstAlphaMode - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

#if defined(CORVANE_BENCH_PIXMAN)
// pixman's 8-bit MULTIPLY on the sweep's page size, to run alternately with
// the sweep's cases when the machine's speed drifts.
void BM_Pixman8MultiplySweep(benchmark::State& state) {
  constexpr int32_t kSweepSide = 2048;
  PixmanPages pages(PIXMAN_a8r8g8b8, 4, kSweepSide);
  for (auto _ : state) pages.Composite(PIXMAN_OP_MULTIPLY);
  const double mpx = double(state.iterations()) * kSweepSide * kSweepSide / 1e6;
  state.counters["Mpx/s"] = benchmark::Counter(mpx, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Pixman8MultiplySweep)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

}  // namespace
