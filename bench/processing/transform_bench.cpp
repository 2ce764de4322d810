// The coordinate transforms and the polygon warp on a 4096 x 4096 page with
// the pool: each transform step (map building included) against a bare
// cv::remap of the same maps built beforehand, and the warp against a bare
// cv::warpPerspective of the same homography, both timed in the same run
// with OpenCV's own threads.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench_page.h"
#include "bench_util.h"
#include "core/engine_state.h"
#include "platform/filters/transform/displacement_maps.h"
#include "platform/filters/transform/mappings.h"
#include "platform/filters/transform/polygon_warp.h"

#ifdef CORVANE_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace {

namespace fl = crv::platform::filters;
namespace im = crv::platform::imaging;
constexpr int32_t kSide = 4096;

// Returns a new vector on each call, so a benchmark owns its page and keeps it alive for the
// cv::Mat headers that point into it.
std::vector<uint8_t> Page() { return crv::bench::SeededBytes(size_t(kSide) * kSide * 4); }

// Picks the map for a benchmark index; 12 falls to the default. The bump map receives a bare
// pointer into grey, so the caller keeps that vector alive while the map is in use.
fl::InverseRowMap MapOf(int64_t i, const std::vector<uint8_t>& grey) {
  const fl::Centre c{kSide, kSide, 100, -80};
  switch (i) {
    case 0:
      return fl::EllipticalMap(c, 1800, 1200, 0);
    case 1:
      return fl::LensMap(c, 2000);
    case 2:
      return fl::MarbleMap(kSide, 7, 2.5, 40, 40);
    case 3:
      return fl::PerlinDisplacementMap(kSide, 7, 200, 50, 50);
    case 4:
      return fl::PinchMap(c, 2000, 80);
    case 5:
      return fl::RippleMap(c, 2000, 50, 20, 0);
    case 6:
      return fl::SpinMap(c, 2000, 90);
    case 7:
      return fl::SpinWaveMap(c, 2000, 90, 4);
    case 8:
      return fl::WaveMap(kSide, kSide, 10, 50, 2);
    case 9:
      return fl::WowMap(c, 2000, 0);
    case 10:
      return fl::ZigZagMap(kSide, kSide, 10, 50, 2);
    case 11:
      return fl::RandomMap(kSide, 7, 25);
    default:
      return fl::BumpMap(kSide, grey.data(), kSide, kSide, 250);
  }
}
// Labels by index, in the order of the switch in MapOf. Go by position, not by wording: "Marble
// OLD" (2) is MarbleMap, while "Marble" (3) is PerlinDisplacementMap.
const char* const kNames[] = {"Elliptical", "Lens",   "Marble OLD", "Marble", "Pinch",
                              "Ripple",     "Spin",   "Spin Wave",  "Wave",   "Wow",
                              "Zig Zag",    "Random", "Bump map"};

void BM_TransformVsRemap(benchmark::State& state) {
  state.SetLabel(kNames[state.range(0)]);
  crv::Engine().core.pool.SetThreadCount(int32_t(state.range(1)));
  const std::vector<uint8_t> src = Page();
  std::vector<uint8_t> dst(src.size());
  std::vector<uint8_t> grey(size_t(kSide) * kSide);
  for (size_t i = 0; i < grey.size(); ++i) grey[i] = src[i * 4];
  const fl::InverseRowMap map = MapOf(state.range(0), grey);
  // The reference: the same maps, built once outside the timing.
  cv::Mat mapX(kSide, kSide, CV_32FC1), mapY(kSide, kSide, CV_32FC1);
  // A map call fills one row of source x and y coordinates. Storing them here means cv::remap is
  // timed on sampling alone, while RemapRGBA32 also pays for computing its coordinates.
  for (int32_t y = 0; y < kSide; ++y) map(y, mapX.ptr<float>(y), mapY.ptr<float>(y));
  // This header wraps src without copying. The constructor takes a non-const pointer, hence the
  // cast; cv::remap only reads its input.
  const cv::Mat in(kSide, kSide, CV_8UC4, const_cast<uint8_t*>(src.data()));
  cv::Mat out(kSide, kSide, CV_8UC4);
  // Transparent black, matching the zero cv::Scalar used as the border below, so both sides fill
  // outside samples alike.
  const uint8_t fill[4] = {0, 0, 0, 0};
  double op = 0, base = 0;
  for (auto _ : state) {
    const double t = crv::bench::TimeSeconds([&] {
      im::RemapRGBA32(src.data(), dst.data(), kSide, kSide, map, im::RemapEdge::kFill, fill);
    });
    state.SetIterationTime(t);
    op += t;
    // The count is read back from the pool instead of passing on the benchmark argument: 0 means
    // every core to the pool, but tells OpenCV to run without threading.
    cv::setNumThreads(crv::Engine().core.pool.ThreadCount());
    base += crv::bench::TimeSeconds([&] {
      cv::remap(in, out, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar());
    });
  }
  // Both totals cover the same iterations, so the count cancels out: 0.3 s against 0.2 s gives
  // 1.5, meaning half as long again as OpenCV.
  state.counters["x_cv_remap"] = op / base;
  state.counters["cv_remap_ms"] = base * 1e3 / double(state.iterations());
}
// Second argument: the pool's thread count (0 = every core, 1 = serial).
BENCHMARK(BM_TransformVsRemap)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 12, 1), {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_PolygonWarpVsWarpPerspective(benchmark::State& state) {
  crv::Engine().core.pool.SetThreadCount(int32_t(state.range(0)));
  const std::vector<uint8_t> src = Page();
  std::vector<uint8_t> dst(src.size(), 0);
  // Corners are held as separate x and y lists, paired by index: top left, bottom left, top right,
  // bottom right. The quad below uses the same order, so (0, 0) goes to (300, 200) and (4095, 0)
  // to (3896, 50).
  const fl::Quad from{{0, 0, kSide - 1, kSide - 1}, {0, kSide - 1, 0, kSide - 1}};
  const fl::Quad to{{300, 100, kSide - 200, kSide - 500}, {200, kSide - 300, 50, kSide - 1}};
  std::vector<cv::Point2f> a, b;
  for (int i = 0; i < 4; ++i)
    a.emplace_back(float(from.x[i]), float(from.y[i])),
        b.emplace_back(float(to.x[i]), float(to.y[i]));
  // The destination corners come first, so the matrix leads from the output back to the source.
  // WARP_INVERSE_MAP below relies on this: without that flag OpenCV would invert the matrix again
  // and warp the wrong way.
  const cv::Mat toSource = cv::getPerspectiveTransform(b, a);
  const cv::Mat in(kSide, kSide, CV_8UC4, const_cast<uint8_t*>(src.data()));
  cv::Mat out(kSide, kSide, CV_8UC4);
  double op = 0, base = 0;
  for (auto _ : state) {
    const double t = crv::bench::TimeSeconds(
        [&] { fl::PolygonWarpRGBA32(src.data(), dst.data(), kSide, kSide, from, to); });
    state.SetIterationTime(t);
    op += t;
    cv::setNumThreads(crv::Engine().core.pool.ThreadCount());
    base += crv::bench::TimeSeconds([&] {
      cv::warpPerspective(in, out, toSource, out.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                          cv::BORDER_CONSTANT);
    });
  }
  state.counters["x_cv_warp"] = op / base;
  state.counters["cv_warp_ms"] = base * 1e3 / double(state.iterations());
}
// The one argument is the thread count: 0 for the whole pool, 1 for serial. No iteration count is
// set, so the library chooses it from the manual times.
BENCHMARK(BM_PolygonWarpVsWarpPerspective)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
#endif
