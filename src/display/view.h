// The view settings page rendering reads: zoom, view size, checker tones.
#pragma once

#include <cstdint>

namespace crv::display {

void SetScale(int32_t scaleInt, float scaleFloat);
void SetViewSize(int32_t width, int32_t height);
void SetOffset(int32_t x, int32_t y);
void SetAOI(int32_t a, int32_t b, int32_t c, int32_t d);
// The low 16 bits of each tone are kept.
void SetTransCheckerColor(int32_t tone1, int32_t tone2);

}  // namespace crv::display
