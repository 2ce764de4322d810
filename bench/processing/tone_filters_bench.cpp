// The colour, tone, noise and media operations on a 4096 x 4096 page. The
// per-pixel ones run on a page-sized buffer against a memcpy of the page's
// RGBA32 bytes timed in the same run (target: within 3x with the pool); the
// neighbourhood names run whole through CRV_IPLImageProcess (target: under
// 500 ms with the pool). Argument 1 is the thread count (0: the pool).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "bench_util.h"
#include "core/engine_state.h"
#include "corvane.h"
#include "platform/effects/effects.h"
#include "platform/filters/media/media.h"
#include "platform/filters/tone/histogram.h"
#include "platform/filters/tone/levels.h"
#include "platform/filters/tone/point_ops.h"
#include "processing/catalogue/noise_ops.h"
#include "processing/catalogue/stroke_ops.h"

namespace {

namespace pf = crv::platform::filters;
namespace cat = crv::processing::catalogue;
// Both benchmarks use this side, so buffer sizes, strides and the memcpy reference follow from it.
// A page is 4096 * 4096 = 16,777,216 pixels, or 67,108,864 bytes as RGBA32.
constexpr int32_t kSide = 4096;
constexpr int64_t kPixels = int64_t(kSide) * kSide;

struct Buffers {
  // The constructor sizes rgbOut from rgb and greyOut from grey. Members are initialised in
  // declaration order, so rgb must stay ahead of rgbOut, and grey ahead of greyOut, or the sizes
  // would be read from vectors not yet built.
  std::vector<uint8_t> rgba, rgb, rgbOut, grey, greyOut;
  std::vector<uint8_t> rgbaStart, rgbStart, greyStart;  // what each run starts from
  Buffers()
      : rgba(size_t(kPixels) * 4),
        rgb(size_t(kPixels) * 3),
        rgbOut(rgb.size()),
        grey(size_t(kPixels)),
        greyOut(grey.size()) {
    uint32_t seed = 17;
    // A linear congruential generator with a fixed seed gives the same bytes in each process, so
    // timings can be compared between runs. Bits 16 to 23 of the state are used because the low
    // bits of such a generator repeat with short periods.
    for (auto& b : rgba) b = uint8_t((seed = seed * 214013u + 2531011u) >> 16);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = rgba[i];
    // Takes the first byte of each RGBA pixel: grey[1] comes from rgba[4], grey[2] from rgba[8].
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = rgba[i * 4];
    rgbaStart = rgba, rgbStart = rgb, greyStart = grey;
  }
  // The in-place cases change the page: each run starts from the same bytes.
  void Reset() { rgba = rgbaStart, rgb = rgbStart, grey = greyStart; }
};

// Built on the first call and kept until the process ends, so the cases share one set of buffers
// and its cost stays out of the timed sections.
Buffers& Page() {
  static Buffers b;
  return b;
}

struct PixelCase {
  const char* name;
  std::function<void(Buffers&)> run;
};

// The position in this list is the benchmark's first argument. The registration below spells out
// the range 0 to 23 for these 24 entries, so adding or removing one means changing that range too.
// Tables and other set-up inside a lambda count towards its measured time.
const std::vector<PixelCase>& PixelCases() {
  static const std::vector<PixelCase> cases = {
      {"colour LUT (B&C, gamma, threshold)",
       [](Buffers& b) {
         pf::Lut t;
         pf::GammaLut(1.4, t);
         pf::ApplyColourLut(b.rgba.data(), kPixels, 4, t);
       }},
      {"levels (two tables in one pass)",
       [](Buffers& b) {
         pf::Lut in, out, both;
         pf::LevelsInputLut(20, 230, in);
         pf::LevelsOutputLut(10, 240, out);
         // Composes the two tables so that the page is walked once: a value goes through the input
         // table first and its result through the output table. Swapping the lookups would give a
         // different curve.
         for (int v = 0; v < 256; ++v) both[v] = out[in[v]];
         pf::ApplyColourLut(b.rgba.data(), kPixels, 4, both);
       }},
      {"negative (RGB24)",
       [](Buffers& b) {
         pf::Lut t;
         pf::InvertLut(t);
         pf::ApplyColourLut(b.rgb.data(), kPixels, 3, t);
       }},
      {"duotone",
       [](Buffers& b) {
         const uint8_t c[3] = {200, 90, 40};
         pf::Duotone(b.rgba.data(), kPixels, 4, c);
       }},
      {"vibrance", [](Buffers& b) { pf::Vibrance(b.rgba.data(), kPixels, 4, 4); }},
      {"tint", [](Buffers& b) { pf::Tint(b.rgba.data(), kPixels, 4, 60); }},
      {"colour balance",
       [](Buffers& b) {
         const int32_t s[3] = {10, -5, 20};
         pf::ColourBalance(b.rgba.data(), kPixels, 4, s, s, s, 20);
       }},
      {"equalize brightness",
       [](Buffers& b) { pf::EqualizeBrightness(b.rgba.data(), kPixels, 4, 10, 240); }},
      {"equalize channels",
       [](Buffers& b) { pf::EqualizeChannels(b.rgba.data(), kPixels, 4, 10, 240); }},
      {"stretch brightness",
       [](Buffers& b) { pf::StretchBrightness(b.rgba.data(), kPixels, 4, 5, 5); }},
      {"stretch channels",
       [](Buffers& b) { pf::StretchChannels(b.rgba.data(), kPixels, 4, 5, 5); }},
      {"stretch HSL lightness",
       [](Buffers& b) { pf::StretchLightnessHSL(b.rgba.data(), kPixels, 4, 5, 5); }},
      {"colorize (effect 28)",
       [](Buffers& b) {
         // The chain is built inside the lambda, so creating it and adding the effect are part of
         // the measured time.
         crv::platform::effects::EffectChain chain;
         chain.AddEffect(28);
         chain.ExecuteOnImage(b.rgba.data(), kSide, kSide);
       }},
      {"gaussian noise",
       [](Buffers& b) {
         cat::AddNoise(b.rgba.data(), kSide, kSide, 4, cat::NoiseKind::kGaussian, 2000, 0, false, 7,
                       3);
       }},
      {"rayleigh noise, mono",
       [](Buffers& b) {
         cat::AddNoise(b.rgba.data(), kSide, kSide, 4, cat::NoiseKind::kRayleigh, 2000, 0, true, 7,
                       3);
       }},
      {"coloured noise (RGB24)",
       [](Buffers& b) { cat::ColouredNoise(b.rgb.data(), kSide, kSide, 0x406080, 30, 0, 3); }},
      {"deinterlace", [](Buffers& b) { pf::Deinterlace(b.rgba.data(), kSide, kSide, 4, 5); }},
      {"halftone (RGB24)", [](Buffers& b) { pf::Halftone(b.rgb.data(), kSide, kSide, 3, false); }},
      {"watercolour tint (RGB24, 3 x 3)",
       [](Buffers& b) { pf::WatercolorTint(b.rgb.data(), kSide, kSide, b.rgbOut.data(), 0.4, 0); }},
      {"stipple (RGB24)",
       [](Buffers& b) {
         cat::StippleDots(b.rgb.data(), kSide, kSide, b.rgbOut.data(), 50, 0, 1, 3);
       }},
      {"scribble (RGB24)",
       [](Buffers& b) {
         cat::ScribbleStrokes(b.rgb.data(), kSide, kSide, b.rgbOut.data(), 0, false, 50, 3);
       }},
      {"fingerprint (grey)",
       [](Buffers& b) {
         pf::Fingerprint(b.grey.data(), kSide, kSide, b.greyOut.data(), 40, 6, false);
       }},
      {"hugo noise (grey, 4 octaves)",
       [](Buffers& b) { cat::HugoNoiseField(b.grey.data(), kSide, kSide, 4, 3, 0.5, 3); }},
      {"perlin noise (grey)",
       [](Buffers& b) { cat::PerlinNoiseField(b.grey.data(), kSide, kSide, 0.5, 3); }},
  };
  return cases;
}

void BM_TonePixelOp(benchmark::State& state) {
  // The index is not checked, so it must stay within the list.
  const PixelCase& c = PixelCases()[size_t(state.range(0))];
  state.SetLabel(c.name);
  crv::Engine().core.pool.SetThreadCount(int32_t(state.range(1)));
  Buffers& b = Page();
  // Sized for the RGBA32 page whatever the case works on, so the RGB24 and grey cases are also
  // held against a copy of 67,108,864 bytes.
  crv::bench::MemcpyReference ref(size_t(kPixels) * 4);
  double op = 0, base = 0;
  for (auto _ : state) {
    // Done before the clock starts. Without it, an in-place case would work on its own previous
    // output, and the data-dependent operations would see a different page in each iteration.
    b.Reset();
    const double t = crv::bench::TimeSeconds([&] { c.run(b); });
    // The registration asks for manual time, so this value is what the library reports. It leaves
    // out the reset above and the reference copy below.
    state.SetIterationTime(t);
    op += t;
    // The reference is timed once per iteration, next to the operation, so both totals cover the
    // same number of runs under similar machine load.
    base += ref.Seconds();
  }
  crv::bench::Report(state, op, base, kPixels * 4);
  // The pool belongs to the shared engine, so a serial run would otherwise leave its count of 1 to
  // whatever runs next.
  crv::Engine().core.pool.SetThreadCount(0);
}
// 24 cases by 2 thread settings gives 48 benchmarks of 3 iterations.
BENCHMARK(BM_TonePixelOp)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 23, 1), {0, 1}})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The neighbourhood names whole: refresh, operation, write back.
void BM_ToneNeighbourhoodName(benchmark::State& state) {
  // The registration passes indices 0 to 3 into this array, and the strings must match the
  // catalogue's filter names.
  static const char* const kNames[] = {"Oil Paint", "Mosaic", "Halftone", "Crackle"};
  const char* name = kNames[state.range(0)];
  state.SetLabel(name);
  crv::Engine().core.pool.SetThreadCount(int32_t(state.range(1)));
  CRV_CreateImage(nullptr, kSide, kSide, 8, 0);
  CRV_CreateLayer(2, kSide, kSide);
  // The layer must be selected before the buffers are allocated below, because the source buffer
  // is filled from the current layer and the filter works on that layer.
  CRV_SetLayer(2);
  CRV_LoadRGBA32Layer(Page().rgba.data(), kSide * 4, 2, 0, 0, kSide, kSide, 0);
  crv::Engine().mask.maskEnabled = 0;
  // Both 32-bit buffers must exist before the loop: without them CRV_IPLImageProcess returns 0,
  // and the loop, which ignores the result, would time a call that does no filtering.
  CRV_IPLAllocSrcBuffer32();
  CRV_IPLAllocDstBuffer32();
  // Oil paint: radius 5, 165 levels; mosaic: blocks of 25; crackle: cells of 30.
  for (auto _ : state)
    CRV_IPLImageProcess(0, name, 7, 300, 650, 450, 700, 200, 850, 1, 2, 0, 0, 0, 0, 0, 0, 210, 120,
                        40, nullptr);
  CRV_DeleteImage();
  crv::Engine().core.pool.SetThreadCount(0);
}
// There is no manual time here, so the library times the loop itself. Page creation and loading
// come before it and CRV_DeleteImage after it, so neither is counted.
BENCHMARK(BM_ToneNeighbourhoodName)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace
