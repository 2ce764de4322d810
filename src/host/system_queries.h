// The host's system queries: window metrics, placement, composition, the
// system directory and memory figures.
#pragma once

#include <cstdint>

#include "platform/system/memory_status.h"

namespace crv::host {

// Window metrics. There is no window system to ask on Linux (the host draws
// its own frames), so these are fixed values of a classic 96-dpi desktop:
// caption 22, small caption 17, fixed frame 3 and sizing frame 4 pixels, each
// with the 4-pixel padded border added; colours as 0x00BBGGRR.
enum class WindowMetric {
  BackgroundColour,
  TextColour,
  Caption,
  SmallCaption,
  FixedFrame,
  SizedFrame
};
int32_t WindowMetricValue(WindowMetric metric);

// Gives the host window the normal rectangle (left, top, right - 1, bottom - 1);
// 0 without a display, a host window or when the window system refuses.
int32_t SetWindowBasePos(int32_t left, int32_t top, int32_t right, int32_t bottom);

// 1 when a compositing manager runs on the display.
int32_t IsCompositionEnabled();

// A fixed system data directory in engine-owned storage.
const char* SystemDirectory();

enum class MemoryFigure { TotalPhys, AvailPhys, TotalPage, AvailPage, TotalVirtual, AvailVirtual };
// The figure in megabytes (bytes >> 20), clamped to the int32 range.
int32_t MemoryMegabytes(const platform::MemoryStatus& status, MemoryFigure figure);
int32_t MemoryMegabytes(MemoryFigure figure);

}  // namespace crv::host
