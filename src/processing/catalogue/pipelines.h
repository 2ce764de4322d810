// The standard pipelines of the catalogue's recipes. Each reads the current
// layer through the page's 8-bit processing buffers, runs the recipe's own
// step (the "call") and writes the result back through the selection. A call
// that returns false stops its pipeline before the write; every pipeline
// returns whether it got to the end, so multi-step recipes stop there too.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>

#include "platform/magick/magick.h"
#include "processing/catalogue/filter_call.h"
#include "processing/native_filters/native_filters.h"

namespace crv::processing::catalogue {

// ---- The page's buffers and the steps between pipelines ----------------------

uint8_t* Src32();  // IPLSrcBuffer32 when it holds the page, else null
uint8_t* Dst32();
uint8_t* Src24();
uint8_t* Dst24();
int32_t PageW();
int32_t PageH();
int64_t PagePixels();

void Refresh();           // CRV_IPLUpdateSrcBuffer32
void ReadLayerIntoSrc();  // CRV_GetRGBA32(IPLSrcBuffer32, w * 4)
// CRV_LoadRGBA32(buffer, w * 4, 1): into the current layer through the selection.
void WriteThroughSelection(const uint8_t* rgba32);
void CopyDstToSrc();                  // IPLDstBuffer32 over IPLSrcBuffer32
void Premultiply(uint8_t* rgba32);    // CRV_AdjustRGBA32PreFilter on a page buffer
void Unpremultiply(uint8_t* rgba32);  // CRV_AdjustRGBA32PostFilter

// A page-sized scratch plane or image from the engine allocator, zero-filled,
// freed when it goes out of scope (so every path of a recipe frees it).
class TempBuffer {
 public:
  explicit TempBuffer(int64_t bytes);
  ~TempBuffer();
  TempBuffer(const TempBuffer&) = delete;
  TempBuffer& operator=(const TempBuffer&) = delete;
  uint8_t* get() const { return data_; }
  explicit operator bool() const { return data_ != nullptr; }

 private:
  uint8_t* data_ = nullptr;
};

// ---- Native steps --------------------------------------------------------------

// Every filter argument of the call passed through (inPlace 0).
native::NativeArgs AllArgs(const FilterCall& call);
// Only the listed values; everything else 0.
struct NativeValues {
  int32_t inPlace = 0;
  int32_t s[6] = {};
  int32_t option = 0;
};
native::NativeArgs Values(const NativeValues& v);
// RunNativeFilter on IPLSrcBuffer32 into IPLDstBuffer32 (no refresh, no write).
void RunNative(const char* name, const native::NativeArgs& args);

// ---- The pipelines ------------------------------------------------------------------

using BufferCall = std::function<bool(uint8_t* rgba32)>;
using SrcDstCall = std::function<bool(const uint8_t* src, uint8_t* dst)>;

// Read the layer into the source; call on it in place; write it.
bool InPlace(const BufferCall& call);
// Refresh; premultiply the source (unless colourOnly); call from the source
// into the destination; un-premultiply the destination; write it.
bool SrcToDst(const SrcDstCall& call, bool colourOnly = false);
// Refresh; the wand filter from the source into the destination; write it.
bool Wand(platform::magick::WandFilter filter, const platform::magick::WandFilterArgs& args);
// The 24-bit buffers (source refilled from the layer, destination allocated);
// call from source into destination, or in place on the source; write the
// result's colours through the selection; free both 24-bit buffers.
bool Rgb24(const SrcDstCall& call, bool inPlaceOnSource = false);
// Refresh; the native filter; write the destination. With premultiply the
// source is premultiplied first and the destination un-premultiplied.
bool Native(const char* name, const native::NativeArgs& args, bool premultiply = false);

struct EffectValue {
  int32_t slot, value;
};
using EffectValues = std::initializer_list<EffectValue>;
// One effect of the effect library on IPLSrcBuffer32 in place, with the
// reorders to and from B, G, R, A around it when reorder is set. The buffer
// is back in R, G, B, A order on every path. False when the library, the
// effect or its run fails.
bool RunEffect(int32_t id, EffectValues values, bool reorder = true);
// Read the layer into the source; the effect; write the source.
bool Effect(int32_t id, EffectValues values);

// How EffectAlphaPass fills the source for each pass.
enum class AlphaPassFill : uint8_t {
  kPremultiplied,  // refresh; the second pass premultiplies (and un-premultiplies after)
  kPlain,          // read the layer into the source; no alpha steps
};
// Geometric effects: the alpha travels through the effect in its own pass
// (as the red byte), then the colours move in a second pass and receive it.
// An effect that moves every byte alike and apart runs once, byte 3 carrying
// the alpha (the same bytes as the two passes).
bool EffectAlphaPass(int32_t id, EffectValues values, AlphaPassFill fill);
// Tests: always take the reorders and both passes.
void SetGeneralAlphaPassForTesting(bool general);

// Selection weight on result, then MergeRGBA32Into the current layer with the
// layer's alpha lock. False when nothing could be merged.
bool Merge(uint8_t* result, int32_t mode, int32_t opacity);

}  // namespace crv::processing::catalogue
