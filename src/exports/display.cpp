// Rendering and view settings.
#include "core/errors.h"
#include "corvane.h"
#include "display/grid.h"
#include "display/render.h"
#include "display/view.h"
#include "display/window.h"
#include "exports/guard.h"

using namespace crv;
using crv::exports::Guard;

extern "C" {

// Passes drawing requests, view settings and window redraw control to the display code. Scale,
// view size, offset and the like go straight through, while rendering, the grid and the window
// calls run inside Guard and leave a text as the last error if they throw.
void CRV_Render(uint8_t* dst, int32_t dstStride, int32_t x, int32_t y, int32_t w, int32_t h) {
  Guard("Render Excpt", [&] { display::Render(dst, dstStride, x, y, w, h); });
}

void CRV_SetScale(int32_t scaleInt, float scaleFloat) { display::SetScale(scaleInt, scaleFloat); }

void CRV_SetViewSize(int32_t width, int32_t height) { display::SetViewSize(width, height); }

void CRV_SetOffset(int32_t x, int32_t y) { display::SetOffset(x, y); }

void CRV_SetAOI(int32_t a, int32_t b, int32_t c, int32_t d) { display::SetAOI(a, b, c, d); }

void CRV_SetTransCheckerColor(int32_t tone1, int32_t tone2) {
  display::SetTransCheckerColor(tone1, tone2);
}

void CRV_SetGrid(int32_t) {
  Guard("SetGrid Excpt", [] {
    // A false result is recorded with the same text as an exception, so callers can't tell the two
    // apart.
    if (!display::SetGrid()) core::SetLastError("SetGrid Excpt");
  });
}

void CRV_SetGridSpacing(int32_t) {}

int32_t CRV_SetWindowRedraw(void* window, int32_t redraw) {
  // Just the low byte of redraw counts: 1 and 0x101 give true, 0x100 gives false. A throw returns
  // 0.
  return Guard("SetWindowRedraw Excpt", 0,
               [&] { return display::SetWindowRedraw(window, (redraw & 0xFF) != 0); });
}

int32_t CRV_RedrawWindow(void* window) {
  return Guard("RedrawWindow Excpt", 0, [&] { return display::RedrawWindow(window); });
}

}  // extern "C"
