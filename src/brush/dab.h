// The dab rasterizer: one dab of the current tool laid into the paint layer
// (or the current layer when there is none), or into the selection mask in
// mask-maker mode.
#pragma once

#include <cstdint>

namespace crv::brush {

// Paints one dab centred at page pixel (x, y); only the high byte of each
// 16-bit channel counts.
void DrawDabGrit(int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue);
// The mask-maker dab at (x, y) in dabColor.
void DrawDabGritMask(int32_t x, int32_t y);

// Squares of more rows than this are painted on the row pool.
constexpr int32_t kDabParallelRows = 35;

// Test hooks: observe the bands of dab rows as they are painted (dab rows
// r0..r1-1, called from the thread painting them), and switch the fast
// normal-mode kernel off so the reference kernel paints.
using DabBandObserver = void (*)(int32_t r0, int32_t r1);
void SetDabBandObserver(DabBandObserver observer);
void SetDabFastPaths(bool on);

}  // namespace crv::brush
