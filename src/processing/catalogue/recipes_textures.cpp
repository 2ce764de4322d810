// The script-file families (each recipe serves five names) and the fill from
// the import buffer. Every canvas starts zero-filled, so a script image that
// is not opaque blends onto transparent black.
#include <algorithm>
#include <cstring>

#include "compositing/merge.h"
#include "core/alpha_ops.h"
#include "core/engine_state.h"
#include "core/layers.h"
#include "core/rng.h"
#include "core/transfer.h"
#include "interchange/clipboard.h"
#include "interchange/new_rgba.h"
#include "mask/mask.h"
#include "platform/effects/isl.h"
#include "platform/effects/relief.h"
#include "platform/imaging/channels.h"
#include "platform/imaging/resample.h"
#include "processing/catalogue/pipelines.h"
#include "processing/catalogue/recipes.h"
#include "processing/catalogue/script_texture.h"
#include "processing/catalogue/script_tile.h"

namespace crv::processing::catalogue {
namespace {

constexpr int32_t kTexturize = 27, kTexturize2 = 28;

int32_t Opacity(double p) { return Trunc(p * 2.559); }

}  // namespace

// The tiles over the source as it is; the offsets, when asked for, come from
// the engine's per-thread generator.
void Backgrounds(const FilterCall& c) {
  uint8_t* s = Src32();
  core::LayerSlot* layer = core::PageSlot(Engine().core.currentLayerIndex);
  TextureTile t;
  if (s == nullptr || layer == nullptr || !ScriptTexture(c.path, c.p1() * 0.01, false, t)) return;
  int32_t ox = 0, oy = 0;
  if (c.f[1] == 1) {
    ox = core::Rand() % t.width;
    oy = core::Rand() % t.height;
  }
  TileOver(s, PageW(), PageH(), t.rgba.data(), t.width, t.height, ox, oy);
  const uint8_t lock = layer->alphaLocked;
  if (c.f[0] == 1) layer->alphaLocked = 1;
  core::SetBufferAlpha(s, PageW(), PageH(), 255);
  Merge(s, c.option, Opacity(c.p2()));
  layer->alphaLocked = lock;
}

void TexturizeEmboss(const FilterCall& c) {
  ReadLayerIntoSrc();
  TempBuffer canvas(PagePixels() * 4), grey(PagePixels());
  TextureTile t;
  const double scale = c.f[5] == 1 ? c.p4() * 0.05 : 1.0;
  if (!canvas || !grey || !ScriptTexture(c.path, scale, c.f[0] == 1, t)) return;
  TileOver(canvas.get(), PageW(), PageH(), t.rgba.data(), t.width, t.height, 0, 0);
  core::SetBufferAlpha(canvas.get(), PageW(), PageH(), 255);
  const double azimuth = float(c.p1() * 3.6 * (1.0 / 360) * 6.28);
  const double elevation = float(c.p2() * 3.6 * (1.0 / 360) * 3.14);
  const int32_t depth = Trunc(c.p3() * 0.5);
  platform::imaging::GreyPlane(canvas.get(), PagePixels(), 4, grey.get());
  Rgb24([&](const uint8_t* s, uint8_t* d) {
    return platform::effects::EmbossRGB(grey.get(), PageW(), PageH(), azimuth, elevation, depth, s,
                                        d);
  });
}

// The texture keeps R, G, B order like its sibling families (the script
// renders B, G, R, A), and the merge is alpha locked: only colours change.
void TexturizeBump(const FilterCall& c) {
  core::LayerSlot* layer = core::PageSlot(Engine().core.currentLayerIndex);
  const int32_t w = PageW(), h = PageH();
  TempBuffer canvas(PagePixels() * 4), wide(PagePixels() * 8);
  TextureTile t;
  const double scale = c.f[5] == 1 ? c.p5() * 0.05 : 1.0;
  if (layer == nullptr || layer->pixels == nullptr || layer->rowStride < w * 4 || !canvas ||
      !wide || !ScriptTexture(c.path, scale, c.f[1] == 1, t))
    return;
  uint8_t* v = canvas.get();
  TileOver(v, w, h, t.rgba.data(), t.width, t.height, 0, 0);
  platform::effects::IslSession isl;
  if (!isl.Initialize() || !isl.AddEffect(27)) return;
  isl.SetEffectValue(3, Trunc(c.p1() * 2.559 + 1));
  isl.SetEffectValue(4, Trunc(c.p2() * 0.5 + 1));
  isl.SetEffectValue(5, Trunc(c.p3() * 0.5 - 25));
  platform::imaging::ReorderRGBABGRA(v, PagePixels());
  const bool bumped = isl.ExecuteScriptOnImage(v, w, h);
  platform::imaging::ReorderRGBABGRA(v, PagePixels());
  isl.Finish();
  if (!bumped) return;
  core::SetBufferAlpha(v, w, h, 255);
  if (Engine().mask.maskEnabled != 0) mask::ApplyMaskToAlpha_RGBA32(v);
  auto* d = reinterpret_cast<uint16_t*>(wide.get());
  core::ExpandRGBA32ToRGBA64(v, d, w, h);
  compositing::MergeRGBA64(d, 0, 0, w, h, w * 4, nullptr, layer->pixels, 0, 0, layer->rowStride,
                           c.f[0] == 0 ? kTexturize : kTexturize2, 0, Opacity(c.p4()), 255, true,
                           false);
}

// The import buffer (the clipboard's image once it has been read into it)
// tiled over the source at p1 percent and merged; the buffer is deleted
// afterwards. A buffer without pixels writes nothing.
void ClipFill(const FilterCall& c) {
  namespace img = platform::imaging;
  // The clipboard's image replaces the import buffer when there is one;
  // otherwise what the import buffer already holds is the tile.
  interchange::ReadClipboard();
  const auto& in = Engine().interchange;
  uint8_t* s = Src32();
  if (in.NewRGBA == nullptr || in.newRGBAWidth < 1 || in.newRGBAHeight < 1 || s == nullptr) {
    interchange::DeleteNewRGBA();
    return;
  }
  const uint8_t* tile = in.NewRGBA;
  int32_t tw = in.newRGBAWidth, th = in.newRGBAHeight;
  std::vector<uint8_t> scaled;
  const double scale = c.p1() * 0.01;
  if (scale != 1.0) {
    const int32_t sw = std::max(4, Trunc(in.newRGBAWidth * scale));
    const int32_t sh = std::max(4, Trunc(scale * in.newRGBAHeight));
    const bool small = std::min({sw, sh, in.newRGBAWidth, in.newRGBAHeight}) < 5;
    // The resampler filters colour premultiplied by alpha itself.
    if (platform::effects::IsImageSizeAllowed(sw, sh)) {
      scaled.assign(size_t(sw) * sh * 4, 0);
      if (img::ResizeRGBA32(in.NewRGBA, in.newRGBAWidth, in.newRGBAHeight,
                            int64_t(in.newRGBAWidth) * 4, scaled.data(), sw, sh, int64_t(sw) * 4,
                            small ? img::kResampleBicubic : img::kResampleLanczos3))
        tile = scaled.data(), tw = sw, th = sh;
    }
  }
  TileOver(s, PageW(), PageH(), tile, tw, th, 0, 0);
  Merge(s, c.option, Opacity(c.p2()));
  interchange::DeleteNewRGBA();
}

}  // namespace crv::processing::catalogue
