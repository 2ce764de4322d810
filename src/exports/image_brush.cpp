// Brush: image brushes, splines and the point warp.
#include "brush/image_brush.h"

#include "brush/point_warp.h"
#include "brush/spline.h"
#include "corvane.h"
#include "exports/guard.h"

using namespace crv;
using crv::exports::Guard;

extern "C" {

void CRV_LoadImageBrush(const char* path) {
  Guard("LoadImageBrush Excpt", [&] { brush::LoadImageBrush(path); });
}
void CRV_LoadImageBrushFromRGBA32(const uint8_t* pixels, int32_t width, int32_t height) {
  Guard("LoadImageBrushFromRGBA32 Excpt",
        [&] { brush::LoadImageBrushFromRGBA32(pixels, width, height); });
}
void CRV_LoadImageBrushArray(const char* path) {
  Guard("LoadImageBrushArray Excpt", [&] { brush::LoadImageBrushArray(path); });
}
void CRV_CopyFromImageBrushArray(float position) {
  Guard("CopyFromImageBrushArray Excpt", [&] { brush::CopyFromImageBrushArray(position); });
}
void CRV_FillImageBrush(int32_t red, int32_t green, int32_t blue) {
  Guard("FillImageBrush Excpt", [&] { brush::FillImageBrush(red, green, blue); });
}
void CRV_ColorImageBrush(int32_t red, int32_t green, int32_t blue) {
  Guard("ColorImageBrush Excpt", [&] { brush::ColorImageBrush(red, green, blue); });
}
void CRV_CopyToImageBrush(void) {
  Guard("CopyToImageBrush Excpt", [] { brush::CopyToImageBrush(); });
}
void CRV_SizeImageBrush(void) {
  Guard("SizeImageBrush Excpt", [] { brush::SizeImageBrush(); });
}
// Only the sizing step can fail; it reports as the sizing export does.
void CRV_CopyFromImageBrush(int32_t percent) {
  Guard("SizeImageBrush Excpt", [&] { brush::CopyFromImageBrush(percent); });
}
void CRV_RotateImageBrush(int32_t degrees) {
  Guard("RotateImageBrush Excpt", [&] { brush::RotateImageBrush(degrees); });
}
void CRV_CopyFromImageBrushRotate(int32_t percent) { brush::CopyFromImageBrushRotate(percent); }
void CRV_SaveImageBrush(const char* path) {
  Guard("SaveImageBrush Excpt", [&] { brush::SaveImageBrush(path); });
}

void CRV_CalcSpline3(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                     int32_t ignored) {
  (void)ignored;
  brush::CalcSpline3(x0, y0, x1, y1, x2, y2);
}
int32_t CRV_GetSplinePointCount(void) { return brush::GetSplinePointCount(); }
int32_t CRV_GetSplinePointX(int32_t index) { return brush::GetSplinePointX(index); }
int32_t CRV_GetSplinePointY(int32_t index) { return brush::GetSplinePointY(index); }

// The load into the layer runs on the row pool, whose threads may fail to start.
void CRV_WarpPointToPoint(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                          int32_t respectSelection) {
  Guard("WarpPointToPoint Excpt",
        [&] { brush::WarpPointToPoint(x1, y1, x2, y2, respectSelection != 0); });
}

}  // extern "C"
