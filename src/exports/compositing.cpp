// Blending and merging.
#include "compositing/fixed_point.h"
#include "compositing/merge.h"
#include "compositing/merge_pixel.h"
#include "compositing/settings.h"
#include "corvane.h"
#include "exports/guard.h"

using namespace crv;
using crv::exports::Guard;

extern "C" {

void CRV_MergePixel(int32_t* dR, int32_t* dG, int32_t* dB, int32_t* dA, int32_t sR, int32_t sG,
                    int32_t sB, int32_t sA, int32_t mode, int32_t opacity, int32_t alphaLocked) {
  // All four destination pointers are both read and written, so a single null one makes the call
  // do nothing.
  if (dR == nullptr || dG == nullptr || dB == nullptr || dA == nullptr) return;
  Guard("CRV_MergePixel Excpt", [&] {
    using compositing::Channel16;
    // Works on local copies, and the caller's values are replaced only after MergePixel has
    // returned. If it throws, the destination stays as it was, with no half-written colour.
    uint32_t r = Channel16(*dR), g = Channel16(*dG), b = Channel16(*dB), a = Channel16(*dA);
    compositing::MergePixel(r, g, b, a, Channel16(sR), Channel16(sG), Channel16(sB), Channel16(sA),
                            mode, opacity, alphaLocked != 0);
    *dR = int32_t(r), *dG = int32_t(g), *dB = int32_t(b), *dA = int32_t(a);
  });
}

void CRV_SetAlphaLumHighlightStrength(float x) { compositing::SetAlphaLumHighlightStrength(x); }

void CRV_SetAlphaLumHighlightTransparent(float x) {
  compositing::SetAlphaLumHighlightTransparent(x);
}

void CRV_SetAlphaSmoothLum4Values(int32_t low, int32_t high, int32_t knee, float strength) {
  compositing::SetAlphaSmoothLum4Values(low, high, knee, strength);
}

void CRV_MergeLayer(int32_t from, int32_t to) {
  Guard("CRV_MergeLayer Excpt", [&] { compositing::MergeLayer(from, to); });
}

// The output pointer comes before the rectangle, and no row stride is passed, so the caller cannot
// choose the row spacing of out. The Guard label is the same as that of CRV_MergeLayerInto.
void CRV_MergeLayerIntoRect(int32_t layer, uint16_t* out, int32_t x, int32_t y, int32_t width,
                            int32_t height) {
  Guard("CRV_MergeRGBA64 Excpt",
        [&] { compositing::MergeLayerIntoRect(layer, out, x, y, width, height); });
}

void CRV_MergeLayerInto(int32_t layer, uint16_t* out) {
  Guard("CRV_MergeRGBA64 Excpt", [&] { compositing::MergeLayerInto(layer, out); });
}

void CRV_MergeRect(uint16_t* out, int32_t x, int32_t y, int32_t width, int32_t height) {
  Guard("CRV_MergeRect Excpt", [&] { compositing::MergeRect(out, x, y, width, height); });
}

void CRV_Merge(uint16_t* out) {
  Guard("CRV_Merge Excpt", [&] { compositing::Merge(out); });
}

void CRV_MergePaintLayer(int32_t layer) {
  Guard("CRV_MergePaintLayer Excpt", [&] { compositing::MergePaintLayer(layer); });
}

// The source carries no dimensions; its size has to agree with what the merge routine assumes.
void CRV_MergeRGBA32Layer(const uint8_t* src, int32_t layer, int32_t mode, int32_t opacity) {
  Guard("CRV_MergeRGBA32Layer Excpt",
        [&] { compositing::MergeRGBA32Layer(src, layer, mode, opacity); });
}

void CRV_SetMixMode(int32_t type, int32_t amount) { compositing::SetMixMode(type, amount); }

// The renderer treats any nonzero tracing mode as on, but still shows the tracing image only while
// its width and height equal the page's.
void CRV_SetTracingMode(int32_t flag) { compositing::SetTracingMode(flag); }

}  // extern "C"
