// Brush: dabs and blend buffers.
#include "brush/dab.h"

#include "brush/blend_buffers.h"
#include "corvane.h"
#include "exports/guard.h"

using namespace crv;
using crv::exports::Guard;

extern "C" {

// The dab runs its large squares on the row pool, whose threads may fail to start.
void CRV_DrawDabGrit(int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue) {
  // The lambda captures the arguments by reference, which holds because Guard runs it before
  // returning. If the dab throws, this text becomes the last error and the call just returns, so a
  // caller learns of the failure from the text alone.
  Guard("DrawDabGrit Excpt", [&] { brush::DrawDabGrit(x, y, red, green, blue); });
}
void CRV_DrawDabGritMask(int32_t x, int32_t y) { brush::DrawDabGritMask(x, y); }

void CRV_SetBlendBufferCount(int32_t count) {
  Guard("SetBlendBufferCount Excpt", [&] { brush::SetBlendBufferCount(count); });
}
void CRV_SelectBlendBuffer(int32_t index) { brush::SelectBlendBuffer(index); }

// The one copy from a fixed source that lets the caller choose transparentFlag; the layer,
// under-layer, history and trace copies pass 0.
void CRV_CopyBlendBufferSurface(int32_t x, int32_t y, int32_t colourShare,
                                int32_t transparentFlag) {
  brush::DoCopyBlendBuffer(x, y, brush::SurfacePixels(), colourShare, transparentFlag);
}
void CRV_CopyBlendBufferLayer(int32_t layerIndex, int32_t x, int32_t y, int32_t colourShare) {
  // The index goes on as given, with no range check at this level.
  brush::DoCopyBlendBuffer(x, y, brush::LayerPixels(layerIndex), colourShare, 0);
}
void CRV_CopyBlendBufferUnderLayer(int32_t x, int32_t y, int32_t colourShare) {
  // Reads HistoryPixels, as CRV_CopyBlendBufferHistory does, so equal arguments give the same
  // brush call.
  brush::DoCopyBlendBuffer(x, y, brush::HistoryPixels(), colourShare, 0);
}
void CRV_CopyBlendBufferHistory(int32_t x, int32_t y, int32_t colourShare) {
  brush::DoCopyBlendBuffer(x, y, brush::HistoryPixels(), colourShare, 0);
}
void CRV_CopyBlendBufferTrace(int32_t x, int32_t y, int32_t colourShare) {
  brush::DoCopyBlendBuffer(x, y, brush::TracePixels(), colourShare, 0);
}
// The source comes without a stride or size, so it must have the layout that the same brush
// function reads from the engine's own pixel buffers.
void CRV_DoCopyBlendBuffer(int32_t x, int32_t y, const uint16_t* source, int32_t colourShare,
                           int32_t transparentFlag) {
  brush::DoCopyBlendBuffer(x, y, source, colourShare, transparentFlag);
}
void CRV_DoCopyBlendBufferMask(int32_t x, int32_t y, int32_t colourShare) {
  brush::DoCopyBlendBufferMask(x, y, colourShare);
}

// The mixes of large squares run on the row pool.
void CRV_MixBlendBufferSurface(int32_t x, int32_t y, int32_t weight) {
  // The source is fetched inside the lambda, so a throw from MixSurfacePixels is caught like one
  // from the mix itself. The surface copy takes SurfacePixels instead.
  Guard("MixBlendBuffer Excpt",
        [&] { brush::DoMixBlendBuffer(x, y, brush::MixSurfacePixels(), weight); });
}
void CRV_MixBlendBufferLayer(int32_t layerIndex, int32_t x, int32_t y, int32_t weight) {
  Guard("MixBlendBuffer Excpt",
        [&] { brush::DoMixBlendBuffer(x, y, brush::LayerPixels(layerIndex), weight); });
}
void CRV_MixBlendBufferUnderLayer(int32_t x, int32_t y, int32_t weight) {
  Guard("MixBlendBuffer Excpt",
        [&] { brush::DoMixBlendBuffer(x, y, brush::HistoryPixels(), weight); });
}
void CRV_MixBlendBufferHistory(int32_t x, int32_t y, int32_t weight) {
  Guard("MixBlendBuffer Excpt",
        [&] { brush::DoMixBlendBuffer(x, y, brush::HistoryPixels(), weight); });
}
void CRV_MixBlendBufferTrace(int32_t x, int32_t y, int32_t weight) {
  Guard("MixBlendBuffer Excpt",
        [&] { brush::DoMixBlendBuffer(x, y, brush::TracePixels(), weight); });
}
void CRV_DoMixBlendBuffer(int32_t x, int32_t y, const uint16_t* source, int32_t weight) {
  // The mix exports share this text, so the last error does not tell which source was in use.
  Guard("MixBlendBuffer Excpt", [&] { brush::DoMixBlendBuffer(x, y, source, weight); });
}

void CRV_DoColorBlendBuffer(int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue,
                            int32_t /*ignored*/, int32_t strength) {
  // The sixth argument is dropped but still has to be passed: (4, 5, 10, 20, 30, 99, 50) reaches
  // the brush as 4, 5, 10, 20, 30 and strength 50.
  brush::DoColorBlendBuffer(x, y, red, green, blue, strength);
}
void CRV_ClearBlendBuffer(void) { brush::ClearBlendBuffer(); }
// Just the last two arguments count: (1, 2, 7, 3) fills with high 7 and low 3.
void CRV_FillBlendBuffer(int32_t /*ignored*/, int32_t /*ignored*/, int32_t high, int32_t low) {
  brush::FillBlendBuffer(high, low);
}
void CRV_FilterBlendBuffer(int32_t kind, int32_t level) { brush::FilterBlendBuffer(kind, level); }

}  // extern "C"
