// Drawing tools: fill bucket, shapes, gradient, selection shapes, wand, pan.
#include "corvane.h"
#include "exports/guard.h"
#include "processing/tools/fill_bucket.h"
#include "processing/tools/gradient_tool.h"
#include "processing/tools/magic_wand.h"
#include "processing/tools/pan_tool.h"
#include "processing/tools/shape_tools.h"

using namespace crv;
using crv::exports::Guard;

extern "C" {

void CRV_IPLFloodFill(int32_t r, int32_t g, int32_t b, int32_t x, int32_t y, int32_t tolerance,
                      const char* mode) {
  Guard("IPLFloodFill Excpt",
        [&] { processing::tools::FloodFill(r, g, b, x, y, tolerance, mode); });
}

void CRV_ColorRGBA32FromFloodMask(uint8_t* buf, const uint8_t* flood, int32_t r, int32_t g,
                                  int32_t b, int32_t a) {
  Guard("ColorRGBA32FromFloodMask Excpt",
        [&] { processing::tools::ColorRGBA32FromFloodMask(buf, flood, r, g, b, a); });
}

void CRV_IPLRectangle(int32_t r, int32_t g, int32_t b, int32_t x1, int32_t y1, int32_t x2,
                      int32_t y2, int32_t opacityPercent) {
  Guard("IPLRectangle Excpt",
        [&] { processing::tools::Rectangle(r, g, b, x1, y1, x2, y2, opacityPercent); });
}

void CRV_IPLEllipse(int32_t r, int32_t g, int32_t b, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                    int32_t opacityPercent) {
  Guard("IPLEllipse Excpt",
        [&] { processing::tools::Ellipse(r, g, b, x1, y1, x2, y2, opacityPercent); });
}

void CRV_IPLGradient(int32_t r1, int32_t g1, int32_t b1, int32_t r2, int32_t g2, int32_t b2,
                     int32_t r3, int32_t g3, int32_t b3, int32_t r4, int32_t g4, int32_t b4,
                     int32_t count, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                     const char* type) {
  Guard("IPLGradient Excpt", [&] {
    const uint8_t colours[4][3] = {{uint8_t(r1), uint8_t(g1), uint8_t(b1)},
                                   {uint8_t(r2), uint8_t(g2), uint8_t(b2)},
                                   {uint8_t(r3), uint8_t(g3), uint8_t(b3)},
                                   {uint8_t(r4), uint8_t(g4), uint8_t(b4)}};
    processing::tools::Gradient(colours, count, x1, y1, x2, y2, type);
  });
}

void CRV_IPLMaskEllipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t percent,
                        int32_t blackOnly, const char* op) {
  Guard("IPLMaskEllipse Excpt",
        [&] { processing::tools::MaskEllipse(x1, y1, x2, y2, percent, blackOnly, op); });
}

void CRV_IPLMaskRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t percent,
                          int32_t blackOnly, const char* op) {
  Guard("IPLMaskRectangle Excpt",
        [&] { processing::tools::MaskRectangle(x1, y1, x2, y2, percent, blackOnly, op); });
}

void CRV_IPLMaskWand(int32_t x, int32_t y, int32_t tolerance, int32_t percent, const char* mode) {
  Guard("IPLMaskWand Excpt", [&] { processing::tools::MaskWand(x, y, tolerance, percent, mode); });
}

void CRV_IPLPan(int32_t dx, int32_t dy, int32_t wrapMode, int32_t r, int32_t g, int32_t b,
                int32_t a, int32_t applyMask) {
  Guard("IPLPan Excpt", [&] { processing::tools::Pan(dx, dy, wrapMode, r, g, b, a, applyMask); });
}

}  // extern "C"
