/*
 * Carries pixels from the current layer into the page's processing buffers, through a recipe's
 * step, and back through the selection. The 32-bit pipelines share one source and one destination
 * buffer, so each fills the source itself, and a step that changes it leaves it changed for
 * whoever reads it next. RunNative and RunEffect are the bare steps: they neither load nor write
 * the layer, which their callers do around them. Rgb24 allocates and frees its 24-bit buffers
 * around each call.
 */
#include "processing/catalogue/pipelines.h"

#include <cstring>

#include "compositing/merge.h"
#include "core/alloc.h"
#include "core/engine_state.h"
#include "core/layers.h"
#include "core/transfer.h"
#include "platform/effects/effects.h"
#include "platform/effects/isl.h"
#include "platform/imaging/channels.h"
#include "processing/adjust.h"
#include "processing/buffers.h"

namespace crv::processing::catalogue {
namespace {

ProcessingState& P() { return Engine().processing; }

bool generalAlphaPassForTesting = false;

// An effect that moves every byte alike and apart gives the same bytes
// whatever order they come in, and moves byte 3 exactly as it would move the
// alpha plane carried in byte 0: the reorders and the alpha's own pass can go.
bool MovesBytesAlike(int32_t id) {
  // An unknown id counts as not alike and so takes the general path.
  const platform::effects::EffectSpec* effect = platform::effects::FindEffect(id);
  return effect != nullptr && effect->bytesAlike && !generalAlphaPassForTesting;
}

void FreeBuffers24() {
  FreeBuffer(P().source24);
  FreeBuffer(P().destination24);
}

}  // namespace

uint8_t* Src32() { return PageBuffer(P().source32, 4); }
uint8_t* Dst32() { return PageBuffer(P().destination32, 4); }
uint8_t* Src24() { return PageBuffer(P().source24, 3); }
uint8_t* Dst24() { return PageBuffer(P().destination24, 3); }
int32_t PageW() { return Engine().core.pageWidth; }
int32_t PageH() { return Engine().core.pageHeight; }
// Widened before the multiplication, so the product is formed in 64 bits.
int64_t PagePixels() { return int64_t(PageW()) * PageH(); }

void Refresh() { UpdateSrcBuffer32(); }

void ReadLayerIntoSrc() {
  if (uint8_t* s = Src32()) core::GetRGBA32(s, PageW() * 4);
}

void WriteThroughSelection(const uint8_t* rgba32) {
  if (rgba32 != nullptr) core::LoadRGBA32(rgba32, PageW() * 4, true);
}

void CopyDstToSrc() {
  uint8_t *s = Src32(), *d = Dst32();
  if (s != nullptr && d != nullptr) std::memcpy(s, d, size_t(PagePixels()) * 4);
}

void Premultiply(uint8_t* rgba32) { AdjustRGBA32PreFilter(rgba32, PageW(), PageH()); }
void Unpremultiply(uint8_t* rgba32) { AdjustRGBA32PostFilter(rgba32, PageW(), PageH()); }

// A size of 0 or less, or a failed allocation, leaves the pointer null and the object false in a
// test. EffectAlphaPass passes 0 when it needs no plane.
TempBuffer::TempBuffer(int64_t bytes) {
  if (bytes <= 0) return;
  data_ = core::x_NewCharUndoReduce(bytes);
  if (data_ != nullptr) std::memset(data_, 0, size_t(bytes));
}

TempBuffer::~TempBuffer() { core::FreeBlock(data_); }

native::NativeArgs AllArgs(const FilterCall& c) {
  native::NativeArgs a;
  a.seed = c.seed;
  for (int i = 0; i < 6; ++i) a.s[i] = c.s[i], a.f[i] = c.f[i];
  a.option = c.option;
  a.variant = c.variant;
  a.r = c.r, a.g = c.g, a.b = c.b;
  return a;
}

native::NativeArgs Values(const NativeValues& v) {
  native::NativeArgs a;
  a.inPlace = v.inPlace;
  for (int i = 0; i < 6; ++i) a.s[i] = v.s[i];
  a.option = v.option;
  return a;
}

void RunNative(const char* name, const native::NativeArgs& args) {
  native::SetNativeFilterParams(name, args);
}

bool InPlace(const BufferCall& call) {
  ReadLayerIntoSrc();
  uint8_t* s = Src32();
  if (s == nullptr || !call(s)) return false;
  WriteThroughSelection(s);
  return true;
}

// Premultiply works on the shared source itself, so without colourOnly the source stays
// premultiplied afterwards, also when the call fails. Refill it before reading it as plain colour.
bool SrcToDst(const SrcDstCall& call, bool colourOnly) {
  Refresh();
  uint8_t *s = Src32(), *d = Dst32();
  if (s == nullptr || d == nullptr) return false;
  if (!colourOnly) Premultiply(s);
  if (!call(s, d)) return false;
  if (!colourOnly) Unpremultiply(d);
  WriteThroughSelection(d);
  return true;
}

bool Wand(platform::magick::WandFilter filter, const platform::magick::WandFilterArgs& args) {
  Refresh();
  uint8_t *s = Src32(), *d = Dst32();
  if (s == nullptr || d == nullptr) return false;
  if (!platform::magick::FilterRGBA32(s, d, PageW(), PageH(), filter, args).ok()) return false;
  WriteThroughSelection(d);
  return true;
}

// Both buffers must exist even when the call works in place on the source. They are freed on
// success and failure alike, so a call must not keep either pointer.
bool Rgb24(const SrcDstCall& call, bool inPlaceOnSource) {
  AllocSrcBuffer24();
  AllocDstBuffer24();
  uint8_t *s = Src24(), *d = Dst24();
  bool done = false;
  if (s != nullptr && d != nullptr && call(s, inPlaceOnSource ? s : d)) {
    core::LoadRGB24(inPlaceOnSource ? s : d, PageW() * 3, true);
    done = true;
  }
  FreeBuffers24();
  return done;
}

// RunNative reports nothing back, so true means that the buffers were there and the write was
// reached, not that the filter succeeded.
bool Native(const char* name, const native::NativeArgs& args, bool premultiply) {
  Refresh();
  uint8_t *s = Src32(), *d = Dst32();
  if (s == nullptr || d == nullptr) return false;
  if (premultiply) Premultiply(s);
  RunNative(name, args);
  if (premultiply) Unpremultiply(d);
  WriteThroughSelection(d);
  return true;
}

// Works on whatever the source holds at the time, so the caller fills it first and writes it
// afterwards. A failed Initialize or AddEffect returns before the first reorder, which leaves the
// byte order as it was.
bool RunEffect(int32_t id, EffectValues values, bool reorder) {
  uint8_t* s = Src32();
  if (s == nullptr) return false;
  platform::effects::IslSession isl;
  if (!isl.Initialize() || !isl.AddEffect(id)) return false;
  for (const EffectValue& v : values) isl.SetEffectValue(v.slot, v.value);
  reorder = reorder && !MovesBytesAlike(id);
  if (reorder) platform::imaging::ReorderRGBABGRA(s, PagePixels());
  const bool ok = isl.ExecuteScriptOnImage(s, PageW(), PageH());
  // Back to R, G, B, A whatever the run did: later steps read the source.
  if (reorder) platform::imaging::ReorderRGBABGRA(s, PagePixels());
  return ok;
}

bool Effect(int32_t id, EffectValues values) {
  ReadLayerIntoSrc();
  if (!RunEffect(id, values)) return false;
  WriteThroughSelection(Src32());
  return true;
}

void SetGeneralAlphaPassForTesting(bool general) { generalAlphaPassForTesting = general; }

// A pixel (10, 20, 30, 200) shows the two-pass path: pass 1 puts 200 in byte 0 and keeps the plane
// as the effect moved it; pass 2 starts again from the layer, moves 10, 20, 30 and then takes byte
// 3 from that plane. The layer is written only after the last run has succeeded.
bool EffectAlphaPass(int32_t id, EffectValues values, AlphaPassFill fill) {
  const auto fillSource = [&] {
    if (fill == AlphaPassFill::kPremultiplied)
      Refresh();
    else
      ReadLayerIntoSrc();
  };
  const bool premultiplied = fill == AlphaPassFill::kPremultiplied;
  // Bytes that move alike and apart: byte 3 carries the alpha through the
  // colours' pass exactly as its own pass would move it.
  const bool ownAlphaPass = !MovesBytesAlike(id);
  const int64_t n = PagePixels();
  TempBuffer alpha(ownAlphaPass ? n : 0);
  if (ownAlphaPass) {
    if (!alpha) return false;
    // Pass 1: the alpha plane rides in byte 0 and comes back moved.
    fillSource();
    uint8_t* s = Src32();
    if (s == nullptr) return false;
    platform::imaging::SplitChannel(s, n, 4, 3, alpha.get());
    const uint8_t* asRed[4] = {alpha.get(), nullptr, nullptr, nullptr};
    platform::imaging::CombineChannels(s, n, 4, asRed);
    if (!RunEffect(id, values, false)) return false;
    platform::imaging::SplitChannel(s, n, 4, 0, alpha.get());
  }
  // Pass 2: the colours, then the moved alpha.
  fillSource();
  uint8_t* s = Src32();
  if (s == nullptr) return false;
  // Only this pass premultiplies, as pass 1 uses nothing but the alpha.
  if (premultiplied) Premultiply(s);
  if (!RunEffect(id, values, false)) return false;
  if (ownAlphaPass) {
    const uint8_t* asAlpha[4] = {nullptr, nullptr, nullptr, alpha.get()};
    platform::imaging::CombineChannels(s, n, 4, asAlpha);
  }
  // Has to come after the alpha's return: the colours must be divided by the alpha that moved with
  // them, and after two passes byte 3 holds it only from here on.
  if (premultiplied) Unpremultiply(s);
  WriteThroughSelection(s);
  return true;
}

bool Merge(uint8_t* result, int32_t mode, int32_t opacity) {
  core::LayerSlot* layer = core::PageSlot(Engine().core.currentLayerIndex);
  if (result == nullptr || layer == nullptr) return false;
  // Weights result in place, so the caller's buffer no longer holds the plain output after a
  // merge.
  AdjustRGBA32ByMaskAndTexture(result, PageW(), PageH());
  return compositing::MergeRGBA32Into(result, layer->pixels, mode, 0, opacity,
                                      layer->alphaLocked != 0);
}

}  // namespace crv::processing::catalogue
