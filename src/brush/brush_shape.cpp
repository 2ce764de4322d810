#include "brush/brush_shape.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "brush/tip_image.h"
#include "brush/tool_settings.h"
#include "core/alloc.h"
#include "core/engine_state.h"
#include "platform/effects/effects.h"
#include "platform/effects/rotate.h"

namespace crv::brush {
namespace {

namespace fx = platform::effects;

BrushState& B() { return Engine().brush; }

// trunc(v * tipScale), keeping the low 16 bits of the product.
uint16_t Scaled(double v) {
  // With tipScale 2, v = 40000 gives 80000, which is stored as 80000 - 65536 = 14464.
  return static_cast<uint16_t>(static_cast<int64_t>(v * double(B().tool.tipScale)) & 0xFFFF);
}

// Disc value at distance d: 65535 inside ri, falling linearly over the rim
// width w to 0 at r: 65535 (w - (d - ri)) / w.
double DiscValue(double d, double w, double ri) {
  // The softness test also keeps w = 0 out of the division below. For S = 100 and softness 51, r =
  // 50, w = 10 and ri = 40, so d = 45 gives 32767.5.
  if (B().tool.edgeSoftness == 0 || d <= ri) return 65535.0;
  return std::clamp(65535.0 * (w - (d - ri)) / w, 0.0, 65535.0);
}

template <class Distance, class Store>
void Disc(Distance distance, Store store) {
  const ToolSettings& t = B().tool;
  const int32_t S = ClampedTipSize();
  const double r = S * 0.5;
  const double w = t.edgeSoftness / 255.0 * r;
  const double ri = r - w;
  for (int32_t y = 0; y < S; ++y)
    for (int32_t x = 0; x < S; ++x) {
      const double d = distance(x, y, r, S);
      // Pixels beyond r are not written, even for an inverted tip: they keep what the buffer held,
      // which is zero after the clearing in Build.
      if (d > r) continue;
      const double v = DiscValue(d, w, ri);
      store(x, y, Scaled(t.invertTip == 0 ? v : 65535.0 - v));
    }
}

bool SameAsCache(const char* tipFile, int32_t effectValue) {
  const BrushState& b = B();
  return strnlen(tipFile, kTipNameSize) < size_t(kTipNameSize) &&
         std::strcmp(tipFile, b.tipCacheName) == 0 && effectValue == b.tipCacheEffectValue;
}

void StoreCacheName(const char* tipFile) {
  // A path too long for the buffer is not remembered, so it never matches.
  char* name = B().tipCacheName;
  if (strnlen(tipFile, kTipNameSize) < size_t(kTipNameSize))
    std::strcpy(name, tipFile);
  else
    name[0] = '\0';
}

// The script path: renders the script into the cache; true when it loaded.
bool LoadScriptIntoCache(const char* tipFile) {
  BrushState& b = B();
  fx::EffectScript script;
  if (!fx::LoadEffectScript(tipFile, script)) return false;
  uint8_t header[fx::kHeaderBytes];
  fx::WriteScriptHeader(script, header);
  int32_t w, h;
  std::memcpy(&w, header + fx::kHeaderWidthOffset, 4);
  std::memcpy(&h, header + fx::kHeaderHeightOffset, 4);
  b.tipCacheImage = core::x_NewCharUndoReduce(int64_t(w) * h * 4);
  // Still true when allocation fails, so Build skips the image loader and, with no cached image,
  // draws the disc.
  if (b.tipCacheImage == nullptr) return true;
  b.tipCacheWidth = w;
  b.tipCacheHeight = h;
  fx::RenderEffectScript(script, b.tipCacheImage);
  SwapRedBlue(b.tipCacheImage, int64_t(w) * h);
  StoreCacheName(tipFile);
  return true;
}

// The image path: any readable image file.
void LoadImageIntoCache(const char* tipFile) {
  BrushState& b = B();
  RGBA32Image image;
  if (!ReadImageFileRGBA32(tipFile, image)) return;
  // The cache takes ownership here; UnloadBrushShape frees the block later.
  b.tipCacheImage = image.pixels.release();
  b.tipCacheWidth = image.width;
  b.tipCacheHeight = image.height;
  StoreCacheName(tipFile);
}

// The freshly loaded image turned by the effect value (effect 51's turn on
// premultiplied colour, so transparent pixels lend none).
void RotateCache(int32_t effectValue) {
  BrushState& b = B();
  if (fx::IsImageSizeAllowed(b.tipCacheWidth, b.tipCacheHeight)) {
    try {
      fx::RotateImage(b.tipCacheImage, b.tipCacheWidth, b.tipCacheHeight, effectValue, 100,
                      fx::RotateSampling::kPremultiplied);
    } catch (const std::bad_alloc&) {
      // The image stays as loaded.
    }
  }
  b.tipCacheEffectValue = effectValue;
}

void Build(const char* tipFile, int32_t effectValue, bool original) {
  BrushState& b = B();
  const int32_t W = Engine().core.maxBrushSize;
  if (b.tipBuffer == nullptr) return;
  std::fill_n(b.tipBuffer, int64_t(W) * W, uint16_t(0));
  auto disc = [original] { original ? BuildDiscTip_ORIGINAL() : BuildDiscTip(); };
  // A one-character path counts as no path. The cache is left alone, so a later call with the
  // earlier file can still reuse it.
  if (tipFile == nullptr || tipFile[0] == '\0' || tipFile[1] == '\0') return disc();
  try {
    // The cached pixels are already turned, so a new effect value needs a fresh load; turning them
    // again would add up the angles.
    if (b.tipCacheImage != nullptr && !SameAsCache(tipFile, effectValue)) UnloadBrushShape();
    if (b.tipCacheImage == nullptr) {
      const bool scriptLoaded = !original && LoadScriptIntoCache(tipFile);
      if (!scriptLoaded) LoadImageIntoCache(tipFile);
      if (b.tipCacheImage != nullptr) RotateCache(effectValue);
    }
    if (b.tipCacheImage == nullptr || !BuildTipFromCache(original)) disc();
  } catch (...) {
    // Never a half-built tip: the disc, then the failure goes on to be recorded.
    std::fill_n(b.tipBuffer, int64_t(W) * W, uint16_t(0));
    disc();
    throw;
  }
}

}  // namespace

// Measures from pixel centres, which keeps the disc symmetric: at S = 4 the offsets are -1.5,
// -0.5, 0.5 and 1.5.
void BuildDiscTip() {
  const int32_t W = Engine().core.maxBrushSize;
  uint16_t* tip = B().tipBuffer;
  Disc([](int32_t x, int32_t y, double r, int32_t) { return std::hypot(x + 0.5 - r, y + 0.5 - r); },
       [&](int32_t x, int32_t y, uint16_t v) { tip[int64_t(y) * W + x] = v; });
}

// At S = 4 the offsets run -2, -1, 0, 1, so the disc sits half a pixel off centre. Storing with x
// as the row changes nothing, because the distance is the same with x and y swapped.
void BuildDiscTip_ORIGINAL() {
  const int32_t W = Engine().core.maxBrushSize;
  uint16_t* tip = B().tipBuffer;
  Disc(
      [](int32_t x, int32_t y, double, int32_t S) {
        const double dx = x - S / 2, dy = y - S / 2;
        return std::sqrt(dx * dx + dy * dy);
      },
      [&](int32_t x, int32_t y, uint16_t v) { tip[int64_t(x) * W + y] = v; });
}

void SetBrushShape(const char* tipFile, int32_t effectValue) { Build(tipFile, effectValue, false); }

void SetBrushShape_ORIGINAL(const char* tipFile, int32_t effectValue) {
  Build(tipFile, effectValue, true);
}

void UnloadBrushShape() {
  BrushState& b = B();
  core::FreeBlock(b.tipCacheImage);
  // Build takes a null image as an empty cache, so the name left behind cannot cause a match.
  b.tipCacheImage = nullptr;
  b.tipCacheWidth = b.tipCacheHeight = 0;
}

// Only stores the value; the tip already in the buffer is not rebuilt.
void SetShapeBlur(int32_t blur) { B().shapeBlur = blur; }

}  // namespace crv::brush
