// Processing buffers and geometry; native filters and filter adjustments.
#include "core/engine_state.h"
#include "core/errors.h"
#include "corvane.h"
#include "exports/guard.h"
#include "platform/magick/magick.h"
#include "processing/adjust.h"
#include "processing/buffers.h"
#include "processing/page_geometry.h"

using namespace crv;
using crv::exports::Guard;

namespace {

// Gives C callers the processing buffers, the page geometry and the adjustments made around
// filters. The buffers live in the engine's shared processing state, reached through this helper,
// so an allocation in one call is there for later calls until it is freed. Buffer and adjustment
// calls run inside Guard; geometry calls go through a wrapper that also reports a refusal. Since
// these exports return nothing, failures are visible through the last error alone.
processing::ProcessingState& P() { return Engine().processing; }

// Geometry refuses bad arguments by returning false: the export's text then
// records the refusal, as an exception would.
template <class F>
void Geometry(const char* text, F&& body) {
  // An exception from the body is caught here and gives the same text as a refusal, so callers
  // can't tell the two apart.
  Guard(text, [&] {
    // Success writes nothing at this level: a text left by an earlier failure is not cleared here.
    if (!body()) core::SetLastError(text);
  });
}

}  // namespace

extern "C" {

void CRV_IPLInit(int32_t) {
  // The argument is unused. An exception during the start ends here as a last error, so the caller
  // has to check that before relying on the library.
  Guard("IPLInit Excpt", [] { platform::magick::Start(); });
}

// The wand environment stays up until the library unloads: it cannot be
// started again in the same process once terminated.
void CRV_IPLExit(void) {}

void CRV_IPLAllocSrcBuffer32(void) {
  Guard("IPLAllocSrcBuffer32 Excpt", [] { processing::AllocSrcBuffer32(); });
}

void CRV_IPLFreeSrcBuffer32(void) {
  // FreeBuffer is given the field of the shared state itself, so each free export differs just in
  // the field it names. Pointers that a caller still holds into that buffer must not be used
  // afterwards.
  Guard("IPLFreeSrcBuffer32 Excpt", [] { processing::FreeBuffer(P().source32); });
}

void CRV_IPLUpdateSrcBuffer32(void) {
  Guard("IPLUpdateSrcBuffer32 Excpt", [] { processing::UpdateSrcBuffer32(); });
}

// Just a pointer is passed, so the image must have the dimensions that the processing code expects
// for this buffer.
void CRV_IPLSetSrcBuffer32(const uint8_t* image) {
  Guard("IPLSetSrcBuffer32 Excpt", [&] { processing::SetSrcBuffer32(image); });
}

// Takes no pointer: it works on buffers the engine already holds, so the source has to be in place
// before the call.
void CRV_ApplyMaskToAlpha_IPLSrcRGBA(void) {
  Guard("ApplyMaskToAlpha_IPLSrcRGBA Excpt", [] { processing::ApplyMaskToAlphaSrc(); });
}

void CRV_IPLAllocDstBuffer32(void) {
  Guard("IPLAllocDstBuffer32 Excpt", [] { processing::AllocDstBuffer32(); });
}

void CRV_IPLSetDstBuffer32(const uint8_t* image) {
  Guard("IPLSetDstBuffer32 Excpt", [&] { processing::SetDstBuffer32(image); });
}

void CRV_IPLFreeDstBuffer32(void) {
  Guard("IPLFreeDstBuffer32 Excpt", [] { processing::FreeBuffer(P().destination32); });
}

void CRV_IPLAllocSrcBuffer24(void) {
  Guard("IPLAllocSrcBuffer24 Excpt", [] { processing::AllocSrcBuffer24(); });
}

void CRV_IPLFreeSrcBuffer24(void) {
  Guard("IPLFreeSrcBuffer24 Excpt", [] { processing::FreeBuffer(P().source24); });
}

void CRV_IPLAllocDstBuffer24(void) {
  Guard("IPLAllocDstBuffer24 Excpt", [] { processing::AllocDstBuffer24(); });
}

void CRV_IPLFreeDstBuffer24(void) {
  Guard("IPLFreeDstBuffer24 Excpt", [] { processing::FreeBuffer(P().destination24); });
}

void CRV_ToolAllocSrcBuffer32(void) {
  Guard("ToolAllocSrcBuffer32 Excpt", [] { processing::ToolAllocSrcBuffer32(); });
}

// The tool buffers are separate fields from source32 and destination32, so freeing one pair leaves
// the other alone.
void CRV_ToolFreeSrcBuffer32(void) {
  Guard("ToolFreeSrcBuffer32 Excpt", [] { processing::FreeBuffer(P().toolSource32); });
}

void CRV_ToolAllocDstBuffer32(void) {
  Guard("ToolAllocDstBuffer32 Excpt", [] { processing::ToolAllocDstBuffer32(); });
}

void CRV_ToolFreeDstBuffer32(void) {
  Guard("ToolFreeDstBuffer32 Excpt", [] { processing::FreeBuffer(P().toolDestination32); });
}

// Work buffers are picked by index, and the index is passed on unchecked. The matching free has to
// use the same index, while CRV_IPLFreeAllWrkBuffer32 needs none.
void CRV_IPLAllocWrkBuffer(int32_t index) {
  Guard("IPLAllocWrkBuffer32 Excpt", [&] { processing::AllocWrkBuffer(index); });
}

void CRV_IPLFreeWrkBuffer32(int32_t index) {
  Guard("IPLFreeWrkBuffer32 Excpt", [&] { processing::FreeWrkBuffer(index); });
}

void CRV_IPLFreeAllWrkBuffer32(void) {
  Guard("IPLFreeAllWrkBuffer32 Excpt", [] { processing::FreeAllWrkBuffers(); });
}

// The filter is chosen by name and passed on as a string. A false result from Resize is recorded
// as a failure, so callers should check the last error before assuming the new size.
void CRV_IPLResize(int32_t newWidth, int32_t newHeight, const char* filterName) {
  Geometry("IPLResize Excpt", [&] { return processing::Resize(newWidth, newHeight, filterName); });
}

// The three colour values follow the anchor string and go on as full integers, with no clamping
// here.
void CRV_IPLResizePage(int32_t newWidth, int32_t newHeight, const char* anchor, int32_t r,
                       int32_t g, int32_t b) {
  Geometry("IPLResizePage Excpt",
           [&] { return processing::ResizePage(newWidth, newHeight, anchor, r, g, b); });
}

// The third argument is ignored. The failure text is the same as for CRV_IPLResize, so the last
// error does not tell which of the two failed.
void CRV_IPLSeamCarvingRGBA(int32_t newWidth, int32_t newHeight, int32_t) {
  Geometry("IPLResize Excpt", [&] { return processing::SeamCarve(newWidth, newHeight); });
}

// Takes the four edges, not a size: a crop from 10 to 110 is passed as left 10 and right 110, not
// as width 100.
void CRV_IPLCrop(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  Geometry("IPLCrop Excpt", [&] { return processing::Crop(left, top, right, bottom); });
}

// The rotations and flips have no arguments to get wrong, yet still go through Geometry because
// the operations themselves can return false.
void CRV_IPLRotateLeft(void) {
  Geometry("IPLRotateLeft Excpt", [] { return processing::RotateLeft(); });
}

void CRV_IPLRotateRight(void) {
  Geometry("IPLRotateRight Excpt", [] { return processing::RotateRight(); });
}

void CRV_IPLFlipHorizontal(void) {
  Geometry("IPLFlipHorizontal Excpt", [] { return processing::FlipHorizontal(); });
}

void CRV_IPLFlipVertical(void) {
  Geometry("IPLVlipVertical Excpt", [] { return processing::FlipVertical(); });
}

void CRV_AdjustRGBA32PreFilter(uint8_t* buffer, int32_t width, int32_t height) {
  Guard("AdjustRGBA32PreFilter Excpt",
        [&] { processing::AdjustRGBA32PreFilter(buffer, width, height); });
}

void CRV_AdjustRGBA32PostFilter(uint8_t* buffer, int32_t width, int32_t height) {
  Guard("AdjustRGBA32PostFilter Excpt",
        [&] { processing::AdjustRGBA32PostFilter(buffer, width, height); });
}

// Same shape as the 32-bit version, but the buffer holds 16-bit values: at four channels a pixel
// takes 8 bytes instead of 4.
void CRV_AdjustRGBA64PreFilter(uint16_t* buffer, int32_t width, int32_t height) {
  Guard("AdjustRGBA64PreFilter Excpt",
        [&] { processing::AdjustRGBA64PreFilter(buffer, width, height); });
}

void CRV_AdjustRGBA64PostFilter(uint16_t* buffer, int32_t width, int32_t height) {
  Guard("AdjustRGBA64PostFilter Excpt",
        [&] { processing::AdjustRGBA64PostFilter(buffer, width, height); });
}

// Has no width or height, unlike the pre-filter and post-filter calls, so the buffer must match
// the size the processing code assumes.
void CRV_AdjustRGBA32ForAlphaComp(int32_t flag, uint8_t* buffer) {
  Guard("AdjustRGBA32ForAlphaComp Excpt",
        [&] { processing::AdjustRGBA32ForAlphaComp(flag, buffer); });
}

void CRV_AdjustRGBA32ByMaskAndTexture(uint8_t* buffer, int32_t width, int32_t height) {
  Guard("AdjustRGBA32ByMaskAndTexture Excpt",
        [&] { processing::AdjustRGBA32ByMaskAndTexture(buffer, width, height); });
}

// The order is left, top, width, height. No stride is passed, so the caller must know whether
// buffer holds the rectangle alone or the full image before changing the layout.
void CRV_AdjustRGBA32RectByMaskAndTexture(uint8_t* buffer, int32_t left, int32_t top, int32_t width,
                                          int32_t height) {
  Guard("AdjustRGBA32RectByMaskAndTexture Excpt",
        [&] { processing::AdjustRGBA32RectByMaskAndTexture(buffer, left, top, width, height); });
}

}  // extern "C"
