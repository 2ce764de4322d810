// A host's stroke as the Python package and the command-line program lay it:
// 500 pointer points on a 2048 x 2048 page, a soft 32 px tip, a dab every
// max(1, 0.15 * size) pixels along the path (carried across points), then the
// paint layer merged and the undo step saved. bench/python_bench.py times the
// same stroke through the Python package and reports its overhead against
// this case; "dab_ms" is the time of the dab calls alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "corvane.h"

namespace {

constexpr int32_t kSide = 2048, kSize = 32, kPoints = 500;

struct Point {
  double x, y;
};

// The same path as bench/python_bench.py.
std::vector<Point> Path() {
  std::vector<Point> p;
  for (int i = 0; i < kPoints; ++i) p.push_back({100 + i * 3.6, 1024 + 600 * std::sin(i / 40.0)});
  return p;
}

std::vector<Point> Dabs(const std::vector<Point>& pts) {
  const double spacing = std::max(1.0, kSize * 0.15);
  std::vector<Point> dabs{pts[0]};
  double lx = pts[0].x, ly = pts[0].y, carry = 0;
  for (size_t i = 1; i < pts.size(); ++i) {
    const double dx = pts[i].x - lx, dy = pts[i].y - ly;
    const double length = std::sqrt(dx * dx + dy * dy);
    double t = spacing - carry;
    for (; t <= length; t += spacing) dabs.push_back({lx + dx * t / length, ly + dy * t / length});
    carry = length - (t - spacing);
    lx = pts[i].x;
    ly = pts[i].y;
  }
  return dabs;
}

void DrawDabs(const std::vector<Point>& dabs) {
  for (const Point& d : dabs)
    CRV_DrawDabGrit(int32_t(std::lround(d.x)), int32_t(std::lround(d.y)), 30 << 8, 90 << 8,
                    200 << 8);
}

void BM_HostStroke500(benchmark::State& state) {
  CRV_SetRandomSeed(7);
  CRV_CreateImage(nullptr, kSide, kSide, 512, 0);
  CRV_CreateLayer(1, kSide, kSide);
  CRV_SetLayerOptions(1, 1, 0, 100, "Normal");
  CRV_CreateLayer(2, kSide, kSide);
  CRV_SetLayerOptions(2, 1, 0, 100, "Normal");
  CRV_SetLayer(2);
  CRV_SetUndoLevels(100);
  CRV_SetUndoMB(256);
  CRV_SetSize(kSize);
  CRV_SetTool(1.0f, 0, 0, 0, 60, 0, 1000, 0, 0, 0, 0, 0, 0, "", "", 0);
  CRV_SetDensity(100);
  CRV_SetAlpha(100);
  CRV_SetRotateBrushMode(0, 0);
  CRV_SetColor(30, 90, 200);
  const std::vector<Point> points = Path();
  double dabSeconds = 0;
  int64_t dabCount = 0;
  for (auto _ : state) {
    // The whole stroke is timed: the dab path is worked out inside it, as a host does.
    CRV_CreatePaintLayer(100, 100, "Normal");
    const std::vector<Point> dabs = Dabs(points);
    const auto t0 = std::chrono::steady_clock::now();
    DrawDabs(dabs);
    dabSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    CRV_MergePaintLayer(2);
    CRV_SaveUndoBuffer(1, 0);
    dabCount = int64_t(dabs.size());
  }
  state.counters["dabs"] = double(dabCount);
  state.counters["dab_ms"] = dabSeconds * 1e3 / double(state.iterations());
  CRV_DeleteImage();
}
BENCHMARK(BM_HostStroke500)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
