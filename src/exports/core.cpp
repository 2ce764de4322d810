// Page lifecycle, memory, errors, seed, start directory, layers, extensions.
#include <cstring>

#include "core/alloc.h"
#include "core/engine_state.h"
#include "core/layers.h"
#include "core/merge_modes.h"
#include "core/page.h"
#include "corvane.h"
#include "display/window.h"
#include "exports/guard.h"

using namespace crv;
using crv::exports::Guard;

extern "C" {

// The last parameter has no name and is ignored. It remains part of the exported signature, so
// removing it would change the call for every host; CRV_NewSize has the same one.
void CRV_CreateImage(void* hostWindow, int32_t width, int32_t height, int32_t maxBrushSize,
                     int32_t) {
  Guard("CreateImage Excpt", [&] { core::CreateImage(hostWindow, width, height, maxBrushSize); });
}

void CRV_NewSize(void* hostWindow, int32_t width, int32_t height, int32_t maxBrushSize, int32_t) {
  Guard("NewSize Excpt", [&] { core::NewSize(hostWindow, width, height, maxBrushSize); });
}

void CRV_DeleteImage(void) {
  Guard("DeleteImage Excpt", [] { core::DeleteImage(); });
}

void* CRV_Alloc(int32_t size) {
  // The cast gives the fallback the type void*; a bare nullptr has a type of its own, which
  // differs from the function's return type. The caller has to check for null.
  return Guard("Alloc Excpt", static_cast<void*>(nullptr),
               [&] { return core::AllocWithUndoReduce(size); });
}

void CRV_Free(void* block) {
  Guard("Free Excpt", [&] { core::FreeBlock(block); });
}

void CRV_Memcpy(void* dst, const void* src, int32_t count) {
  Guard("Memcpy Excpt", [&] {
    // memmove keeps overlapping blocks correct. The count is tested before the cast because a
    // negative one would turn into a huge size_t; null pointers and counts of zero or less copy
    // nothing.
    if (dst != nullptr && src != nullptr && count > 0) std::memmove(dst, src, size_t(count));
  });
}

// Hands back the pointer it was given without looking at the memory, so null comes back as null.
void* BankAdrs(void* block) { return block; }

float CRV_Floor(float x) { return core::Floor(x); }

void CRV_SetLastError(const char* text) { core::SetLastError(text); }

const char* CRV_GetLastError(void) { return core::GetLastError(); }

void CRV_SetRandomSeed(int32_t seed) { core::SetRandomSeed(seed); }

void CRV_SetStartDir(const char* path) { core::SetStartDir(path); }

// Reading clears the flag: several changes between two calls are reported as a single 1, and the
// next call returns 0 unless another change came in. The host should therefore poll it from one
// place.
int32_t CRV_IsDisplayChanged(void) { return display::TakeDisplayChanged(); }

int32_t CRV_CreateLayer(int32_t index, int32_t width, int32_t height) {
  return Guard("CreateLayer Excpt", 0,
               [&] { return core::CreateLayer(index, width, height) ? 1 : 0; });
}

void CRV_DeleteLayer(int32_t index) {
  Guard("DeleteLayer Excpt", [&] { core::DeleteLayer(index); });
}

void CRV_SwapLayers(int32_t a, int32_t b) {
  Guard("SwapLayers Excpt", [&] { core::SwapLayers(a, b); });
}

void CRV_SetLayer(int32_t index) {
  Guard("SetLayer Excpt", [&] { core::SetLayer(index); });
}

// Despite the name, this is the index of the current layer; the number of layers comes from
// CRV_GetLayerCount.
int32_t CRV_GetLayerNum(void) { return Engine().core.currentLayerIndex; }

int32_t CRV_GetLayerCount(void) { return core::GetLayerCount(); }

void CRV_SetLayerOptions(int32_t index, int32_t visible, int32_t alphaLocked,
                         int32_t opacityPercent, const char* modeName) {
  Guard("SetLayerOptions Excpt",
        [&] { core::SetLayerOptions(index, visible, alphaLocked, opacityPercent, modeName); });
}

void CRV_SetAlphaLayerOpacity(int32_t percent) { core::SetAlphaLayerOpacity(percent); }

void CRV_GetLayerData(void* dst, int32_t index) {
  Guard("GetLayerData Excpt", [&] { core::GetLayerData(dst, index); });
}

void CRV_SetLayerData(const void* src, int32_t index) {
  Guard("SetLayerData Excpt", [&] { core::SetLayerData(src, index); });
}

void CRV_CopyLayerData(int32_t from, int32_t to) {
  Guard("CopyLayerData Excpt", [&] { core::CopyLayerData(from, to); });
}

// The fallback 0 is also an ordinary result, so a caller cannot tell a failed test from a genuine
// 0. The same holds for CRV_IsSingleColor.
int32_t CRV_IsLayerTransparent(int32_t index) {
  return Guard("IsLayerTransparent Excpt", 0, [&] { return core::IsLayerTransparent(index); });
}

int32_t CRV_IsSingleColor(int32_t index) {
  return Guard("IsSingleColor Excpt", 0, [&] { return core::IsSingleColor(index); });
}

// Each output pointer is optional, so a host can ask for just the edges it needs by passing null
// for the others.
static void WriteExtents(const core::Extents& e, int32_t* left, int32_t* top, int32_t* right,
                         int32_t* bottom) {
  if (left) *left = e.left;
  if (top) *top = e.top;
  if (right) *right = e.right;
  if (bottom) *bottom = e.bottom;
}

void CRV_FindDataExtentsLayer(int32_t index, int32_t* left, int32_t* top, int32_t* right,
                              int32_t* bottom) {
  Guard("FindDataExtentsLayer Excpt", [&] {
    core::Extents e;
    // When the search reports nothing found, the caller's variables are left untouched, so the
    // host must set them beforehand to recognise that case. CRV_FindDataExtentsLayerEX follows the
    // same rule.
    if (core::FindDataExtentsLayer(index, e)) WriteExtents(e, left, top, right, bottom);
  });
}

void CRV_FindDataExtentsLayerEX(int32_t index, int32_t* left, int32_t* top, int32_t* right,
                                int32_t* bottom) {
  Guard("FindDataExtentsLayerEX Excpt", [&] {
    core::Extents e;
    if (core::FindDataExtentsLayerEX(index, e)) WriteExtents(e, left, top, right, bottom);
  });
}

int32_t CRV_CreatePaintLayer(int32_t opacityPercent, int32_t strengthPercent,
                             const char* modeName) {
  return Guard("CreatePaintLayer Excpt", 0,
               [&] { return core::CreatePaintLayer(opacityPercent, strengthPercent, modeName); });
}

// The core routine returns nothing, so 1 only says that it ran to its end without throwing;
// otherwise the fallback 0 comes back.
int32_t CRV_ClearPaintLayer(void) {
  return Guard("ClearPaintLayer Excpt", 0, [] {
    core::ClearPaintLayer();
    return 1;
  });
}

// Uses the same Guard label as CRV_ClearPaintLayer but returns nothing, so the host gets no sign
// of success.
void CRV_ClearPaintLayer_old(void) {
  Guard("ClearPaintLayer Excpt", [] { core::ClearPaintLayer_old(); });
}

void CRV_DeletePaintLayer(void) {
  Guard("DeletePaintLayer Excpt", [] { core::DeletePaintLayer(); });
}

void CRV_SetPaintLayerExtents(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  core::SetPaintLayerExtents(left, top, right, bottom);
}

void CRV_SwapPaintLayer(int32_t index) {
  Guard("SwapPaintLayer Excpt", [&] { core::SwapPaintLayer(index); });
}

int32_t CRV_GetVersion(void) {
  // Packs the version into one decimal number: 2.3.4 becomes 20304. Minor and patch must stay
  // below 100 for numbers to remain unique and ordered, since 1.100.0 would give 20000, the same
  // as 2.0.0.
  return CORVANE_VERSION_MAJOR * 10000 + CORVANE_VERSION_MINOR * 100 + CORVANE_VERSION_PATCH;
}

// The count goes to the engine's one shared pool, so it applies to the whole engine and not to a
// single page or call.
void CRV_SetThreadCount(int32_t threads) {
  Guard("SetThreadCount Excpt", [&] { Engine().core.pool.SetThreadCount(threads); });
}

int32_t CRV_GetThreadCount(void) { return Engine().core.pool.ThreadCount(); }

const char* CRV_GetMergeModeName(int32_t mode) { return core::MergeModeName(mode); }

}  // extern "C"
