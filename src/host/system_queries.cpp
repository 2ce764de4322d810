/*
 * Answers host queries from a constant table (window metrics), the display layer (placement,
 * compositor) and a memory snapshot. Nothing is cached here, so each display or memory query calls
 * the platform layer again.
 */
#include "host/system_queries.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "core/engine_state.h"
#include "platform/display/x11.h"

namespace crv::host {
namespace {

constexpr int32_t kPaddedBorder = 4;

struct MetricEntry {
  WindowMetric metric;
  int32_t value;
};
constexpr MetricEntry kMetrics[] = {
    {WindowMetric::BackgroundColour, 0x00F0F0F0},  {WindowMetric::TextColour, 0x00000000},
    {WindowMetric::Caption, 22 + kPaddedBorder},   {WindowMetric::SmallCaption, 17 + kPaddedBorder},
    {WindowMetric::FixedFrame, 3 + kPaddedBorder}, {WindowMetric::SizedFrame, 4 + kPaddedBorder},
};

}  // namespace

int32_t WindowMetricValue(WindowMetric metric) {
  for (const MetricEntry& e : kMetrics)
    if (e.metric == metric) return e.value;
  // A metric without a row also gives 0, the same as TextColour, so a new enumerator needs its own
  // row in kMetrics.
  return 0;
}

int32_t SetWindowBasePos(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  const auto window = reinterpret_cast<uintptr_t>(Engine().core.hostWindow);
  return platform::display::PlaceWindow(window, left, top, right, bottom) ? 1 : 0;
}

int32_t IsCompositionEnabled() { return platform::display::CompositorRunning() ? 1 : 0; }

const char* SystemDirectory() {
  // Fixed, never from the environment: a host cannot be steered elsewhere.
  static constexpr char kDirectory[] = "/usr/share";
  return kDirectory;
}

int32_t MemoryMegabytes(const platform::MemoryStatus& s, MemoryFigure figure) {
  int64_t kb = 0;
  switch (figure) {
    case MemoryFigure::TotalPhys:
      kb = s.totalPhysKb;
      break;
    case MemoryFigure::AvailPhys:
      kb = s.availPhysKb;
      break;
    case MemoryFigure::TotalPage:
      kb = s.totalPageFileKb;
      break;
    case MemoryFigure::AvailPage:
      kb = s.availPageFileKb;
      break;
    case MemoryFigure::TotalVirtual:
      kb = s.totalVirtualKb;
      break;
    case MemoryFigure::AvailVirtual:
      kb = s.availVirtualKb;
      break;
  }
  // The shift turns kilobytes into megabytes, rounding down: 2047 gives 1. Clamping in 64 bits
  // before the cast keeps a huge figure at INT32_MAX instead of wrapping.
  return static_cast<int32_t>(std::clamp<int64_t>(kb >> 10, 0, INT32_MAX));
}

// Takes a new snapshot per call; to compare figures from one moment, query the status once and use
// the other overload.
int32_t MemoryMegabytes(MemoryFigure figure) {
  return MemoryMegabytes(platform::QueryMemoryStatus(), figure);
}

}  // namespace crv::host
