/*
 * Stores the host's view settings in the engine's shared display state, where the next Render call
 * picks up zoom, view size and checker tones.
 */
#include "display/view.h"

#include "core/engine_state.h"

namespace crv::display {
namespace {

DisplayState& View() { return Engine().display; }

}  // namespace

// The pair selects the mode: 1 and 1.0 give 1:1, 1 and 2.5 reduce, 4 and 0.25 enlarge four times.
void SetScale(int32_t scaleInt, float scaleFloat) {
  View().viewScaleInt = scaleInt;
  View().viewScaleFloat = scaleFloat;
}

void SetViewSize(int32_t width, int32_t height) {
  View().viewWidth = width;
  View().viewHeight = height;
}

void SetOffset(int32_t x, int32_t y) {
  View().viewOffsetX = x;
  View().viewOffsetY = y;
}

void SetAOI(int32_t a, int32_t b, int32_t c, int32_t d) {
  int32_t* aoi = View().aoi;
  aoi[0] = a, aoi[1] = b, aoi[2] = c, aoi[3] = d;
}

void SetTransCheckerColor(int32_t tone1, int32_t tone2) {
  View().checkerTone1 = static_cast<uint16_t>(tone1);
  View().checkerTone2 = static_cast<uint16_t>(tone2);
}

}  // namespace crv::display
